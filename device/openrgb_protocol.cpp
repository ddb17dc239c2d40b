// SPDX-License-Identifier: MIT
#include "device/openrgb_protocol.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

#include "model/lighting_effects.h"
#include "os/byte_order.h"

namespace device {

namespace {

// Turns the bytes of OpenRGB packets into requests for the mouse, and the profile's lighting into
// the bytes a client reads. A packet passes ParseHeader first, then ParseRequest, which walks the
// data with a Reader and leaves setting changes in an OpenRgbRequest. In the other direction
// ControllerData lays out the description with a Writer, and Packet puts a header before such
// data. The two directions share the order of LEDs, zones and modes, so a number a client sends
// back means what ControllerData listed under it. No state is kept between calls, which is why the
// agreed version is passed in each time.
constexpr std::array<std::uint8_t, 4> kMagic = {'O', 'R', 'G', 'B'};
constexpr std::int32_t kTypeMouse = 6;
constexpr std::int32_t kZoneSingle = 0;
constexpr std::int32_t kZoneLinear = 1;
// Mode flags and colour modes.
constexpr std::uint32_t kModeHasSpeed = 1u << 0;
constexpr std::uint32_t kModeHasBrightness = 1u << 4;
constexpr std::uint32_t kModeHasPerLedColour = 1u << 5;
constexpr std::uint32_t kColourModeNone = 0;
constexpr std::uint32_t kColourModePerLed = 1;
// This maximum and the next are what ControllerData announces to clients; ParseMode does not check
// incoming values against them.
constexpr std::uint32_t kSpeedMax = 9;
constexpr std::uint32_t kBrightnessMax = 15;
// The fields of a mode after its name, as 32-bit words: value, flags, speed min and max,
// (from version 3: brightness min and max), colours min and max, speed, (from 3: brightness),
// direction and colour mode.
constexpr std::size_t kModeWords = 9;
constexpr std::size_t kModeWordsV3 = 12;

// Indexed by LED number, in the order LedChange uses: the logo, then the stages. If kDpiStageCount
// grows, the array grows with it and the entries without a name here are null pointers, which Text
// cannot take.
const std::array<const char*, kOpenRgbLedCount> kLedNames = {
    "Logo",        "DPI stage 1", "DPI stage 2", "DPI stage 3", "DPI stage 4",
    "DPI stage 5", "DPI stage 6", "DPI stage 7", "DPI stage 8"};

// Has to list each enumerator of OpenRgbPacket: ParseHeader answers kUndefinedId for an id missing
// here, so its case in ParseRequest would not be reached.
constexpr OpenRgbPacket kDefined[] = {
    OpenRgbPacket::kControllerCount,   OpenRgbPacket::kControllerData,
    OpenRgbPacket::kProtocolVersion,   OpenRgbPacket::kClientName,
    OpenRgbPacket::kDeviceListUpdated, OpenRgbPacket::kRescanDevices,
    OpenRgbPacket::kProfileList,       OpenRgbPacket::kSaveProfile,
    OpenRgbPacket::kLoadProfile,       OpenRgbPacket::kDeleteProfile,
    OpenRgbPacket::kPluginList,        OpenRgbPacket::kPluginSpecific,
    OpenRgbPacket::kResizeZone,        OpenRgbPacket::kClearSegments,
    OpenRgbPacket::kAddSegment,        OpenRgbPacket::kUpdateLeds,
    OpenRgbPacket::kUpdateZoneLeds,    OpenRgbPacket::kUpdateSingleLed,
    OpenRgbPacket::kSetCustomMode,     OpenRgbPacket::kUpdateMode,
    OpenRgbPacket::kSaveMode,
};

// The enum has a fixed underlying type, so casting an arbitrary 32-bit id to it is well defined
// and unknown ids simply compare unequal.
bool Defined(std::uint32_t id) {
    return std::find(std::begin(kDefined), std::end(kDefined), static_cast<OpenRgbPacket>(id)) !=
           std::end(kDefined);
}

// Appends little-endian fields to a growing buffer. The buffer stays reachable through Bytes, so a
// field written early can be patched once the total is known.
class Writer {
  public:
    void U16(std::uint16_t v) {
        const std::size_t at = Grow(2);
        os::PutLe16(bytes_, at, v);
    }
    void U32(std::uint32_t v) {
        const std::size_t at = Grow(4);
        os::PutLe32(bytes_, at, v);
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    // Length with the terminating zero, the characters, the zero.
    void Text(std::string_view s) {
        // "Logo" is written as the length 5, its four characters and the zero, 7 bytes in all.
        U16(static_cast<std::uint16_t>(s.size() + 1));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        bytes_.push_back(0);
    }
    std::vector<std::uint8_t>& Bytes() { return bytes_; }

  private:
    // Adds n zero bytes at the end and returns the offset of the first, where the caller then
    // stores its value.
    std::size_t Grow(std::size_t n) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + n);
        return at;
    }
    std::vector<std::uint8_t> bytes_;
};

// A cursor over the packet data. A read that does not fit returns false and leaves both the cursor
// and the output as they were, so callers can chain reads with && and stop at the first failure.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool U16(std::uint16_t& v) {
        if (!Has(2)) return false;
        v = os::GetLe16(bytes_, at_);
        at_ += 2;
        return true;
    }
    bool U32(std::uint32_t& v) {
        if (!Has(4)) return false;
        v = os::GetLe32(bytes_, at_);
        at_ += 4;
        return true;
    }
    bool Skip(std::size_t n) {
        if (!Has(n)) return false;
        at_ += n;
        return true;
    }
    // Checked after the last field so that a packet with surplus bytes is refused.
    bool AtEnd() const { return at_ == bytes_.size(); }

  private:
    // at_ moves only after this check and so never passes the end, which keeps the subtraction
    // from wrapping. Comparing at_ + n with the size instead could overflow for a large n.
    bool Has(std::size_t n) const { return bytes_.size() - at_ >= n; }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Maps an LED number to the setting behind it: LED 0 is the lighting colour, LED 3 is the stage
// colour with index 2. The mask drops the top byte of the client's value before the conversion, so
// 0xFF0000FF is treated as 0x0000FF.
SettingChange LedChange(std::size_t led, std::uint32_t colour) {
    const std::int32_t rgb = static_cast<std::int32_t>(model::RgbOf(colour & 0xFFFFFF));
    if (led == 0) return {Setting::kColour, 0, rgb};
    return {Setting::kStageColour, static_cast<int>(led - 1), rgb};
}

// `count` colours for the LEDs from `first`, which must all exist.
bool ReadColours(Reader& in, std::size_t first, std::size_t last, OpenRgbRequest& request) {
    std::uint16_t count = 0;
    // `last` is one past the final LED. For the stage zone, first is 1 and last is
    // kOpenRgbLedCount, so up to eight colours fit. Fewer are accepted and change just the leading
    // LEDs; a count of zero changes nothing.
    if (!in.U16(count) || count > last - first) return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t colour = 0;
        if (!in.U32(colour)) return false;
        request.changes.push_back(LedChange(first + i, colour));
    }
    return true;
}

// The leading size of UpdateLEDs, UpdateZoneLEDs and UpdateMode counts the whole data.
bool ReadDataSize(Reader& in, std::span<const std::uint8_t> data) {
    // The size includes its own four bytes: an UpdateLEDs packet with two colours holds 4 + 2 + 2
    // * 4 = 14 bytes and must say 14.
    std::uint32_t size = 0;
    return in.U32(size) && size == data.size();
}

// Reads a mode as ControllerData lays it out, but keeps just the index, the speed and the
// brightness. The effect comes from the index, and the name, flags and ranges the client echoes
// back are passed over. The caller still has to check that nothing follows.
bool ParseMode(Reader& in, std::span<const std::uint8_t> data, std::uint32_t version,
               OpenRgbRequest& request) {
    std::uint32_t index = 0;
    std::uint16_t nameLength = 0;
    if (!ReadDataSize(in, data) || !in.U32(index) || index >= model::kLightingEffects.size() ||
        !in.U16(nameLength) || !in.Skip(nameLength))
        return false;
    std::array<std::uint32_t, kModeWordsV3> words{};
    // The version must be the agreed one: with the wrong word count the colour count below would
    // be read from the middle of the fixed fields.
    const std::size_t count = version >= 3 ? kModeWordsV3 : kModeWords;
    for (std::size_t i = 0; i < count; ++i)
        if (!in.U32(words[i])) return false;
    std::uint16_t colours = 0;
    // The mode's own colour list is stepped over; LED colours arrive through the LED packets.
    if (!in.U16(colours) || !in.Skip(4u * colours)) return false;
    // Before the speed come value, flags, two speed limits and two colour limits, which makes it
    // word 6. Version 3 inserts two brightness limits, moving the speed to word 8 and putting the
    // brightness in word 9.
    const std::uint32_t speed = words[version >= 3 ? 8 : 6];
    const model::LightingEffect effect = model::kLightingEffects[index];
    request.changes.push_back({Setting::kEffect, 0, effect.code});
    if (effect.speed) request.changes.push_back({Setting::kSpeed, 0, static_cast<int>(speed)});
    // Below version 3 there is no brightness in the packet, so the current setting is left alone.
    if (effect.brightness && version >= 3)
        request.changes.push_back({Setting::kBrightness, 0, static_cast<int>(words[9])});
    return true;
}

}  // namespace

// A buffer shorter than a header is reported as kBadMagic too. The size is checked before the id,
// so a packet that fails both gives kTooLarge. The fields are already filled in for these two
// results, but not for kBadMagic.
OpenRgbProtocol::HeaderCheck OpenRgbProtocol::ParseHeader(std::span<const std::uint8_t> bytes,
                                                          OpenRgbHeader& header) {
    if (bytes.size() < kOpenRgbHeaderSize ||
        !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return HeaderCheck::kBadMagic;
    header.controller = os::GetLe32(bytes, 4);
    header.id = os::GetLe32(bytes, 8);
    header.size = os::GetLe32(bytes, 12);
    if (header.size > kOpenRgbMaxPayload) return HeaderCheck::kTooLarge;
    if (!Defined(header.id)) return HeaderCheck::kUndefinedId;
    return HeaderCheck::kOk;
}

bool OpenRgbProtocol::ParseRequest(const OpenRgbHeader& header, std::span<const std::uint8_t> data,
                                   std::uint32_t version, OpenRgbRequest& request) {
    // Clears what an earlier packet left in the object. The kind and some changes may be set
    // before a later check fails, so a caller must discard the request when the result is false.
    request = {};
    Reader in(data);
    const auto id = static_cast<OpenRgbPacket>(header.id);
    // The packets that name a controller name the only one there is.
    if ((id == OpenRgbPacket::kControllerData || header.id >= 1000) && header.controller != 0)
        return false;
    switch (id) {
        case OpenRgbPacket::kControllerCount:
            request.kind = OpenRgbRequest::Kind::kControllerCount;
            return data.empty();
        case OpenRgbPacket::kControllerData:
            request.kind = OpenRgbRequest::Kind::kControllerData;
            // Version 0 clients send nothing.
            if (data.empty()) return true;
            return in.U32(request.version) && in.AtEnd();
        case OpenRgbPacket::kProtocolVersion:
            request.kind = OpenRgbRequest::Kind::kProtocolVersion;
            return in.U32(request.version) && in.AtEnd();
        case OpenRgbPacket::kUpdateLeds:
            request.kind = OpenRgbRequest::Kind::kChanges;
            return ReadDataSize(in, data) && ReadColours(in, 0, kOpenRgbLedCount, request) &&
                   in.AtEnd();
        case OpenRgbPacket::kUpdateZoneLeds: {
            request.kind = OpenRgbRequest::Kind::kChanges;
            std::uint32_t zone = 0;
            // Zone 0 is the logo and zone 1 the stages, in the order ControllerData writes them. A
            // zone added there needs its LED range here.
            if (!ReadDataSize(in, data) || !in.U32(zone) || zone > 1) return false;
            return (zone == 0 ? ReadColours(in, 0, 1, request)
                              : ReadColours(in, 1, kOpenRgbLedCount, request)) &&
                   in.AtEnd();
        }
        case OpenRgbPacket::kUpdateSingleLed: {
            request.kind = OpenRgbRequest::Kind::kChanges;
            std::uint32_t led = 0;
            std::uint32_t colour = 0;
            // Unlike the other LED updates, this packet has no leading size: just the LED number
            // and one colour, 8 bytes.
            if (!in.U32(led) || led >= kOpenRgbLedCount || !in.U32(colour) || !in.AtEnd())
                return false;
            request.changes.push_back(LedChange(led, colour));
            return true;
        }
        case OpenRgbPacket::kSetCustomMode:
            // The mode a client sets its own colours in: the one colour held still.
            request.kind = OpenRgbRequest::Kind::kChanges;
            request.changes.push_back({Setting::kEffect, 0, 1});
            return data.empty();
        case OpenRgbPacket::kUpdateMode:
        case OpenRgbPacket::kSaveMode:
            request.kind = OpenRgbRequest::Kind::kChanges;
            // Saving a mode is handled exactly like updating it.
            return ParseMode(in, data, version, request) && in.AtEnd();
        default:
            // Zones of a fixed size and no profiles or plugins here; the protocol lets a
            // server leave them unanswered.
            request.kind = OpenRgbRequest::Kind::kIgnored;
            // Rejects undefined ids again, for a header that did not come through ParseHeader.
            return Defined(header.id);
    }
}

std::vector<std::uint8_t> OpenRgbProtocol::Packet(OpenRgbPacket id,
                                                  std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> packet(kOpenRgbHeaderSize + data.size());
    std::copy(kMagic.begin(), kMagic.end(), packet.begin());
    os::PutLe32(packet, 4, 0);
    os::PutLe32(packet, 8, static_cast<std::uint32_t>(id));
    os::PutLe32(packet, 12, static_cast<std::uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), packet.begin() + kOpenRgbHeaderSize);
    return packet;
}

// A client that says 7 gets 5, one that says 2 gets 2.
std::uint32_t OpenRgbProtocol::AgreedVersion(std::uint32_t clientVersion) {
    return std::min(clientVersion, kOpenRgbVersion);
}

std::vector<std::uint8_t> OpenRgbProtocol::ControllerData(const model::ProfileSettings& profile,
                                                          std::string_view name,
                                                          std::uint32_t version) {
    // Clamped here as well, so a caller may pass the version straight from a client's request.
    version = AgreedVersion(version);
    Writer out;
    out.U32(0);  // the size of it all, known at the end
    out.I32(kTypeMouse);
    out.Text(name);
    if (version >= 1) out.Text("");  // vendor
    out.Text("");                    // description
    out.Text("");                    // version
    out.Text("");                    // serial
    out.Text("");                    // location
    out.U16(static_cast<std::uint16_t>(model::kLightingEffects.size()));
    out.I32(profile.lightMode);
    // The fields of each mode must stay in step with the words ParseMode reads, including the two
    // places where version 3 adds some. The position in this list is the index a client sends
    // back.
    for (const model::LightingEffect& effect : model::kLightingEffects) {
        out.Text(effect.name);
        out.I32(effect.code);
        out.U32((effect.speed ? kModeHasSpeed : 0) | (effect.brightness ? kModeHasBrightness : 0) |
                (effect.colour ? kModeHasPerLedColour : 0));
        out.U32(0);
        out.U32(effect.speed ? kSpeedMax : 0);
        if (version >= 3) {
            out.U32(0);
            out.U32(effect.brightness ? kBrightnessMax : 0);
        }
        out.U32(0);  // colours min and max: the colour is the logo LED's
        out.U32(0);
        out.U32(effect.speed ? static_cast<std::uint32_t>(profile.lightSpeed) : 0);
        if (version >= 3)
            out.U32(effect.brightness ? static_cast<std::uint32_t>(profile.lightBrightness) : 0);
        out.U32(0);  // direction
        out.U32(effect.colour ? kColourModePerLed : kColourModeNone);
        // The mode carries no colours of its own.
        out.U16(0);
    }
    out.U16(2);
    const struct {
        const char* name;
        std::int32_t type;
        std::uint32_t leds;
    } zones[] = {{"Logo", kZoneSingle, 1}, {"DPI stages", kZoneLinear, model::kDpiStageCount}};
    for (const auto& zone : zones) {
        out.Text(zone.name);
        out.I32(zone.type);
        // Equal minimum and maximum are what tell a client that the zone cannot be resized.
        out.U32(zone.leds);  // min, max and count: not resizable
        out.U32(zone.leds);
        out.U32(zone.leds);
        out.U16(0);                    // no matrix
        if (version >= 4) out.U16(0);  // no segments
        if (version >= 5) out.U32(0);  // zone flags
    }
    out.U16(static_cast<std::uint16_t>(kOpenRgbLedCount));
    for (std::size_t i = 0; i < kOpenRgbLedCount; ++i) {
        out.Text(kLedNames[i]);
        out.U32(static_cast<std::uint32_t>(i));
    }
    // The count promises one colour per LED, so dpiColor has to supply exactly kDpiStageCount of
    // them after the logo's, in stage order.
    out.U16(static_cast<std::uint16_t>(kOpenRgbLedCount));
    out.U32(profile.lightColor & 0xFFFFFF);
    for (const model::Colour colour : profile.dpiColor) out.U32(colour & 0xFFFFFF);
    if (version >= 5) {
        out.U16(0);  // no other LED names
        out.U32(0);  // controller flags
    }
    std::vector<std::uint8_t>& bytes = out.Bytes();
    // Fills the placeholder written first. The size counts its own four bytes, the same rule
    // ReadDataSize applies to incoming data.
    os::PutLe32(bytes, 0, static_cast<std::uint32_t>(bytes.size()));
    return bytes;
}

}  // namespace device
