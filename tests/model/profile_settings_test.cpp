// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "model/profile_settings.h"
#include "os/byte_order.h"

namespace {

using model::ProfileSettings;

// Makes a record and puts it in the factory state. Tests use it both as a starting point and as
// the expected value to compare with.
ProfileSettings ResetRecord() {
    ProfileSettings p;
    p.ResetToFactory();
    return p;
}

// Offset of slot k within the image of a whole record. SlotAt(model::kButtonCount) is therefore
// the first byte of the slots that a reset leaves at zero.
std::size_t SlotAt(std::size_t k) {
    return model::record_offset::kButtons + model::kSlotSize * k;
}

// Looks at the raw image instead of the members. If ToBytes and FromBytes shared a wrong offset, a
// round trip would still succeed, but these lookups would fail.
TEST(ProfileSettings, FactoryResetImageHasTheFactoryValuesAtTheirOffsets) {
    const auto b = ResetRecord().ToBytes();
    namespace o = model::record_offset;
    struct Field {
        std::size_t offset;
        std::int32_t value;
    };
    // Array elements are addressed as the start of the array plus 4 bytes per index, so kDpiX + 4
    // * 5 is the sixth stage, which holds 320.
    const Field fields[] = {
        {o::kSpareValueA, 420},
        {o::kSpareValueB, 3},
        {o::kSpareValueC, 6},
        {o::kDpiX + 4 * 5, 320},
        {o::kDpiY + 4 * 4, 128},
        {o::kDpiStageEnabled + 4 * 6, 0},
        {o::kLightBrightness, 8},
        {o::kLightSpeed, 6},
        {o::kSleepTimer, 10},
        {o::kLightOffTimer, 1},
        {o::kDpiStage, 1},
        {o::kReportRate, 3},
        {o::kReportRateHs, 3},
        {o::kRippleControl, 1},
        {o::kMotionSync, 1},
        {o::kKeyDebounce, 4},
        {o::kLightColor, 0x00FF00},
        {o::kDpiColor + 4 * 6, 0x0040FF},
        {o::kSpareColors + 4 * 7, 0x0080FF},
    };
    for (const Field& f : fields) EXPECT_EQ(os::GetLe32s(b, f.offset), f.value) << f.offset;
    // This flag is one byte wide, so it stays out of the table: a 32-bit read would take in the
    // three reserved bytes behind it.
    EXPECT_EQ(b[o::kLightSpareFlag], 1);
}

TEST(ProfileSettings, FactoryResetHasEighteenLiveSlotsAndSixZeroSlots) {
    const auto b = ResetRecord().ToBytes();
    namespace s = model::slot_offset;
    for (std::size_t k = 0; k < model::kButtonCount; ++k) {
        const std::size_t at = SlotAt(k);
        EXPECT_EQ(b[at + s::kButtonIndex], k);
        EXPECT_EQ(b[at + s::kFunction], model::kDefaultFunctions[k]);
        EXPECT_EQ(os::GetLe16(b, at + s::kSlotTag), 562);
        EXPECT_EQ(os::GetLe32s(b, at + s::kMacroIndex), -1);
        EXPECT_EQ(os::GetLe32s(b, at + s::kSlotSpare), -1);
    }
    // Runs from the end of the live slots to the end of the record. ASSERT stops at the first
    // wrong byte, so a shifted area does not print a failure for each of its bytes.
    for (std::size_t i = SlotAt(model::kButtonCount); i < model::kProfileSize; ++i) {
        ASSERT_EQ(b[i], 0) << "reserved slot byte " << i;
    }
}

TEST(ProfileSettings, EveryByteSurvivesAReadAndAWrite) {
    std::vector<std::uint8_t> image(model::kProfileSize);
    std::mt19937 rng(7);
    // The fixed seed repeats the same image on every run. Random bytes also put values outside
    // their usual ranges into the fields, so reading must neither correct them nor drop the
    // reserved gaps.
    for (auto& byte : image) byte = static_cast<std::uint8_t>(rng());
    const ProfileSettings p = ProfileSettings::FromBytes(image);
    const auto again = p.ToBytes();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), again.begin()));
}

TEST(ProfileSettings, ResetKeepsNameMoveModeAndReservedGaps) {
    // With all bytes set to a value that is not zero, a gap that was cleared can be told from one
    // that was kept.
    std::vector<std::uint8_t> image(model::kProfileSize, 0xA5);
    ProfileSettings p = ProfileSettings::FromBytes(image);
    p.ResetToFactory();
    const auto b = p.ToBytes();
    namespace o = model::record_offset;
    // The offsets pick both ends of some areas: kName + 199 is the second byte of name[99], and
    // kReserved2393 + 2 is the last of three reserved bytes.
    for (std::size_t i : {o::kName, o::kName + 199, o::kMoveMode, o::kReserved2209,
                          o::kReserved2216 + 7, o::kReserved2236, o::kReserved2393 + 2}) {
        EXPECT_EQ(b[i], 0xA5) << i;
    }
    EXPECT_EQ(b[o::kSpareTextA], 0);
    EXPECT_EQ(b[SlotAt(20) + model::slot_offset::kReserved70], 0);  // the buttons area is zeroed
}

// Starting from a record where every byte is set, so that a field the reset forgets (or
// sets from the wrong table) cannot pass for one whose factory value happens to be zero.
TEST(ProfileSettings, ResetGivesEveryFieldItsFactoryValueWhateverItHeld) {
    // Each 32-bit field starts as 0x5C5C5C5C, which equals none of the factory values below.
    ProfileSettings p =
        ProfileSettings::FromBytes(std::vector<std::uint8_t>(model::kProfileSize, 0x5C));
    p.ResetToFactory();
    EXPECT_EQ(p.spareTextA, decltype(p.spareTextA){});
    EXPECT_EQ(p.spareTextB, decltype(p.spareTextB){});
    struct Field {
        const char* name;
        std::int32_t value, factory;
    };
    const Field fields[] = {
        {"spareValueA", p.spareValueA, 420},
        {"spareValueB", p.spareValueB, 3},
        {"spareFlag", p.spareFlag, 0},
        {"spareValueC", p.spareValueC, 6},
        {"sensorSpareA", p.sensorSpareA, 0},
        {"liftOffDistance", p.liftOffDistance, 0},
        {"sensorSpareB", p.sensorSpareB, 0},
        {"lightBrightness", p.lightBrightness, 8},
        {"lightSpeed", p.lightSpeed, 6},
        {"sleepTimer", p.sleepTimer, 10},
        {"lightOffTimer", p.lightOffTimer, 1},
        {"dpiStage", p.dpiStage, 1},
        {"reportRate", p.reportRate, 3},
        {"reportRateHs", p.reportRateHs, 3},
        {"rippleControl", p.rippleControl, 1},
        {"angleSnap", p.angleSnap, 0},
        {"motionSync", p.motionSync, 1},
        {"lightMode", p.lightMode, 0},
        {"lightSpare", p.lightSpare, 0},
        {"lightSpareFlag", p.lightSpareFlag, 1},
        {"keyDebounce", p.keyDebounce, 4},
        {"lightColor", static_cast<std::int32_t>(p.lightColor), 0x00FF00},
    };
    for (const Field& f : fields) EXPECT_EQ(f.value, f.factory) << f.name;
    using Ints = std::array<std::int32_t, 8>;
    using Colours = std::array<model::Colour, 8>;
    // These are steps, not DPI values: step 16 is 800 DPI and step 320 is 22000 DPI. The last two
    // stages have step 0 and are not enabled.
    EXPECT_EQ(p.dpiX, (Ints{16, 32, 48, 64, 128, 320, 0, 0}));
    EXPECT_EQ(p.dpiY, (Ints{16, 32, 48, 64, 128, 320, 0, 0}));
    EXPECT_EQ(p.dpiStageEnabled, (Ints{1, 1, 1, 1, 1, 1, 0, 0}));
    // The two colour tables agree at indexes 0 to 2 and 4 but differ at 3, 5, 6 and 7, so swapping
    // them makes both comparisons fail.
    EXPECT_EQ(p.dpiColor, (Colours{0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF,
                                   0x0040FF, 0xFFFFFF}));
    EXPECT_EQ(p.spareColors, (Colours{0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
                                      0xFFFFFF, 0x0080FF}));
    EXPECT_EQ(p.moveMode, 0x5C5C5C5C) << "not set by the reset";
    for (std::size_t k = 0; k < model::kSlotCount; ++k) {
        // Slots from kButtonCount on must equal a newly made slot. Live slots differ from one in
        // just the five members set here, so anything left over from the 0x5C bytes shows.
        model::ButtonSlot expected;
        if (k < model::kButtonCount) {
            expected.buttonIndex = static_cast<std::uint8_t>(k);
            expected.function = model::kDefaultFunctions[k];
            expected.slotTag = 562;
            expected.macroIndex = -1;
            expected.slotSpare = -1;
        }
        EXPECT_EQ(p.buttons[k], expected) << "slot " << k;
    }
    // The loop above takes its expected functions from this same table, so a changed entry would
    // pass there. Spelling the values out here catches it.
    EXPECT_EQ(model::kDefaultFunctions, (std::array<std::uint8_t, 18>{1, 2, 3, 5, 4, 0, 0, 0, 0, 6,
                                                                      0, 0, 0, 0, 0, 0, 11, 12}));
}

TEST(ProfileSettings, DpiSectionResetTouchesOnlyTheStages) {
    // Fields of the stages and two fields outside the reset are changed together, to show where
    // the reset stops.
    ProfileSettings p = ResetRecord();
    p.dpiStage = 5;
    p.dpiX[0] = 99;
    p.dpiY[7] = 99;
    p.dpiStageEnabled[7] = 1;
    p.dpiColor[2] = 0x123456;
    p.lightBrightness = 2;
    p.liftOffDistance = 1;
    p.ResetDpiSection();
    // liftOffDistance keeps its 1 even though CompareRecords counts it to the DPI section: the
    // reset covers less than that section does.
    ProfileSettings expected = ResetRecord();
    expected.lightBrightness = 2;
    expected.liftOffDistance = 1;
    EXPECT_EQ(p, expected);
}

TEST(ProfileSettings, NameIsBoundedAndTerminated) {
    ProfileSettings p;
    p.name.fill(u'x');
    // 150 characters are cut to 99, because name[99] has to hold the terminator.
    p.SetName(std::u16string(150, u'a'));
    EXPECT_EQ(p.Name(), std::u16string(99, u'a'));
    EXPECT_EQ(p.name[99], u'\0');
    p.SetName(u"Gaming");
    EXPECT_EQ(p.Name(), u"Gaming");
    // This unit held an 'a' from the long name, so a shorter name must also clear what lies behind
    // its own terminator.
    EXPECT_EQ(p.name[50], u'\0');
    // A name read from a file without a terminator stops at the field's end.
    p.name.fill(u'z');
    EXPECT_EQ(p.Name().size(), model::kNameUnits);
}

TEST(ButtonSlot, ActionCountFromADamagedFileIsBounded) {
    // The stored count comes from a file and may exceed the array, so loops over macroActions need
    // the bounded value.
    model::ButtonSlot s;
    s.macroActionCount = 500;
    EXPECT_EQ(s.ValidActionCount(), model::kMaxMacroActions);
    s.macroActionCount = 12;
    EXPECT_EQ(s.ValidActionCount(), 12u);
}

TEST(DpiSteps, ConvertBothWays) {
    struct Case {
        int step, dpi;
    };
    // Up to step 200 a step is worth 50 DPI, above it 100 DPI: step 201 gives 10000 + 100 = 10100
    // and step 320 gives 10000 + 120 * 100 = 22000.
    for (const Case c : {Case{0, 0},
                         {1, 50},
                         {16, 800},
                         {200, 10000},
                         {201, 10100},
                         {320, 22000},
                         {340, 24000},
                         {360, 26000}}) {
        EXPECT_EQ(model::DpiFromStep(c.step), c.dpi) << c.step;
        // Step 0 has no way back, since StepFromDpi gives at least 1, as the typed values below
        // show.
        if (c.step > 0) {
            EXPECT_EQ(model::StepFromDpi(c.dpi), c.step) << c.dpi;
        }
    }
    // Steps from a hostile file: the DPI saturates instead of overflowing.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    // The last two rows lie on both sides of the upper limit. Above step 200 the DPI is (step -
    // 100) * 100, so kMax / 100 + 99 still fits, while kMax / 100 + 101 would overflow and gives
    // kMax.
    for (const Case c : {Case{kMin, kMin},
                         {kMin / 50 - 1, kMin},
                         {-1, -50},
                         {kMax, kMax},
                         {kMax / 100 + 101, kMax},
                         {kMax / 100 + 99, (kMax / 100 - 1) * 100}}) {
        EXPECT_EQ(model::DpiFromStep(c.step), c.dpi) << c.step;
    }
    struct Typed {
        int dpi, step;
    };
    // A typed DPI is rounded down to a step: 1234 / 50 gives 24, and 10199 falls back to 10100,
    // step 201. Values under 50 are raised to step 1.
    for (const Typed t : {Typed{0, 1}, {49, 1}, {50, 1}, {1234, 24}, {10050, 200}, {10199, 201}}) {
        EXPECT_EQ(model::StepFromDpi(t.dpi), t.step) << t.dpi;
    }
}

}  // namespace
