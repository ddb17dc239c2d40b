// SPDX-License-Identifier: MIT
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "device/settings_reports.h"

namespace {

using device::Report;
using ::testing::ElementsAreArray;

// Baseline for the tests: they change only the fields they are about, and the rest keep their
// factory values.
model::ProfileSettings ResetRecord() {
    model::ProfileSettings p;
    p.ResetToFactory();
    return p;
}

// Code and kind go in unchecked, so a test can also pass a kind that is neither press nor release.
macro::MacroAction Key(std::uint8_t code, std::uint8_t kind, std::uint16_t delay) {
    macro::MacroAction a;
    a.code = code;
    a.kind = kind;
    a.delay = delay;
    return a;
}

macro::MacroAction Move(std::int32_t x, std::int32_t y, std::uint16_t delay) {
    macro::MacroAction a;
    a.code = macro::kMoveCode;
    a.kind = macro::kKindMove;
    a.delay = delay;
    a.x = x;
    a.y = y;
    return a;
}

// Wraps actions in a macro slot and sets the count to match. The copy has no bounds check, so the
// list must not be longer than the slot's action array; the longest used here is 190.
model::ButtonSlot MacroSlot(std::vector<macro::MacroAction> actions) {
    model::ButtonSlot s;
    s.function = model::kFunctionMacro;
    s.macroActionCount = static_cast<std::uint16_t>(actions.size());
    std::copy(actions.begin(), actions.end(), s.macroActions.begin());
    return s;
}

// The action stream of a macro block: its word count and the bytes it says it holds.
std::vector<std::uint8_t> Stream(const Report& block) {
    // Byte 28 counts two-byte words, hence the doubling. The largest count, 50, covers bytes 29 to
    // 128 and ends right before the checksum at 129.
    return {block.begin() + 29, block.begin() + 29 + 2 * block[28]};
}

// The checksum covers byte 3 up to, but not including, its own position, and is stored high byte
// first. The expected sum comes from ReportChecksum itself, so this checks range and placement;
// the sum's arithmetic is pinned by the factory reports written out in full.
void ExpectChecksum(const Report& r, std::size_t at) {
    const std::uint16_t sum = device::ReportChecksum(r, 3, at);
    EXPECT_EQ(r[at], sum >> 8);
    EXPECT_EQ(r[at + 1], sum & 0xFF);
}

TEST(SettingsReports, FactoryRecordGivesTheKnownDpiReport) {
    // A stage's DPI is split between the two byte groups: 0x20 and 0x03 make 0x0320, or 800, and
    // 0xF0 and 0x55 make 22000. Mask 0x3F enables the first six stages. Bytes 3 to 49 add up to
    // 0x1035, the checksum at bytes 50 and 51.
    const Report expected = {
        0x04, 0x38, 0x01, 0x01, 0x01, 0x3F, 0x00, 0x00,  // head, sensor, mask
        0x20, 0x40, 0x60, 0x80, 0x00, 0xF0, 0x00, 0x00,  // low bytes
        0x03, 0x06, 0x09, 0x0C, 0x19, 0x55, 0x00, 0x00,  // high bytes
        0x02,                                            // stage 2
        0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF,  // colours
        0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x40, 0x00, 0xFF, 0xFF, 0xFF,  //
        0x03, 0x10, 0x35, 0x00, 0x00, 0x00, 0x00};
    EXPECT_THAT(device::BuildDpiReport(ResetRecord()), ElementsAreArray(expected));
}

TEST(SettingsReports, DpiReportStagesSensorOptionsAndMask) {
    model::ProfileSettings p = ResetRecord();
    p.liftOffDistance = 1;
    p.rippleControl = 0;
    p.angleSnap = 1;
    p.motionSync = 0;
    // A step counts 50 DPI up to 200 and 100 DPI beyond: 360 gives 10000 + 160 * 100 = 26000.
    p.dpiX = {-5, 201, 200, 0, 1, 360, -100, 100};
    p.dpiY = {7, 7, 7, 7, 7, 7, 7, 7};  // never sent
    // Only the value 1 enables a stage; 2 and -1 do not. Stages 1, 4, 6 and 8 remain, which are
    // bits 0, 3, 5 and 7.
    p.dpiStageEnabled = {1, 0, 2, 1, -1, 1, 0, 1};
    p.dpiStage = 7;
    const Report r = device::BuildDpiReport(p);
    ASSERT_EQ(r.size(), device::kDpiLength);
    // Ripple control, 0 here, is the low nibble of this byte. Lift-off distance and angle snap,
    // both 1, fill the high nibbles of bytes 3 and 4.
    EXPECT_EQ(r[3], 0x10);
    EXPECT_EQ(r[4], 0x10);
    // The mask does not blank a disabled stage's DPI: stage 2 is off here, yet its 10100 is still
    // sent as 0x74 and 0x27 below.
    EXPECT_EQ(r[5], 0b10101001) << "only stages whose flag is 1";
    // -5 and -100 give negative DPI numbers: their bytes stay zero. 201 is 10100 DPI, 200 is
    // 10000, 1 is 50, 360 is 26000 and 100 is 5000.
    EXPECT_THAT(std::vector(r.begin() + 8, r.begin() + 16),
                ElementsAreArray({0x00, 0x74, 0x10, 0x00, 0x32, 0x90, 0x00, 0x88}));
    EXPECT_THAT(std::vector(r.begin() + 16, r.begin() + 24),
                ElementsAreArray({0x00, 0x27, 0x27, 0x00, 0x00, 0x65, 0x00, 0x13}));
    // The record counts stages from 0 and the wire from 1, so 7 is sent as 8.
    EXPECT_EQ(r[24], 8);
    ExpectChecksum(r, 50);
}

TEST(SettingsReports, FactoryRecordGivesTheKnownLightingReport) {
    // The checksum 0x01AF is the plain sum of bytes 3 to 10: 0x03 + 0xA8 + 0xFF + 0x01 + 0x04.
    EXPECT_THAT(device::BuildLightingReport(ResetRecord()),
                ElementsAreArray({0x05, 0x0F, 0x01, 0x00, 0x03, 0xA8, 0x00, 0xFF, 0x00, 0x01, 0x04,
                                  0x01, 0xAF, 0x00, 0x00}));
}

TEST(SettingsReports, LightingPacksTimerSpeedAndBrightnessIntoNibbles) {
    model::ProfileSettings p = ResetRecord();
    // The timer is split over two bytes: its high nibble 0xB goes to byte 4 and its low nibble 7
    // to byte 5.
    p.sleepTimer = 0xB7;
    // Speed is sent inverted, as 9 - speed, so 0 becomes the 9 in 0xB9.
    p.lightSpeed = 0;
    p.lightBrightness = 13;
    for (int mode : {0, 1, 2, 5}) {
        p.lightMode = mode;
        const Report r = device::BuildLightingReport(p);
        EXPECT_EQ(r[3], mode * 16);
        EXPECT_EQ(r[4], 0xB9);
        // Of the modes tried, only 1 and 5 carry the record's brightness, 13 or 0xD. Modes 0 and 2
        // send a fixed 8 in that nibble.
        EXPECT_EQ(r[5], (mode == 1 || mode == 5) ? 0x7D : 0x78) << mode;
        ExpectChecksum(r, 11);
    }
}

// Records come from files and replies, so any int may reach the encoders: each field is held
// to what its byte or nibble can say, and never spills into the field beside it.
constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

TEST(SettingsReports, HostileDpiFieldsAreBoundedToTheirBytes) {
    struct Case {
        int value;
        std::uint8_t nibble;  // the value as a sensor option
        std::uint8_t stage;   // the value as the current stage, on the wire
    };
    // The options are held to 0-15 and the stage to 0-7 before 1 is added. Adding first would
    // overflow at the largest int.
    for (const Case c : {Case{kMin, 0x0, 1},
                         {-1, 0x0, 1},
                         {0, 0x0, 1},
                         {7, 0x7, 8},
                         {8, 0x8, 8},
                         {15, 0xF, 8},
                         {16, 0xF, 8},
                         {kMax, 0xF, 8}}) {
        model::ProfileSettings p = ResetRecord();
        p.liftOffDistance = c.value;
        p.rippleControl = c.value;
        p.angleSnap = c.value;
        // Motion sync stays 0 so that the low nibble of byte 4 must be zero: anything there would
        // have spilled from the option beside it.
        p.motionSync = 0;
        p.dpiStage = c.value;
        const Report r = device::BuildDpiReport(p);
        EXPECT_EQ(r[3], c.nibble << 4 | c.nibble) << c.value;
        EXPECT_EQ(r[4], c.nibble << 4) << c.value;
        EXPECT_EQ(r[24], c.stage) << c.value;
        ExpectChecksum(r, 50);
    }
}

TEST(SettingsReports, HostileDpiStepsGiveNoDpiOrTheMostTwoBytesHold) {
    model::ProfileSettings p = ResetRecord();
    // Steps near the ends of int, 755 (65500 DPI) and 756, the first whose DPI passes 0xFFFF.
    p.dpiX = {kMin, kMin + 1, -1, kMax, kMax - 1, 755, 756, 200};
    // The bound has to hold before or during the step-to-DPI arithmetic, since multiplying a step
    // near the ends of int by 50 or 100 overflows.
    const Report r = device::BuildDpiReport(p);
    // Low bytes here, high bytes below. Step 755 gives 10000 + 555 * 100 = 65500, or 0xFFDC; step
    // 756 would give 65600 and is held to 0xFFFF. Negative steps give 0.
    EXPECT_THAT(std::vector(r.begin() + 8, r.begin() + 16),
                ElementsAreArray({0x00, 0x00, 0x00, 0xFF, 0xFF, 0xDC, 0xFF, 0x10}));
    EXPECT_THAT(std::vector(r.begin() + 16, r.begin() + 24),
                ElementsAreArray({0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x27}));
    ExpectChecksum(r, 50);
}

TEST(SettingsReports, HostileLightingFieldsAreBoundedToTheirBytes) {
    struct Case {
        int value;
        std::uint8_t nibble;  // the value as mode or brightness
        std::uint8_t speed;   // 9 - speed, the speed held to 0-9
        std::uint8_t byte;    // the value as a timer or the debounce
    };
    // One value is held to three ranges. For 16 the timer byte is 0x10, speed is held to 9 and
    // sent as 0, and brightness to 15, so byte 4 is 0x10 and byte 5 is 0x0F.
    for (const Case c : {Case{kMin, 0x0, 9, 0x00},
                         {-1, 0x0, 9, 0x00},
                         {9, 0x9, 0, 0x09},
                         {10, 0xA, 0, 0x0A},
                         {16, 0xF, 0, 0x10},
                         {255, 0xF, 0, 0xFF},
                         {256, 0xF, 0, 0xFF},
                         {kMax, 0xF, 0, 0xFF}}) {
        model::ProfileSettings p = ResetRecord();
        // Mode 1 is one that sends the record's brightness; in mode 0 the low nibble of byte 5
        // would be 8 whatever the value.
        p.lightMode = 1;
        p.lightBrightness = c.value;
        p.lightSpeed = c.value;
        p.sleepTimer = c.value;
        p.lightOffTimer = c.value;
        p.keyDebounce = c.value;
        Report r = device::BuildLightingReport(p);
        EXPECT_EQ(r[4], (c.byte & 0xF0) | c.speed) << c.value;
        EXPECT_EQ(r[5], (c.byte & 0x0F) << 4 | c.nibble) << c.value;
        EXPECT_EQ(r[9], c.byte) << c.value;
        EXPECT_EQ(r[10], c.byte) << c.value;
        ExpectChecksum(r, 11);
        // The mode is varied on its own, after the checks above that rely on it being 1.
        p.lightMode = c.value;
        r = device::BuildLightingReport(p);
        EXPECT_EQ(r[3], c.nibble << 4) << c.value;
    }
}

TEST(MacroBlocks, HostileLoopFieldsAreBoundedToTheirBytes) {
    struct Case {
        int value;
        std::uint8_t mode, count;
    };
    // The loop mode is held to 0-255 but the loop count to 1-255, so a count of 0 or less is sent
    // as one pass.
    for (const Case c : {Case{kMin, 0, 1},
                         {-1, 0, 1},
                         {0, 0, 1},
                         {255, 255, 255},
                         {256, 255, 255},
                         {kMax, 255, 255}}) {
        model::ButtonSlot slot = MacroSlot({Key(4, 1, 1)});
        slot.macroLoopMode = c.value;
        slot.macroLoopCount = c.value;
        const Report r = device::BuildMacroBlock(slot, 1, 0).report;
        EXPECT_EQ(r[3], c.mode) << c.value;
        EXPECT_EQ(r[7], c.count) << c.value;
    }
}

TEST(SettingsReports, StartAndReportRateReports) {
    // The second byte is the report's whole length, 10 here, as it also is in the lighting report
    // (15) and the report-rate report (9).
    EXPECT_THAT(device::BuildStartReport(),
                ElementsAreArray({0x0C, 0x0A, 0x01, 0xFE, 0x01, 0xFE, 0x00, 0x00, 0x00, 0x00}));
    struct Case {
        int rate;
        std::uint8_t c;
    };
    // Rates 0 to 3 send 8, 4, 2 and 1, halving at each step. A rate outside that range falls back
    // to 1.
    for (const Case k : {Case{0, 0x08}, {1, 0x04}, {2, 0x02}, {3, 0x01}, {-1, 0x01}, {9, 0x01}}) {
        model::ProfileSettings p = ResetRecord();
        p.reportRate = k.rate;
        p.reportRateHs = 6;  // carried by no report
        // The byte after the rate is its complement, 0x08 being followed by 0xF7. The operator ~
        // works on an int, so the cast is needed to get back to one byte. This report ends in
        // zeros and carries no checksum.
        EXPECT_THAT(device::BuildReportRateReport(p),
                    ElementsAreArray(Report{0x06, 0x09, 0x01, k.c, static_cast<std::uint8_t>(~k.c),
                                            0x00, 0x00, 0x00, 0x00}))
            << k.rate;
    }
}

TEST(SettingsReports, ButtonReportEncodesFunctionsCombosAndMacros) {
    model::ProfileSettings p = ResetRecord();
    p.buttons[5].function = model::kFunctionKeyCombo;
    p.buttons[5].keyModifiers = 0x01;  // Ctrl
    p.buttons[5].keyCode = 0x04;       // A
    p.buttons[6].function = model::kFunctionMacro;
    // A second macro button beyond the seventh slot, to show that its first block is numbered
    // differently.
    p.buttons[10].function = model::kFunctionMacro;
    p.buttons[11].function = 50;   // a ready-made shortcut
    p.buttons[12].function = 200;  // not in the table
    const Report r = device::BuildButtonReport(p);
    ASSERT_EQ(r.size(), device::kButtonsLength);
    EXPECT_THAT(std::vector(r.begin(), r.begin() + 3), ElementsAreArray({0x08, 0x3B, 0x01}));
    // Three header bytes, then three bytes for each of the 18 buttons, so the last one ends at
    // byte 56 and the checksum starts at 57. The index counts from 0: button(6) is button 7.
    auto button = [&r](std::size_t k) {
        return std::vector(r.begin() + 3 + 3 * k, r.begin() + 6 + 3 * k);
    };
    EXPECT_THAT(button(0), ElementsAreArray({0x02, 0x00, 0x00}));   // left click
    EXPECT_THAT(button(3), ElementsAreArray({0x05, 0x00, 0x00}));   // backward
    // A combination is 0x11, the modifiers and the key. Ready-made shortcuts such as code 50 below
    // take the same form, with bytes that come from the function table.
    EXPECT_THAT(button(5), ElementsAreArray({0x11, 0x01, 0x04}));   // Ctrl+A
    // A macro button names the block its macro starts at. 25 is 6 * 4 + 1, which leaves four
    // blocks, as many as 190 keys need, for each of the six slots before it.
    EXPECT_THAT(button(6), ElementsAreArray({0x12, 0x00, 25}));     // macro, button 7's first block
    EXPECT_THAT(button(10), ElementsAreArray({0x12, 0x00, 0x00}));  // buttons 8-18 start at 0
    EXPECT_THAT(button(11), ElementsAreArray({0x11, 0x0A, 0x16}));
    // An unknown code sends three zeros, which differs from off: code 0 sends 0x01 first.
    EXPECT_THAT(button(12), ElementsAreArray({0x00, 0x00, 0x00}));
    EXPECT_THAT(button(17), ElementsAreArray({0x0A, 0x00, 0x00}));  // scroll down
    ExpectChecksum(r, 57);
}

TEST(SettingsReports, FunctionTableRows) {
    struct Case {
        std::uint8_t code;
        std::array<std::uint8_t, 3> bytes;
    };
    for (const Case c : {Case{0, {0x01, 0, 0}},
                         {22, {0x10, 0, 0x03}},
                         {23, {0x29, 0, 0x03}},
                         {81, {0x11, 0x03, 0x12}},
                         {115, {0x14, 0, 0}},
                         {86, {0x26, 0, 0}},
                         {18, {0, 0, 0}}}) {
        EXPECT_EQ(device::FunctionBytes(c.code), c.bytes) << int(c.code);
    }
}

// All 63 rows of the firmware's table, in its column order; every other code sends zeros.
TEST(SettingsReports, EveryCodeOfTheFunctionTableAndNoOther) {
    struct Row {
        std::uint8_t code, b0, b1, b2;
    };
    const Row rows[] = {
        {0, 0x01, 0, 0},        {1, 0x02, 0, 0},     {2, 0x03, 0, 0},        {3, 0x04, 0, 0},
        {4, 0x06, 0, 0},        {5, 0x05, 0, 0},     {9, 0x07, 0, 0},        {10, 0x08, 0, 0},
        {11, 0x09, 0, 0},       {12, 0x0A, 0, 0},    {13, 0x0B, 0, 0},       {14, 0x0C, 0, 0},
        {6, 0x0D, 0, 0},        {7, 0x0E, 0, 0},     {8, 0x0F, 0, 0},        {16, 0x11, 0, 0},
        {17, 0x12, 0, 0},       {19, 0x13, 0, 0},    {115, 0x14, 0, 0},      {21, 0x2B, 0, 0},
        {22, 0x10, 0, 0x03},    {23, 0x29, 0, 0x03}, {54, 0x34, 0, 0},       {55, 0x35, 0, 0},
        {56, 0x36, 0, 0},       {52, 0x3C, 0, 0},    {64, 0x15, 0, 0},       {67, 0x16, 0, 0},
        {68, 0x17, 0, 0},       {65, 0x18, 0, 0},    {66, 0x19, 0, 0},       {71, 0x1A, 0, 0},
        {69, 0x1B, 0, 0},       {70, 0x1C, 0, 0},    {88, 0x1D, 0, 0},       {87, 0x1E, 0, 0},
        {81, 0x11, 0x03, 0x12}, {82, 0x20, 0, 0},    {83, 0x21, 0, 0},       {84, 0x22, 0, 0},
        {89, 0x23, 0, 0},       {85, 0x24, 0, 0},    {80, 0x25, 0, 0},       {86, 0x26, 0, 0},
        {32, 0x11, 1, 0x1B},    {33, 0x11, 1, 0x06}, {34, 0x11, 1, 0x19},    {35, 0x11, 1, 0x12},
        {47, 0x11, 1, 0x11},    {36, 0x11, 1, 0x16}, {41, 0x11, 1, 0x13},    {37, 0x11, 1, 0x09},
        {38, 0x11, 1, 0x1C},    {39, 0x11, 1, 0x1D}, {48, 0x11, 1, 0x2E},    {49, 0x11, 1, 0x2D},
        {40, 0x11, 1, 0x04},    {43, 0x11, 4, 0x2B}, {44, 0x11, 8, 0x07},    {42, 0x11, 4, 0x3D},
        {45, 0x11, 8, 0x15},    {46, 0x11, 8, 0x0F}, {50, 0x11, 0x0A, 0x16},
    };
    // Catches a row lost or added by mistake. It does not catch a repeated code, where the later
    // row would replace the earlier one in byCode.
    static_assert(std::size(rows) == 63);
    // Indexed by code; a null entry marks a code the table does not have, for which zeros are
    // expected.
    std::array<const Row*, 256> byCode{};
    for (const Row& row : rows) byCode[row.code] = &row;
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int code = 0; code < 256; ++code) {
        const Row* row = byCode[static_cast<std::size_t>(code)];
        const std::array<std::uint8_t, 3> expected =
            row ? std::array<std::uint8_t, 3>{row->b0, row->b1, row->b2}
                : std::array<std::uint8_t, 3>{};
        EXPECT_EQ(device::FunctionBytes(static_cast<std::uint8_t>(code)), expected) << code;
    }
}

// Where a block ends depends on the bytes each action takes: 2 for a key, 6 for a cursor
// move, 2 more for a long delay; an action that would pass 98 bytes opens the next block.
TEST(MacroBlocks, BlocksEndWhereTheNextActionWouldPassNinetyEightBytes) {
    struct Case {
        const char* what;
        std::vector<macro::MacroAction> actions;
        std::vector<int> words;  // of each block, the continuation mark included
    };
    auto times = [](int n, macro::MacroAction a) { return std::vector<macro::MacroAction>(n, a); };
    auto join = [](std::vector<macro::MacroAction> a, const std::vector<macro::MacroAction>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // These four take 1, 2, 3 and 4 words: a key is one word, a move three, and a delay above 127
    // adds one.
    const macro::MacroAction key = Key(0x04, macro::kKindPress, 10);
    const macro::MacroAction longKey = Key(0x04, macro::kKindRelease, 500);
    const macro::MacroAction move = Move(3, -3, 10);
    const macro::MacroAction longMove = Move(3, -3, 200);
    // The continuation mark is not held against the 98 bytes. Sixteen moves take 96 bytes and a
    // 17th would make 102, so the first block closes with 48 words and the mark, 49, and the
    // second holds 3. For 190 keys, three blocks of 49 leave 43.
    const Case cases[] = {
        {"49 keys fill one block exactly", times(49, key), {49}},
        {"the 50th key opens a second block", times(50, key), {50, 1}},
        {"16 moves", times(16, move), {48}},
        {"the 17th move does not fit", times(17, move), {49, 3}},
        {"a move after 46 keys fits", join(times(46, key), {move}), {49}},
        {"a move after 47 keys does not", join(times(47, key), {move}), {48, 3}},
        {"24 long-delay keys and one key", join(times(24, longKey), {key}), {49}},
        {"25 long-delay keys", times(25, longKey), {49, 2}},
        {"12 long moves", times(12, longMove), {48}},
        {"13 long moves", times(13, longMove), {49, 4}},
        {"190 keys", times(190, key), {50, 50, 50, 43}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const model::ButtonSlot slot = MacroSlot(c.actions);
        std::vector<int> words;
        std::size_t first = 0;
        // Starting away from 1 shows that the mark names the block after this one, not a position
        // counted from the macro's start.
        std::uint8_t block = 9;
        for (;;) {
            const auto b = device::BuildMacroBlock(slot, block, first);
            words.push_back(b.report[28]);
            const auto stream = Stream(b.report);
            // A block with more to follow ends in two extra bytes, the next block's number and
            // 0xFE.
            if (b.more) {
                // Must stop the test here: with fewer than two bytes, the index below would wrap
                // around.
                ASSERT_GE(stream.size(), 2u);
                EXPECT_EQ(stream[stream.size() - 2], block + 1);
                EXPECT_EQ(stream.back(), 0xFE);
                // Each block has to take at least one action, or the loop would ask for the same
                // one again.
                ASSERT_GT(b.nextAction, first);
            } else {
                EXPECT_EQ(b.nextAction, c.actions.size());
            }
            ExpectChecksum(b.report, 129);
            // The second condition ends the loop after nine blocks if the encoder keeps reporting
            // more; the words compared below then fail the case.
            if (!b.more || words.size() > 8) break;
            first = b.nextAction;
            ++block;
        }
        EXPECT_EQ(words, c.words);
    }
}

TEST(MacroBlocks, DelaysOfAKeyPress) {
    struct Case {
        macro::MacroAction action;
        std::vector<std::uint8_t> stream;
    };
    // The first byte is the delay, with 0x80 added for a release: 20 gives 0x94. Above 127 it
    // keeps the remainder of 100 and two bytes follow, the hundreds and 0x03: 250 gives 0x32 and
    // 0x02. A remainder of 0 is sent as 1, as 300 and 1000 show. The hundreds stop at 255 and the
    // remainder at 99, so 30000 is sent as 25599. A move puts x and y, high byte first, after its
    // code and before any long delay.
    const Case cases[] = {
        {Key(0x04, macro::kKindPress, 250), {0x32, 0x04, 0x02, 0x03}},
        {Key(0x04, macro::kKindPress, 300), {0x01, 0x04, 0x03, 0x03}},
        {Key(0x04, macro::kKindPress, 0), {0x01, 0x04}},
        {Key(0x04, macro::kKindPress, 127), {0x7F, 0x04}},
        {Key(0x04, macro::kKindRelease, 20), {0x94, 0x04}},
        {Key(0xF1, 7, 128), {0x9C, 0xF1, 0x01, 0x03}},  // any other kind is a release
        // Too long for the long-delay byte: capped at the longest it can carry.
        {Key(0x04, macro::kKindPress, 30000), {0x63, 0x04, 0xFF, 0x03}},
        {Move(-2, 300, 5), {0x05, 0xF6, 0xFF, 0xFE, 0x01, 0x2C}},
        {Move(1, -1, 1000), {0x01, 0xF6, 0x00, 0x01, 0xFF, 0xFF, 0x0A, 0x03}},
    };
    for (const Case& c : cases) {
        const auto block = device::BuildMacroBlock(MacroSlot({c.action}), 1, 0);
        EXPECT_THAT(Stream(block.report), ElementsAreArray(c.stream)) << c.action.delay;
        EXPECT_FALSE(block.more);
        EXPECT_EQ(block.nextAction, 1u);
    }
}

TEST(MacroBlocks, SixtyActionsSplitIntoFortyNineAndEleven) {
    std::vector<macro::MacroAction> actions;
    // Even actions are presses and odd ones releases, so the bytes on either side of the block
    // boundary tell which action they came from.
    for (int i = 0; i < 60; ++i) actions.push_back(Key(0x04 + i % 20, 1 + i % 2, 10));
    model::ButtonSlot slot = MacroSlot(actions);
    slot.macroLoopMode = 2;
    // A count of 0 is sent as 1, the last of the eight bytes checked below.
    slot.macroLoopCount = 0;
    slot.macroSpare = {0, 0, 0};

    const auto first = device::BuildMacroBlock(slot, 5, 0);
    ASSERT_EQ(first.report.size(), device::kMacroLength);
    EXPECT_THAT(std::vector(first.report.begin(), first.report.begin() + 8),
                ElementsAreArray({0x09, 0x83, 0x05, 0x02, 0x00, 0x00, 0x00, 0x01}));
    // 49 one-word actions and one word for the mark.
    EXPECT_EQ(first.report[28], 50);
    EXPECT_TRUE(first.more);
    EXPECT_EQ(first.nextAction, 49u);
    const auto s1 = Stream(first.report);
    // Action 48 starts at byte 96 of the stream, two bytes for each action before it.
    EXPECT_EQ(s1[96], 0x0A);  // action 48, a press, is the last that fits...
    EXPECT_EQ(s1[98], 0x06);  // ...then the mark: the next block and 0xFE
    EXPECT_EQ(s1[99], 0xFE);
    ExpectChecksum(first.report, 129);

    // The caller carries the state between blocks: it passes on nextAction and must use the block
    // number announced in the mark, here 6.
    const auto second = device::BuildMacroBlock(slot, 6, first.nextAction);
    EXPECT_EQ(second.report[2], 6);
    EXPECT_EQ(second.report[3], 0);  // loop bytes only in the first block
    EXPECT_EQ(second.report[7], 0);
    EXPECT_EQ(second.report[28], 11);
    EXPECT_FALSE(second.more);
    EXPECT_EQ(second.nextAction, 60u);
    EXPECT_EQ(Stream(second.report)[0], 0x8A);  // ...and action 49, a release, opens the next
    ExpectChecksum(second.report, 129);
}

TEST(MacroBlocks, ADamagedActionCountIsEncodedAsTheMostASlotHolds) {
    model::ButtonSlot slot = MacroSlot({});
    // Fills the whole array, so each action the encoder may reach is a plain two-byte key and the
    // word total below is exact.
    for (auto& a : slot.macroActions) a = Key(0x05, 1, 5);
    // Far more than the array holds; taken as it stands, the count would lead the encoder past the
    // end.
    slot.macroActionCount = 0xFFFF;
    model::ProfileSettings p = ResetRecord();
    p.buttons[0] = slot;
    model::SectionMarks marks;
    marks.macroDirty[0] = true;
    const auto reports = device::ApplyReports(p, marks);
    std::size_t words = 0;
    // Starts at 1 to skip the start report, which is only 10 bytes long and has no byte 28.
    for (std::size_t i = 1; i < reports.size(); ++i) words += reports[i][28];
    // 190 two-byte actions in blocks of 49, each full block ending with a mark.
    EXPECT_EQ(reports.size(), 1u + 4u);
    // Three full blocks of 49 each add a mark and the last holds 43: 50 + 50 + 50 + 43 = 193.
    EXPECT_EQ(words, 190u + 3u);
}

TEST(ApplyOrder, FollowsTheMarks) {
    model::ProfileSettings p = ResetRecord();
    p.buttons[0] = MacroSlot({Key(4, 1, 1), Key(4, 2, 1)});
    p.buttons[8] = MacroSlot({Key(5, 1, 1)});
    p.buttons[9] = MacroSlot({Key(6, 1, 1)});  // marked below, but not a macro button any more
    p.buttons[9].function = 3;
    // Reduces each report to its first byte, the kind, and its third, which for a macro block
    // (0x09) is the block number and for the others here is 1.
    auto heads = [](const std::vector<Report>& rs) {
        std::vector<std::pair<int, int>> out;
        for (const Report& r : rs) out.emplace_back(r[0], r[2]);
        return out;
    };
    using Heads = std::vector<std::pair<int, int>>;

    // With no marks the start report is still sent, alone.
    EXPECT_EQ(heads(device::ApplyReports(p, {})), (Heads{{0x0C, 1}}));
    model::SectionMarks dpiOnly;
    dpiOnly.dpiDirty = true;
    EXPECT_EQ(heads(device::ApplyReports(p, dpiOnly)), (Heads{{0x0C, 1}, {0x04, 1}}));
    model::SectionMarks some;
    some.rateDirty = true;
    some.lightDirty = true;
    some.macroDirty[8] = true;
    // The mark alone is not enough: slot 9 now has function 3, so no macro block is sent for it.
    some.macroDirty[9] = true;
    // The order is fixed and does not follow the order in which the marks were set: lighting comes
    // before the report rate though its mark was set second. Slot 8 is the ninth button, so its
    // macro starts at block 0.
    EXPECT_EQ(heads(device::ApplyReports(p, some)),
              (Heads{{0x0C, 1}, {0x05, 1}, {0x06, 1}, {0x09, 0}}));
    // With each section marked, the button report goes out before the macro blocks, which follow
    // in slot order. Only slots 0 and 8 hold a macro function, and each fits in one block.
    EXPECT_EQ(heads(device::ApplyReports(p, model::SectionMarks::All())),
              (Heads{{0x0C, 1}, {0x04, 1}, {0x05, 1}, {0x06, 1}, {0x08, 1}, {0x09, 1}, {0x09, 0}}));
}

}  // namespace
