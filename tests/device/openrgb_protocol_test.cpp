// SPDX-License-Identifier: MIT
// The SDK protocol as a client reads it: the controller data walked field by field for each
// version, and the requests a client sends, well formed and not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/openrgb_protocol.h"
#include "model/lighting_effects.h"
#include "os/byte_order.h"

namespace {

using device::OpenRgbPacket;
using device::OpenRgbProtocol;
using device::OpenRgbRequest;
using device::Setting;
using Bytes = std::vector<std::uint8_t>;

// Reads as a client does, failing the test on a read past the end.
class Walk {
  public:
    // Keeps a reference and no copy, so the bytes must outlive the walk.
    explicit Walk(const Bytes& b) : b_(b) {}
    // A read past the end fails the test, returns 0 and leaves the position where it was. The walk
    // then goes on without touching memory outside the buffer, and later checks still run.
    std::uint16_t U16() {
        EXPECT_LE(at_ + 2, b_.size());
        if (at_ + 2 > b_.size()) return 0;
        // The position moves first, so the value just passed lies at at_ - 2.
        at_ += 2;
        return os::GetLe16(b_, at_ - 2);
    }
    std::uint32_t U32() {
        EXPECT_LE(at_ + 4, b_.size());
        if (at_ + 4 > b_.size()) return 0;
        at_ += 4;
        return os::GetLe32(b_, at_ - 4);
    }
    // The length in front of a text counts its closing zero: "Mouse" is sent as 6 and an empty
    // text as 1. A length of 0 is therefore malformed, and a bad length gives an empty string with
    // only the length itself consumed.
    std::string Text() {
        const std::uint16_t n = U16();
        EXPECT_GE(n, 1);
        EXPECT_LE(at_ + n, b_.size());
        if (n == 0 || at_ + n > b_.size()) return {};
        EXPECT_EQ(b_[at_ + n - 1], 0);
        // Leaves out the closing zero, while the position below moves past it.
        std::string s(b_.begin() + static_cast<std::ptrdiff_t>(at_),
                      b_.begin() + static_cast<std::ptrdiff_t>(at_ + n - 1));
        at_ += n;
        return s;
    }
    // Bytes left over show up here, as a walk that finds its fields in place would not notice
    // extra data behind them.
    bool AtEnd() const { return at_ == b_.size(); }

  private:
    const Bytes& b_;
    std::size_t at_ = 0;
};

// Settings that differ from one another, so that swapped fields show in the test: mode 2, speed 7,
// brightness 11. The stage colours are 0x010101 times the stage number, so stage 3 has 0x030303.
model::ProfileSettings Profile() {
    model::ProfileSettings p;
    p.ResetToFactory();
    p.lightMode = 2;
    p.lightSpeed = 7;
    p.lightBrightness = 11;
    p.lightColor = 0x00112233;
    for (std::size_t i = 0; i < model::kDpiStageCount; ++i)
        p.dpiColor[i] = static_cast<model::Colour>(0x010101 * (i + 1));
    return p;
}

// Fields are read strictly in order, and results that are dropped still matter: a field missing or
// added shifts what follows, and a later check or the one for the end fails.
TEST(OpenRgbProtocolTest, TheControllerDataReadsToItsEndInEveryVersion) {
    const model::ProfileSettings p = Profile();
    for (std::uint32_t version = 0; version <= 6; ++version) {
        SCOPED_TRACE(version);
        const Bytes data = OpenRgbProtocol::ControllerData(p, "Mouse", version);
        // Version 6 is beyond what the device side speaks, and its data must have the layout of
        // the highest version known.
        const std::uint32_t v = std::min(version, device::kOpenRgbVersion);
        Walk in(data);
        // The leading size includes its own four bytes, hence the comparison with the whole
        // buffer.
        EXPECT_EQ(in.U32(), data.size());
        EXPECT_EQ(in.U32(), 6u);  // a mouse
        EXPECT_EQ(in.Text(), "Mouse");
        // Version 0 has four texts after the name, and later versions have a fifth.
        for (int i = 0; i < (v >= 1 ? 5 : 4); ++i) in.Text();
        // The mode count is asserted because the loop below takes the number of modes from the
        // model. With another count on the wire it would read the wrong fields.
        ASSERT_EQ(in.U16(), model::kLightingEffects.size());
        // The active mode, which is lightMode as set in Profile().
        EXPECT_EQ(in.U32(), 2u);
        for (const model::LightingEffect& effect : model::kLightingEffects) {
            EXPECT_EQ(in.Text(), effect.name);
            EXPECT_EQ(in.U32(), static_cast<std::uint32_t>(effect.code));
            // Bit 1 stands for speed, 16 for brightness and 32 for colour. The flags must agree
            // with the ranges and values that follow: an effect without speed has 0 both as its
            // highest and as its current speed.
            const std::uint32_t flags = in.U32();
            EXPECT_EQ((flags & 1) != 0, effect.speed);
            EXPECT_EQ((flags & 16) != 0, effect.brightness);
            EXPECT_EQ((flags & 32) != 0, effect.colour);
            in.U32();
            EXPECT_EQ(in.U32(), effect.speed ? 9u : 0u);
            // Brightness came with version 3, in two places: its range here and its current value
            // behind the speed further down.
            if (v >= 3) {
                in.U32();
                EXPECT_EQ(in.U32(), effect.brightness ? 15u : 0u);
            }
            in.U32();
            in.U32();
            EXPECT_EQ(in.U32(), effect.speed ? 7u : 0u);
            if (v >= 3) {
                EXPECT_EQ(in.U32(), effect.brightness ? 11u : 0u);
            }
            in.U32();
            EXPECT_EQ(in.U32(), effect.colour ? 1u : 0u);
            // The mode carries no colours of its own, even where the field before allows one.
            EXPECT_EQ(in.U16(), 0u);
        }
        ASSERT_EQ(in.U16(), 2u);
        // The two zones add up to the nine LEDs checked below: one for the logo and eight for the
        // DPI stages. All three counts of a zone are equal, so a client can't resize it.
        for (const auto& [name, leds] : {std::pair{"Logo", 1u}, std::pair{"DPI stages", 8u}}) {
            EXPECT_EQ(in.Text(), name);
            in.U32();
            EXPECT_EQ(in.U32(), leds);
            EXPECT_EQ(in.U32(), leds);
            EXPECT_EQ(in.U32(), leds);
            EXPECT_EQ(in.U16(), 0u);
            // Version 4 adds a 16-bit field to a zone and version 5 a 32-bit one after it.
            if (v >= 4) {
                EXPECT_EQ(in.U16(), 0u);
            }
            if (v >= 5) in.U32();
        }
        ASSERT_EQ(in.U16(), 9u);
        for (int i = 0; i < 9; ++i) {
            in.Text();
            in.U32();
        }
        // The colours follow the order of the LEDs, the logo first and then stages 1 to 8.
        ASSERT_EQ(in.U16(), 9u);
        EXPECT_EQ(in.U32(), 0x00112233u);  // red in the low byte on the wire too
        for (std::uint32_t i = 1; i <= 8; ++i) EXPECT_EQ(in.U32(), 0x010101u * i);
        // Version 5 ends with six more bytes, which must be absent before it.
        if (v >= 5) {
            EXPECT_EQ(in.U16(), 0u);
            in.U32();
        }
        EXPECT_TRUE(in.AtEnd());
    }
}

// The 16 bytes of a packet header: four letters, then controller, id and size as little-endian
// words at 4, 8 and 12. The magic needs at least four characters, and its closing zero is not
// copied.
Bytes Header(std::uint32_t controller, std::uint32_t id, std::uint32_t size,
             const char* magic = "ORGB") {
    Bytes b(16);
    std::copy(magic, magic + 4, b.begin());
    os::PutLe32(b, 4, controller);
    os::PutLe32(b, 8, id);
    os::PutLe32(b, 12, size);
    return b;
}

TEST(OpenRgbProtocolTest, AHeaderOfAnotherMagicOrTooLargeOrOfNoDefinedIdIsRefused) {
    using Check = OpenRgbProtocol::HeaderCheck;
    // A size of 4096 passes and 4097 does not. Four bytes with the right letters still count as a
    // bad magic, because a whole header is needed.
    const struct {
        Bytes bytes;
        Check check;
    } cases[] = {
        {Header(0, 1050, 42), Check::kOk},
        {Header(0, 152, 4096), Check::kOk},
        {Header(0, 1050, 4097), Check::kTooLarge},
        {Header(0, 1050, 0xFFFFFFFF), Check::kTooLarge},
        {Header(0, 1050, 8, "ORGC"), Check::kBadMagic},
        {Bytes{'O', 'R', 'G', 'B'}, Check::kBadMagic},
        {Header(0, 2, 0), Check::kUndefinedId},
        {Header(0, 1053, 0), Check::kUndefinedId},
        {Header(0, 0xFFFFFFFF, 0), Check::kUndefinedId},
    };
    for (const auto& c : cases) {
        device::OpenRgbHeader header;
        EXPECT_EQ(OpenRgbProtocol::ParseHeader(c.bytes, header), c.check);
    }
}

// Builds request data by appending little-endian values. The calls return the object itself, so
// they can be chained, and b holds the bytes so far.
class Data {
  public:
    Data& U16(std::uint16_t v) {
        // Room is made first, because the value is written in place into the last two bytes.
        b.resize(b.size() + 2);
        os::PutLe16(b, b.size() - 2, v);
        return *this;
    }
    Data& U32(std::uint32_t v) {
        b.resize(b.size() + 4);
        os::PutLe32(b, b.size() - 4, v);
        return *this;
    }
    // The leading size that counts the whole data, itself with it.
    Data Sized() const {
        // Works on a copy, as the size has to stand in front. Ten bytes of content give a leading
        // size of 14.
        Data d;
        d.U32(static_cast<std::uint32_t>(b.size() + 4));
        d.b.insert(d.b.end(), b.begin(), b.end());
        return d;
    }
    Bytes b;
};

// A mode as a client sends it back, with the brightness fields present from version 3 on. They
// make the data 12 bytes longer than in version 2, which is why the wrong version can't read it.
Data Mode(std::uint32_t index, std::uint32_t version, std::uint32_t speed,
          std::uint32_t brightness) {
    Data d;
    d.U32(index).U16(3).U32(0x00007778);  // "xw" and its zero, padded into a word
    // Drops the padding byte, so that the text takes the three bytes its length announces.
    d.b.pop_back();
    d.U32(index).U32(0).U32(0).U32(9);
    if (version >= 3) d.U32(0).U32(15);
    d.U32(0).U32(0).U32(speed);
    if (version >= 3) d.U32(brightness);
    // One colour goes along with the mode. The expected changes below hold no colour for it.
    d.U32(0).U32(1).U16(1).U32(0x00FF00FF);
    return d.Sized();
}

TEST(OpenRgbProtocolTest, RequestsBecomeChangesAndMalformedOnesAreRefused) {
    using Kind = OpenRgbRequest::Kind;
    using C = device::SettingChange;
    const struct {
        const char* what;
        std::uint32_t controller;
        OpenRgbPacket id;
        Bytes data;
        // The version agreed with the client, which decides the layout the data is read in.
        std::uint32_t version;
        bool ok;
        // The kind and the changes are compared for accepted requests only, so in refused rows
        // they are mere fillers.
        Kind kind;
        // Values have red in the high byte, the reverse of the wire: 0x00332211 becomes 0x112233.
        // LED 0 is the logo and sets kColour. LEDs 1 to 8 set kStageColour with the stage counted
        // from 0, so LED 8 gives stage 7.
        std::vector<C> changes;
    } cases[] = {
        {"count", 0, OpenRgbPacket::kControllerCount, {}, 5, true, Kind::kControllerCount, {}},
        {"count with data",
         0,
         OpenRgbPacket::kControllerCount,
         {1},
         5,
         false,
         Kind::kControllerCount,
         {}},
        {"data v0", 0, OpenRgbPacket::kControllerData, {}, 0, true, Kind::kControllerData, {}},
        {"data v5",
         0,
         OpenRgbPacket::kControllerData,
         Data().U32(5).b,
         5,
         true,
         Kind::kControllerData,
         {}},
        {"data of controller 1",
         1,
         OpenRgbPacket::kControllerData,
         Data().U32(5).b,
         5,
         false,
         Kind::kControllerData,
         {}},
        {"short version",
         0,
         OpenRgbPacket::kProtocolVersion,
         {5, 0},
         0,
         false,
         Kind::kProtocolVersion,
         {}},
        {"profiles", 0, OpenRgbPacket::kLoadProfile, {'a', 0}, 5, true, Kind::kIgnored, {}},
        {"all LEDs",
         0,
         OpenRgbPacket::kUpdateLeds,
         Data().U16(2).U32(0x000000FF).U32(0x00FF0000).Sized().b,
         5,
         true,
         Kind::kChanges,
         {{Setting::kColour, 0, 0xFF0000}, {Setting::kStageColour, 0, 0x0000FF}}},
        {"ten LEDs",
         0,
         OpenRgbPacket::kUpdateLeds,
         [] {
             // One LED more than the controller has. Size and colours are complete, so the count
             // alone is the reason for the refusal.
             Data d;
             d.U16(10);
             for (int i = 0; i < 10; ++i) d.U32(0);
             return d.Sized().b;
         }(),
         5,
         false,
         Kind::kChanges,
         {}},
        {"size that lies",
         0,
         OpenRgbPacket::kUpdateLeds,
         Data().U32(99).U16(1).U32(0).b,
         5,
         false,
         Kind::kChanges,
         {}},
        {"colour cut short",
         0,
         OpenRgbPacket::kUpdateLeds,
         Data().U16(2).U32(0).Sized().b,
         5,
         false,
         Kind::kChanges,
         {}},
        {"LEDs of controller 1",
         1,
         OpenRgbPacket::kUpdateLeds,
         Data().U16(1).U32(0).Sized().b,
         5,
         false,
         Kind::kChanges,
         {}},
        {"stage zone",
         0,
         OpenRgbPacket::kUpdateZoneLeds,
         Data().U32(1).U16(2).U32(0x00332211).U32(0x00665544).Sized().b,
         5,
         true,
         Kind::kChanges,
         {{Setting::kStageColour, 0, 0x112233}, {Setting::kStageColour, 1, 0x445566}}},
        {"two in the logo",
         0,
         OpenRgbPacket::kUpdateZoneLeds,
         Data().U32(0).U16(2).U32(0).U32(0).Sized().b,
         5,
         false,
         Kind::kChanges,
         {}},
        {"zone 2",
         0,
         OpenRgbPacket::kUpdateZoneLeds,
         Data().U32(2).U16(0).Sized().b,
         5,
         false,
         Kind::kChanges,
         {}},
        {"last LED",
         0,
         OpenRgbPacket::kUpdateSingleLed,
         Data().U32(8).U32(0x000000FF).b,
         5,
         true,
         Kind::kChanges,
         {{Setting::kStageColour, 7, 0xFF0000}}},
        {"LED 9",
         0,
         OpenRgbPacket::kUpdateSingleLed,
         Data().U32(9).U32(0).b,
         5,
         false,
         Kind::kChanges,
         {}},
        {"custom mode",
         0,
         OpenRgbPacket::kSetCustomMode,
         {},
         5,
         true,
         Kind::kChanges,
         {{Setting::kEffect, 0, 1}}},
        {"breathing v5",
         0,
         OpenRgbPacket::kUpdateMode,
         Mode(2, 5, 4, 3).b,
         5,
         true,
         Kind::kChanges,
         {{Setting::kEffect, 0, 2}, {Setting::kSpeed, 0, 4}}},
        {"static v3 saved",
         0,
         OpenRgbPacket::kSaveMode,
         Mode(1, 3, 4, 12).b,
         3,
         true,
         Kind::kChanges,
         {{Setting::kEffect, 0, 1}, {Setting::kBrightness, 0, 12}}},
        {"static v2, no brightness",
         0,
         OpenRgbPacket::kUpdateMode,
         Mode(1, 2, 4, 12).b,
         2,
         true,
         Kind::kChanges,
         {{Setting::kEffect, 0, 1}}},
        {"v5 layout read as v2",
         0,
         OpenRgbPacket::kUpdateMode,
         Mode(2, 5, 4, 3).b,
         2,
         false,
         Kind::kChanges,
         {}},
        {"mode 12",
         0,
         OpenRgbPacket::kUpdateMode,
         Mode(12, 5, 0, 0).b,
         5,
         false,
         Kind::kChanges,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The header's size matches the data in every row, so a refusal comes from the content,
        // such as an inner size of 99 in front of six bytes.
        device::OpenRgbHeader header{c.controller, static_cast<std::uint32_t>(c.id),
                                     static_cast<std::uint32_t>(c.data.size())};
        OpenRgbRequest request;
        ASSERT_EQ(OpenRgbProtocol::ParseRequest(header, c.data, c.version, request), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(request.kind, c.kind);
        // Asserted, since the loop below indexes both lists.
        ASSERT_EQ(request.changes.size(), c.changes.size());
        for (std::size_t i = 0; i < c.changes.size(); ++i) {
            EXPECT_EQ(request.changes[i].setting, c.changes[i].setting);
            EXPECT_EQ(request.changes[i].stage, c.changes[i].stage);
            EXPECT_EQ(request.changes[i].value, c.changes[i].value);
        }
    }
}

// Packet() puts the 16-byte header in front of the data, so four bytes of data make 20. Reading
// the result back with ParseHeader checks that both sides agree on the layout.
TEST(OpenRgbProtocolTest, AnAnswerCarriesItsSizeAndTheVersionIsTheLowerOfBoth) {
    const Bytes data = {1, 0, 0, 0};
    const Bytes packet = OpenRgbProtocol::Packet(OpenRgbPacket::kControllerCount, data);
    device::OpenRgbHeader header;
    ASSERT_EQ(OpenRgbProtocol::ParseHeader(packet, header), OpenRgbProtocol::HeaderCheck::kOk);
    EXPECT_EQ(header.size, 4u);
    EXPECT_EQ(packet.size(), 20u);
    // A client at 3 stays at 3, and one at 6 is brought down to 5.
    EXPECT_EQ(OpenRgbProtocol::AgreedVersion(3), 3u);
    EXPECT_EQ(OpenRgbProtocol::AgreedVersion(6), 5u);
}

}  // namespace
