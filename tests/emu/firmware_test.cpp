// SPDX-License-Identifier: MIT
// The emulated firmware's decoder, on reports written out by hand from the byte tables.
#include "emu/firmware.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using emu::Firmware;

// Writes the 16-bit sum of the bytes from 3 up to sumAt into sumAt and the byte after it, high
// byte first. The three header bytes aren't counted, nor is an old sum, so it can be applied again
// after an edit. The report must reach at least to sumAt + 1.
Bytes WithSum(Bytes r, std::size_t sumAt) {
    unsigned sum = 0;
    for (std::size_t i = 3; i < sumAt; ++i) sum += r[i];
    r[sumAt] = static_cast<std::uint8_t>(sum >> 8);
    r[sumAt + 1] = static_cast<std::uint8_t>(sum);
    return r;
}

// The factory DPI report: 800, 1600, 2400, 3200, 6400 and 22000 DPI, stage 2.
const Bytes kDpi = {0x04, 0x38, 0x01, 0x01, 0x01, 0x3F, 0x00, 0x00, 0x20, 0x40, 0x60, 0x80,
                    0x00, 0xF0, 0x00, 0x00, 0x03, 0x06, 0x09, 0x0C, 0x19, 0x55, 0x00, 0x00,
                    0x02, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF,
                    0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x40, 0x00, 0xFF, 0xFF,
                    0xFF, 0x03, 0x10, 0x35, 0x00, 0x00, 0x00, 0x00};
const Bytes kLighting = {0x05, 0x0F, 0x01, 0x00, 0x03, 0xA8, 0x00, 0xFF,
                         0x00, 0x01, 0x04, 0x01, 0xAF, 0x00, 0x00};
// The rate report has a complement in place of a sum: 0x04 and 0xFB add to 0xFF.
const Bytes kRate = {0x06, 0x09, 0x01, 0x04, 0xFB, 0x00, 0x00, 0x00, 0x00};
const Bytes kStart = {0x0C, 0x0A, 0x01, 0xFE, 0x01, 0xFE, 0x00, 0x00, 0x00, 0x00};

// A report of 59 bytes (0x3B) with one button set and the others zero. Slot 1 fills bytes 6 to 8.
// The sum starts at 57, so slots run from 0 to 17, and three must hold three bytes.
Bytes Buttons(std::size_t slot, Bytes three) {
    Bytes r(59, 0);
    r[0] = 0x08;
    r[1] = 0x3B;
    r[2] = 0x01;
    for (std::size_t b = 0; b < 3; ++b) r[3 + 3 * slot + b] = three[b];
    return WithSum(r, 57);
}

// A macro block with the given header and action stream.
Bytes MacroBlock(std::uint8_t number, Bytes stream, std::uint8_t loopMode = 0,
                 std::uint8_t loopCount = 0) {
    Bytes r(131, 0);
    r[0] = 0x09;
    r[1] = 0x83;
    r[2] = number;
    r[3] = loopMode;
    r[7] = loopCount;
    // The stream is counted in words of two bytes. It starts at 29 and the sum sits at 129, so at
    // most 100 bytes, or 50 words, fit; a longer stream would run into the sum.
    r[28] = static_cast<std::uint8_t>(stream.size() / 2);
    std::copy(stream.begin(), stream.end(), r.begin() + 29);
    return WithSum(r, 129);
}

// Cuts a block into three chunks of 64 bytes, each with a header of four: command, length, block
// number and chunk index. The block's own first three bytes aren't sent, so the 128 that remain go
// as 60 + 60 + 8. The last chunk's length is therefore 0x0C, 4 + 8, and the rest of it stays zero.
std::vector<Bytes> Chunks(const Bytes& block) {
    std::vector<Bytes> out;
    for (std::uint8_t i = 0; i < 3; ++i) {
        Bytes c(64, 0);
        c[0] = 0x09;
        c[1] = i == 2 ? 0x0C : 0x40;
        c[2] = block[2];
        c[3] = i;
        for (std::size_t k = 0; k < 60 && 3 + 60 * i + k < block.size(); ++k)
            c[4 + k] = block[3 + 60 * i + k];
        out.push_back(c);
    }
    return out;
}

TEST(FirmwareTest, DamagedReportsAreRejectedAndChangeNothing) {
    struct Case {
        std::string name;
        Bytes report;
    };
    // Changes one byte of a copy and leaves the checksum as it was. Cases that must fail for
    // another reason get a correct sum or complement again.
    auto with = [](Bytes r, std::size_t at, std::uint8_t v) {
        r[at] = v;
        return r;
    };
    // Where WithSum goes around the change, the sum is right and only the value can be the cause:
    // stage 0, or 51 words where 50 fit. Likewise 0x03 with 0xFC is a proper complement pair, so
    // it is the rate code that is refused.
    const std::vector<Case> cases = {
        {"lighting checksum", with(kLighting, 12, 0xAE)},
        {"lighting length byte", with(kLighting, 1, 0x0E)},
        {"lighting cut short", Bytes(kLighting.begin(), kLighting.begin() + 12)},
        {"lighting byte 2", with(kLighting, 2, 0x02)},
        {"dpi checksum", with(kDpi, 51, 0x36)},
        {"dpi stage 0", WithSum(with(kDpi, 24, 0x00), 50)},
        {"rate complement", with(kRate, 4, 0xFA)},
        {"rate code", with(with(kRate, 3, 0x03), 4, 0xFC)},
        {"start", with(kStart, 3, 0xFF)},
        {"buttons checksum", with(Buttons(0, {0x02, 0, 0}), 58, 0)},
        {"macro word count", WithSum(with(MacroBlock(1, {0x0A, 0x04}), 28, 51), 129)},
        {"unknown command", {0x07, 0x09, 0x01, 0, 0, 0, 0, 0, 0}},
        {"two bytes", {0x05, 0x0F}},
    };
    for (const Case& c : cases) {
        // A fresh firmware for each case, so that the rejected count of 1 belongs to this report
        // alone.
        Firmware firmware;
        const emu::FirmwareState before = firmware.State();
        EXPECT_EQ(firmware.Write(c.report), Firmware::Outcome::kRejected) << c.name;
        EXPECT_EQ(firmware.State().lightBrightness, before.lightBrightness) << c.name;
        EXPECT_EQ(firmware.State().stageDpi, before.stageDpi) << c.name;
        EXPECT_EQ(firmware.State().reportRateCode, before.reportRateCode) << c.name;
        EXPECT_TRUE(firmware.State().macroBlocks.empty()) << c.name;
        EXPECT_EQ(firmware.RejectedCount(), 1u) << c.name;
    }
}

TEST(FirmwareTest, SectionsAreStoredAndRepliesFollowTheirWriteLayout) {
    Firmware firmware;
    // Effect 1, speed 3, brightness 12, sleep timer 0x5A, colour 33 22 11, off 7, debounce 3.
    const Bytes lighting =
        WithSum({0x05, 0x0F, 0x01, 0x10, 0x56, 0xAC, 0x33, 0x22, 0x11, 0x07, 0x03, 0, 0, 0, 0}, 11);
    Bytes dpi = kDpi;
    dpi[3] = 0x10;  // lift-off 1, ripple 0
    dpi[5] = 0x6F;
    dpi[13] = 0x20;  // stage 6: 0x5520 = 21792
    dpi[24] = 0x03;
    dpi = WithSum(dpi, 50);
    for (const Bytes& r : {kStart, dpi, lighting, kRate})
        ASSERT_EQ(firmware.Write(r), Firmware::Outcome::kAccepted);

    const emu::FirmwareState& s = firmware.State();
    EXPECT_EQ(s.liftOffDistance, 1);
    EXPECT_EQ(s.rippleControl, 0);
    EXPECT_EQ(s.stageMask, 0x6F);
    // The low bytes of the stages are at 8 to 15 and the high bytes at 16 to 23. Stage 1 has 0x20
    // and 0x03, which is 0x0320 = 800.
    EXPECT_THAT(s.stageDpi, ::testing::ElementsAre(800, 1600, 2400, 3200, 6400, 21792, 0, 0));
    // The report counts stages from 1 and the state from 0, so the 3 written above is 2 here. That
    // is why a written 0 is refused.
    EXPECT_EQ(s.currentStage, 2);
    // Colours take three bytes each from byte 25 on, so the seventh is at 43 to 45.
    EXPECT_EQ(s.stageColour[6], (emu::Rgb{0xFF, 0x40, 0x00}));
    EXPECT_EQ(s.lightMode, 1);
    EXPECT_EQ(s.lightSpeed, 3);
    EXPECT_EQ(s.lightBrightness, 12);
    // Spread over two bytes: the 5 comes from 0x56 and the A from 0xAC, whose lower half is the
    // brightness, 0xC = 12.
    EXPECT_EQ(s.sleepTimer, 0x5A);
    EXPECT_EQ(s.lightColour, (emu::Rgb{0x33, 0x22, 0x11}));
    EXPECT_EQ(s.lightOffTimer, 7);
    EXPECT_EQ(s.keyDebounce, 3);
    EXPECT_EQ(s.reportRateCode, 0x04);

    // The DPI reply carries stage values (step - 1) where the write carried DPI numbers.
    Bytes dpiReply = dpi;
    const Bytes values = {15, 31, 47, 63, 127, 0x3C, 0, 0};  // 800 ... 6400, 21792 -> step 317
    for (std::size_t i = 0; i < 8; ++i) dpiReply[8 + i] = values[i];
    // Only stage 6 needs a high byte: step 317 less one is 316 = 0x013C, so 0x3C goes in the low
    // half and 0x01 here.
    for (std::size_t i = 0; i < 8; ++i) dpiReply[16 + i] = i == 5 ? 0x01 : 0x00;
    // The sum is taken anew, since the stage values differ from those written.
    EXPECT_EQ(firmware.Reply(0x04), WithSum(dpiReply, 50));
    EXPECT_EQ(firmware.Reply(0x05), lighting);
    // The rate reply names the choices: rate 1 (code 0x04) and the high-speed choice 3.
    EXPECT_EQ(firmware.Reply(0x06), Bytes({0x06, 0x09, 0x01, 0x31, 0xCE, 0, 0, 0, 0}));
    // A command without a section gives an empty reply, not an error.
    EXPECT_TRUE(firmware.Reply(0x07).empty());

    // Query status: 1 for a block the firmware has, 0 otherwise.
    firmware.Write(Bytes{0xA0, 0x05, 15, 0, 1, 0, 0, 0});
    EXPECT_THAT(firmware.Reply(0xA0), ::testing::ElementsAre(0xA0, 1, 0x05, 15, 1, 0, 0, 0));
    // No macro block has been written to this firmware yet, hence 0.
    firmware.Write(Bytes{0xA0, 0x09, 8, 0, 1, 0, 0, 0});
    EXPECT_EQ(firmware.Reply(0xA0)[1], 0);
}

TEST(FirmwareTest, LongReportChunksMustArriveWholeAndInOrder) {
    const Bytes block = MacroBlock(5, {0x0A, 0x04, 0x8A, 0x04});
    const std::vector<Bytes> c = Chunks(block);
    Bytes wrongBlock = c[1];
    wrongBlock[2] = 6;
    // The last chunk has data only in bytes 4 to 11, so byte 20 is padding.
    Bytes dirtyPadding = c[2];
    dirtyPadding[20] = 1;
    struct Case {
        std::string name;
        std::vector<Bytes> chunks;
        bool stored;
    };
    // A chunk that doesn't fit spoils the whole group, even when the right ones follow. A new
    // first chunk starts over, which is how the last case still gets stored.
    const std::vector<Case> cases = {
        {"in order", {c[0], c[1], c[2]}, true},
        {"first missing", {c[1], c[2]}, false},
        {"repeated middle", {c[0], c[1], c[1], c[2]}, false},
        {"other block", {c[0], wrongBlock, c[2]}, false},
        {"padding not zero", {c[0], c[1], dirtyPadding}, false},
        {"group again after a lost chunk", {c[0], c[2], c[0], c[1], c[2]}, true},
    };
    for (const Case& k : cases) {
        Firmware firmware;
        Firmware::Outcome last = Firmware::Outcome::kRejected;
        // Only the outcome of the final chunk is kept, since that is the one that can complete a
        // block.
        for (const Bytes& chunk : k.chunks) last = firmware.Write(chunk);
        EXPECT_EQ(last == Firmware::Outcome::kAccepted, k.stored) << k.name;
        ASSERT_EQ(firmware.State().macroBlocks.count(5), k.stored ? 1u : 0u) << k.name;
        if (k.stored) {
            EXPECT_TRUE(
                std::equal(block.begin(), block.end(), firmware.State().macroBlocks.at(5).begin()))
                << k.name;
        }
    }
}

TEST(FirmwareTest, MacroIsDecodedAlongItsBlockChain) {
    Firmware firmware;
    // Press 04 after 10 ms, release 04, press 05 after 250 ms (50 and a long-delay word of
    // 2), a move of (-5, 300) after 20 ms, then the mark to block 6; block 6: release 05.
    const Bytes first = MacroBlock(5,
                                   {0x0A, 0x04, 0x8A, 0x04, 0x32, 0x05, 0x02, 0x03, 0x14, 0xF6,
                                    0xFF, 0xFB, 0x01, 0x2C, 0x06, 0xFE},
                                   2, 3);
    ASSERT_EQ(firmware.Write(first), Firmware::Outcome::kAccepted);
    ASSERT_EQ(firmware.Write(MacroBlock(6, {0x81, 0x05})), Firmware::Outcome::kAccepted);
    // The last of the button's three bytes is the number of the macro's first block, 5.
    ASSERT_EQ(firmware.Write(Buttons(1, {0x12, 0x00, 0x05})), Firmware::Outcome::kAccepted);

    const emu::StoredMacro m = firmware.MacroOfButton(1);
    EXPECT_TRUE(m.complete);
    EXPECT_EQ(m.loopMode, 2);
    EXPECT_EQ(m.loopCount, 3);
    EXPECT_THAT(m.blocks, ::testing::ElementsAre(5, 6));
    ASSERT_EQ(m.steps.size(), 5u);
    EXPECT_EQ(m.steps[0], (emu::MacroStep{0x04, false, 10, 0, 0, 0}));
    EXPECT_EQ(m.steps[1], (emu::MacroStep{0x04, true, 10, 0, 0, 0}));
    // The long-delay word counts in hundreds: 50 + 2 * 100 = 250.
    EXPECT_EQ(m.steps[2].DelayMs(), 250);
    EXPECT_EQ(m.steps[3], (emu::MacroStep{0xF6, false, 20, 0, -5, 300}));
    EXPECT_EQ(m.steps[4], (emu::MacroStep{0x05, true, 1, 0, 0, 0}));

    // A mark that points elsewhere, or a missing block, leaves the macro incomplete.
    Firmware broken;
    // The mark names block 7, but a chain goes on with the next number, 6.
    broken.Write(MacroBlock(5, {0x0A, 0x04, 0x07, 0xFE}));
    broken.Write(Buttons(1, {0x12, 0x00, 0x05}));
    EXPECT_FALSE(broken.MacroOfButton(1).complete);
    // Now the mark is right, but block 6 was never written.
    broken.Write(MacroBlock(5, {0x0A, 0x04, 0x06, 0xFE}));
    EXPECT_FALSE(broken.MacroOfButton(1).complete);
    EXPECT_FALSE(broken.MacroOfButton(0).complete);  // no macro on that button
}

TEST(FirmwareTest, WrappedQueryIsAnsweredOnlyWhenItsChecksumHolds) {
    Firmware firmware;
    Bytes out(64, 0);
    const Bytes head = {0x04, 0x0C, 0xA0, 0x06, 0x09, 0x01, 0, 0, 0, 0};
    std::copy(head.begin(), head.end(), out.begin());
    out[10] = 0x00;
    // These six add to 0xC0, so the high byte of the sum is 0. The sum covers the bytes from 0 on,
    // unlike the reports above, which start at 3.
    out[11] = 0x04 + 0x0C + 0xA0 + 0x06 + 0x09 + 0x01;
    const auto reply = firmware.AnswerWrappedQuery(out);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->size(), 64u);
    // The answer begins directly with the rate reply, without the wrapper's own bytes. A new
    // firmware reports 0x33, whose complement is 0xCC.
    EXPECT_EQ(Bytes(reply->begin(), reply->begin() + 5), Bytes({0x06, 0x09, 0x01, 0x33, 0xCC}));
    out[11] ^= 1;
    EXPECT_FALSE(firmware.AnswerWrappedQuery(out).has_value());
    // Eleven bytes end before the low byte of the sum, so there is nothing whole to check.
    EXPECT_FALSE(firmware.AnswerWrappedQuery(Bytes(out.begin(), out.begin() + 11)).has_value());
}

}  // namespace
