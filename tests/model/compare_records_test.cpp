// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "model/compare_records.h"

namespace {

using model::ProfileSettings;
using model::SectionMarks;

struct Case {
    const char* what;
    std::function<void(ProfileSettings&)> change;
    SectionMarks expected;
};

SectionMarks Marks(bool dpi, bool rate, bool light, bool buttons, int macroOf = -1) {
    SectionMarks m{dpi, rate, light, buttons, {}};
    if (macroOf >= 0) m.macroDirty[static_cast<std::size_t>(macroOf)] = true;
    return m;
}

// Which section a change of a field marks; kMacro marks the buttons and that slot's macro.
enum class Section { kNone, kDpi, kRate, kLight, kButtons, kMacro };

// A field of the layout: where it starts, the size of one element and how many there are.
struct Field {
    const char* name;
    std::size_t offset;
    std::size_t elementSize;
    std::size_t elements;
    Section section;
};

// Every field of the record in the order of its offsets, reserved gaps included, up to the
// buttons area; and every field of one slot.
const std::vector<Field>& RecordFields() {
    namespace o = model::record_offset;
    using S = Section;
    constexpr std::size_t kStages = model::kDpiStageCount;
    static const std::vector<Field> fields = {
        {"name", o::kName, 2 * model::kNameUnits, 1, S::kNone},
        {"spareTextA", o::kSpareTextA, 2 * model::kSpareTextUnits, 1, S::kNone},
        {"spareTextB", o::kSpareTextB, 2 * model::kSpareTextUnits, 1, S::kNone},
        {"spareValueA", o::kSpareValueA, 4, 1, S::kNone},
        {"spareValueB", o::kSpareValueB, 4, 1, S::kNone},
        {"spareFlag", o::kSpareFlag, 1, 1, S::kNone},
        {"reserved2209", o::kReserved2209, 3, 1, S::kNone},
        {"spareValueC", o::kSpareValueC, 4, 1, S::kNone},
        {"reserved2216", o::kReserved2216, 8, 1, S::kNone},
        {"sensorSpareA", o::kSensorSpareA, 4, 1, S::kDpi},
        {"liftOffDistance", o::kLiftOffDistance, 4, 1, S::kDpi},
        {"sensorSpareB", o::kSensorSpareB, 4, 1, S::kDpi},
        {"reserved2236", o::kReserved2236, 8, 1, S::kNone},
        {"dpiX", o::kDpiX, 4, kStages, S::kDpi},
        {"dpiY", o::kDpiY, 4, kStages, S::kDpi},
        {"dpiStageEnabled", o::kDpiStageEnabled, 4, kStages, S::kDpi},
        {"lightBrightness", o::kLightBrightness, 4, 1, S::kLight},
        {"lightSpeed", o::kLightSpeed, 4, 1, S::kLight},
        {"sleepTimer", o::kSleepTimer, 4, 1, S::kLight},
        {"lightOffTimer", o::kLightOffTimer, 4, 1, S::kLight},
        {"dpiStage", o::kDpiStage, 4, 1, S::kDpi},
        {"reportRate", o::kReportRate, 4, 1, S::kRate},
        {"reportRateHs", o::kReportRateHs, 4, 1, S::kRate},
        {"moveMode", o::kMoveMode, 4, 1, S::kNone},
        {"rippleControl", o::kRippleControl, 4, 1, S::kDpi},
        {"angleSnap", o::kAngleSnap, 4, 1, S::kDpi},
        {"motionSync", o::kMotionSync, 4, 1, S::kDpi},
        {"lightMode", o::kLightMode, 4, 1, S::kLight},
        {"lightSpare", o::kLightSpare, 4, 1, S::kLight},
        {"lightSpareFlag", o::kLightSpareFlag, 1, 1, S::kNone},
        {"reserved2393", o::kReserved2393, 3, 1, S::kNone},
        {"keyDebounce", o::kKeyDebounce, 4, 1, S::kLight},
        {"lightColor", o::kLightColor, 4, 1, S::kLight},
        {"dpiColor", o::kDpiColor, 4, kStages, S::kDpi},
        {"spareColors", o::kSpareColors, 4, kStages, S::kNone},
    };
    return fields;
}

const std::vector<Field>& SlotFields() {
    namespace o = model::slot_offset;
    using S = Section;
    static const std::vector<Field> fields = {
        {"buttonIndex", o::kButtonIndex, 1, 1, S::kButtons},
        {"function", o::kFunction, 1, 1, S::kButtons},
        {"functionParam", o::kFunctionParam, 1, 1, S::kButtons},
        {"keyCode", o::kKeyCode, 4, 1, S::kButtons},
        {"keyModifiers", o::kKeyModifiers, 1, 1, S::kButtons},
        {"slotTag", o::kSlotTag, 2, 1, S::kButtons},
        {"reserved10", o::kReserved10, 2, 1, S::kButtons},
        {"macroLoopMode", o::kMacroLoopMode, 4, 1, S::kMacro},
        {"macroName", o::kMacroName, 2 * model::kMacroNameUnits, 1, S::kButtons},
        {"macroLoopCount", o::kMacroLoopCount, 4, 1, S::kMacro},
        {"macroActionCount", o::kMacroActionCount, 2, 1, S::kButtons},
        {"reserved70", o::kReserved70, 1002, 1, S::kButtons},
        {"macroIndex", o::kMacroIndex, 4, 1, S::kButtons},
        {"slotSpare", o::kSlotSpare, 4, 1, S::kButtons},
        {"reserved1080", o::kReserved1080, 4, 1, S::kButtons},
        {"macroSpare", o::kMacroSpare, 3, 1, S::kMacro},
        {"reserved1087", o::kReserved1087, 1, 1, S::kMacro},
        {"macroActions", o::kMacroActions, macro::kMacroActionSize, model::kMaxMacroActions,
         S::kMacro},
    };
    return fields;
}

// The fields follow each other without a gap and end where their area ends.
void ExpectTiled(const std::vector<Field>& fields, std::size_t end) {
    std::size_t at = 0;
    for (const Field& f : fields) {
        EXPECT_EQ(f.offset, at) << f.name;
        at = f.offset + f.elementSize * f.elements;
    }
    EXPECT_EQ(at, end);
}

SectionMarks Expected(Section section, std::size_t slot) {
    switch (section) {
        case Section::kNone:
            return Marks(false, false, false, false);
        case Section::kDpi:
            return Marks(true, false, false, false);
        case Section::kRate:
            return Marks(false, true, false, false);
        case Section::kLight:
            return Marks(false, false, true, false);
        case Section::kButtons:
            return Marks(false, false, false, true);
        case Section::kMacro:
            // Slots 18-23 hold no macro that is sent.
            return Marks(false, false, false, true,
                         slot < model::kButtonCount ? static_cast<int>(slot) : -1);
    }
    return {};
}

// The bytes of an element worth changing: its first and its last, so that a comparison of a
// part of a field fails; every byte of a macro step, so that each of its fields is seen.
std::vector<std::size_t> BytesOf(const Field& f) {
    std::vector<std::size_t> bytes;
    if (f.elementSize == macro::kMacroActionSize) {
        for (std::size_t b = 0; b < f.elementSize; ++b) bytes.push_back(b);
    } else {
        bytes.push_back(0);
        if (f.elementSize > 1) bytes.push_back(f.elementSize - 1);
    }
    return bytes;
}

std::string Where(const Field& f, std::size_t element, std::size_t byte, int slot = -1) {
    std::string at = slot >= 0 ? "slot " + std::to_string(slot) + " " : "";
    return at + f.name + "[" + std::to_string(element) + "] byte " + std::to_string(byte);
}

void ExpectMarks(const ProfileSettings& base, const ProfileSettings& changed,
                 const SectionMarks& expected, const std::string& where) {
    EXPECT_EQ(model::CompareRecords(changed, base), expected) << where;
    EXPECT_EQ(model::CompareRecords(base, changed), expected) << where;
}

// Every field of every section, and every field outside them, changed alone in the record's
// byte image, marks exactly its own section.
TEST(CompareRecords, EachFieldOfTheLayoutMarksItsOwnSection) {
    ExpectTiled(RecordFields(), model::record_offset::kButtons);
    ExpectTiled(SlotFields(), model::kSlotSize);

    ProfileSettings base;
    base.ResetToFactory();
    const auto image = base.ToBytes();
    for (const Field& f : RecordFields()) {
        for (std::size_t e = 0; e < f.elements; ++e) {
            for (const std::size_t b : BytesOf(f)) {
                auto bytes = image;
                bytes[f.offset + e * f.elementSize + b] ^= 0x5A;
                ExpectMarks(base, ProfileSettings::FromBytes(bytes), Expected(f.section, 0),
                            Where(f, e, b));
            }
        }
    }
    // A slot's fields on their own: the slot's image is changed and read back into it.
    std::array<std::uint8_t, model::kSlotSize> slotImage{};
    for (std::size_t k = 0; k < model::kSlotCount; ++k) {
        base.buttons[k].ToBytes(slotImage);
        for (const Field& f : SlotFields()) {
            for (std::size_t e = 0; e < f.elements; ++e) {
                // Between the first and the last macro step one byte of each is enough, and
                // only in the first and the last live slot: a comparison that stops early in
                // the steps stops early in every slot.
                const bool inner = f.elements > 1 && e > 0 && e + 1 < f.elements;
                if (inner && k != 0 && k + 1 != model::kButtonCount) continue;
                for (const std::size_t b : BytesOf(f)) {
                    if (inner && b + 1 != f.elementSize) continue;
                    auto bytes = slotImage;
                    bytes[f.offset + e * f.elementSize + b] ^= 0x5A;
                    ProfileSettings changed = base;
                    changed.buttons[k] = model::ButtonSlot::FromBytes(bytes);
                    ExpectMarks(base, changed, Expected(f.section, k),
                                Where(f, e, b, static_cast<int>(k)));
                }
            }
        }
    }
}

// Changes as the page makes them, several fields at once.
TEST(CompareRecords, MarksExactlyTheSectionsThatDiffer) {
    const Case cases[] = {
        {"nothing", [](ProfileSettings&) {}, Marks(false, false, false, false)},
        {"function only", [](ProfileSettings& p) { p.buttons[4].function = 9; },
         Marks(false, false, false, true)},
        {"macro bound",
         [](ProfileSettings& p) {
             p.buttons[2].function = model::kFunctionMacro;
             p.buttons[2].macroActions[0].code = 4;
             p.buttons[2].macroActionCount = 1;
         },
         Marks(false, false, false, true, 2)},
        {"a stage and the effect",
         [](ProfileSettings& p) {
             p.dpiX[6] = 200;
             p.lightMode = 3;
         },
         Marks(true, false, true, false)},
    };
    ProfileSettings base;
    base.ResetToFactory();
    for (const Case& c : cases) {
        ProfileSettings changed = base;
        c.change(changed);
        ExpectMarks(base, changed, c.expected, c.what);
    }
}

}  // namespace
