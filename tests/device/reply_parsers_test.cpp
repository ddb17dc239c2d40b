// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "device/reply_parsers.h"
#include "device/settings_reports.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Profiles start from factory values, so a comparison of whole profiles also catches a parser that
// writes a field it should leave alone.
model::ProfileSettings Reset() {
    model::ProfileSettings p;
    p.ResetToFactory();
    return p;
}

// Each stage value is split: low bytes start at index 5, high bytes at 13, both indexed by stage.
// Stage 2 is therefore P[6] = 0x2C with P[14] = 0x01, giving 0x012C = 300. Bytes not set here stay
// zero.
Bytes DpiPayload() {
    Bytes P(device::kDpiPayloadSize, 0);
    P[0] = 0x10;  // lift-off 1, ripple 0
    P[1] = 0x01;  // angle snap 0, motion sync 1
    P[2] = 0x05;  // stages 1 and 3 enabled
    P[3] = 0x02;  // stage 2 flagged
    P[5] = 0x0F;  // stage 1: 0x000F + 1 = 16
    P[6] = 0x2C;  // stage 2: 0x012C + 1 = 301, flagged and above 30000 / 100
    P[13 + 1] = 0x01;
    P[5 + 2] = 0x2C;  // stage 3: same value, not flagged
    P[13 + 2] = 0x01;
    P[21] = 3;                                 // stage 3 current
    P[22] = 0x11, P[23] = 0x22, P[24] = 0x33;  // stage 1 colour
    return P;
}

TEST(ReplyParsers, DpiPayload) {
    model::ProfileSettings p = Reset();
    device::ParseDpiPayload(DpiPayload(), p);
    EXPECT_EQ(p.liftOffDistance, 1);
    EXPECT_EQ(p.rippleControl, 0);
    EXPECT_EQ(p.angleSnap, 0);
    EXPECT_EQ(p.motionSync, 1);
    // Bit i of the mask is stage i + 1: 0x05 is binary 101, so entries 0 and 2 are on.
    EXPECT_EQ(p.dpiStageEnabled, (std::array<std::int32_t, 8>{1, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(p.dpiX[0], 16);
    EXPECT_EQ(p.dpiY[0], 16);
    // The flag changes X only. The raw 300 is doubled before the 1 is added: 2 * 300 + 1 = 601,
    // where doubling afterwards would give 602. Stage 3 holds the same raw value without the flag
    // and stays at 301.
    EXPECT_EQ(p.dpiX[1], 601);
    EXPECT_EQ(p.dpiY[1], 301);
    EXPECT_EQ(p.dpiX[2], 301);
    EXPECT_EQ(p.dpiX[7], 1);  // zero bytes read as value 1
    // The payload counts stages from 1, the profile from 0.
    EXPECT_EQ(p.dpiStage, 2);
    EXPECT_EQ(p.dpiColor[0], 0x332211u);
}

TEST(ReplyParsers, AStageOutsideTheEightLeavesTheCurrentStage) {
    // 0 and 9 lie just outside the valid 1 to 8.
    for (std::uint8_t stageByte : {0, 9, 0xFF}) {
        Bytes P = DpiPayload();
        P[21] = stageByte;
        model::ProfileSettings p = Reset();
        // 4 is neither end of the range, so clamping a bad byte to 0 or 7 would fail here.
        p.dpiStage = 4;
        device::ParseDpiPayload(P, p);
        EXPECT_EQ(p.dpiStage, 4) << int(stageByte);
    }
}

TEST(ReplyParsers, ShortRepliesReadAsZeroFilled) {
    model::ProfileSettings p = Reset();
    device::ParseDpiPayload(Bytes{0x11}, p);
    EXPECT_EQ(p.liftOffDistance, 1);
    EXPECT_EQ(p.motionSync, 0);
    EXPECT_EQ(p.dpiX[0], 1);
    device::ParseLightingPayload({}, p);
    EXPECT_EQ(p.lightSpeed, 9);
    EXPECT_EQ(p.lightColor, 0u);
    // The rate sits in byte 3, which this two-byte reply does not reach.
    device::ParseReportRateReply(Bytes{6, 9}, p);
    EXPECT_EQ(p.reportRate, 0);
}

TEST(ReplyParsers, LightingPayloadMirrorsTheWriteReport) {
    model::ProfileSettings written = Reset();
    written.lightMode = 5;
    written.lightSpeed = 2;
    written.lightBrightness = 11;
    written.sleepTimer = 0x9C;
    written.lightColor = 0x00A1B2C3;
    written.lightOffTimer = 40;
    written.keyDebounce = 7;
    const device::Report report = device::BuildLightingReport(written);
    model::ProfileSettings read = Reset();
    device::ParseLightingPayload(std::span(report).subspan(device::kReplyPayloadOffset), read);
    // Equality needs the seven changed fields to come back and all others to stay at factory
    // values. It ties the two layouts together: moving a byte in the builder means moving it in
    // the parser.
    EXPECT_EQ(read, written);
}

TEST(ReplyParsers, ReportRateReplyNibbles) {
    model::ProfileSettings p = Reset();
    device::ParseReportRateReply(Bytes{6, 9, 1, 0x52}, p);
    // 0x52 carries two settings: the low nibble 2 is the rate, the high nibble 5 the high-speed
    // one.
    EXPECT_EQ(p.reportRate, 2);
    EXPECT_EQ(p.reportRateHs, 5);
}

// The answer of 63 bytes, as a link notifies it whole or cut at MTU - 3 bytes.
TEST(ReplyParsers, BluetoothAnswer) {
    Bytes n(63, 0);
    n[0] = 0xA0;
    const Bytes P = DpiPayload();
    std::copy(P.begin(), P.end(), n.begin() + 3);
    n[53] = 0x20;  // lighting effect 2
    n[60] = 3;     // debounce
    // The rate byte is a single bit that runs against the index: 1 gives 3, 8 gives 0. A byte with
    // no bit set also gives 0.
    for (const auto& [byte1, rate] : {std::pair{1, 3}, {2, 2}, {4, 1}, {8, 0}, {0, 0}}) {
        n[1] = static_cast<std::uint8_t>(byte1);
        model::ProfileSettings p = Reset();
        for (device::ReadBackBlock b : device::kReadBackBlocks)
            device::ParseBleAnswerBlock(n, b, p);
        EXPECT_EQ(p.reportRate, rate);
        EXPECT_EQ(p.dpiX[1], 601);
        EXPECT_EQ(p.lightMode, 2);
        EXPECT_EQ(p.keyDebounce, 3);
    }

    struct Case {
        const char* name;
        Bytes answer;
        device::ReadBackBlocks held;
    };
    // Blocks count by length, all or nothing: 62 bytes lose the whole lighting block. The loop
    // above leaves n[1] at 0, yet the rate block still counts as held.
    const Case cases[] = {
        {"whole", n, {true, true, true}},
        {"cut at MTU 23", Bytes(n.begin(), n.begin() + 20), {true, false, false}},
        {"up to the DPI stages", Bytes(n.begin(), n.begin() + 52), {true, true, false}},
        {"one byte short", Bytes(n.begin(), n.begin() + 62), {true, true, false}},
        {"the id alone", Bytes{0xA0}, {}},
        {"another report", Bytes{0x04, 1, 2}, {}},
        {"empty", Bytes{}, {}},
    };
    for (const Case& c : cases) {
        const device::ReadBackBlocks held = device::BleAnswerBlocks(c.answer);
        EXPECT_EQ(held.reportRate, c.held.reportRate) << c.name;
        EXPECT_EQ(held.dpi, c.held.dpi) << c.name;
        EXPECT_EQ(held.lighting, c.held.lighting) << c.name;
        // A block the answer does not reach is left as it was, not filled with zeros.
        model::ProfileSettings before = Reset();
        // Both markers differ from what the answer carries (301 for stage 3, colour 0), so a
        // marker that survives proves its block was not parsed.
        before.dpiX[2] = 99;
        before.lightColor = 0x00123456;
        model::ProfileSettings p = before;
        for (device::ReadBackBlock b : device::kReadBackBlocks)
            device::ParseBleAnswerBlock(c.answer, b, p);
        EXPECT_EQ(p.dpiX[2] == 99, !c.held.dpi) << c.name;
        EXPECT_EQ(p.lightColor == 0x00123456u, !c.held.lighting) << c.name;
        // With no block held, the report rate must be untouched too, which the two markers do not
        // show.
        if (c.held.Count() == 0) {
            EXPECT_EQ(p, before) << c.name;
        }
    }
}

}  // namespace
