// SPDX-License-Identifier: MIT
#include "device/setting_change.h"

namespace device {

namespace {

namespace r = model::field_range;

bool In(std::int32_t v, std::int32_t low, std::int32_t high) {
    return v >= low && v <= high;
}

// A code that a button takes on its own: one of the catalogue, and not one whose parameters
// (the key, the macro) come with it.
bool PlainFunction(std::int32_t code) {
    // The range is checked before the narrowing: 256 would otherwise become 0 and be looked up as
    // code 0.
    if (!In(code, 0, 0xFF)) return false;
    const auto c = static_cast<std::uint8_t>(code);
    return c != model::kFunctionKeyCombo && c != model::kFunctionMacro &&
           model::ButtonFunctionOf(c) != nullptr;
}

// Layout of a kKeyCombination value: the usage in bits 0-7, the modifiers in bits 8-11. Modifier
// bit 0 with usage 0x06 is 0x0106, or 262.
constexpr std::int32_t kUsageMask = 0xFF;
constexpr int kModifierShift = 8;
constexpr std::int32_t kModifierMask = 0x0F;

}  // namespace

// The gate in front of ApplyTo, which indexes arrays and narrows values without checks of its own.
// It reads the profile only for the rules that depend on its present state: the enabled stages and
// the left click.
bool SettingChange::FitsIn(const model::ProfileSettings& profile) const {
    // Compared while still signed: a negative stage turned into std::size_t would be a huge index.
    // Settings that address neither a stage nor a button ignore both results.
    const bool stageInRange = stage >= 0 && stage < static_cast<int>(model::kDpiStageCount);
    const bool buttonInRange = stage >= 0 && stage < static_cast<int>(model::kAssignableButtons);
    switch (setting) {
        case Setting::kDpi:
            // A stage set from here gets a DPI; only the factory settings leave one without.
            return stageInRange && In(value, 1, r::kDpiStep.high);
        // The range test has to come first, since the value is then used as the index into
        // dpiStageEnabled.
        case Setting::kStage:
            return r::kDpiStage.Holds(value) &&
                   profile.dpiStageEnabled[static_cast<std::size_t>(value)] != 0;
        case Setting::kStageColour:
            return stageInRange && r::kColour.Holds(value);
        case Setting::kEffect:
            return r::kLightMode.Holds(value);
        case Setting::kColour:
            return r::kColour.Holds(value);
        case Setting::kBrightness:
            return r::kLightBrightness.Holds(value);
        case Setting::kSpeed:
            return r::kLightSpeed.Holds(value);
        case Setting::kReportRate:
            return r::kReportRate.Holds(value);
        case Setting::kSleepTimer:
            return r::kSleepTimer.Holds(value);
        case Setting::kLightOffTimer:
            return r::kLightOffTimer.Holds(value);
        case Setting::kDebounce:
            return r::kKeyDebounce.Holds(value);
        case Setting::kLiftOff:
        case Setting::kRippleControl:
        case Setting::kAngleSnap:
        case Setting::kMotionSync:
            return r::kSwitch.Holds(value);
        // The order matters: the casts keep stage and value unchanged only because the two tests
        // before them have bounded both.
        case Setting::kButtonFunction:
            return buttonInRange && PlainFunction(value) &&
                   model::KeepsLeftClick(profile, static_cast<std::size_t>(stage),
                                         static_cast<std::uint8_t>(value));
        // The lower bound of 1 refuses a value with neither modifier nor key; the upper one,
        // 0x0FFF, refuses bits above the modifiers. A modifier alone, such as 0x0100, passes.
        case Setting::kKeyCombination:
            return buttonInRange && In(value, 1, (kModifierMask << kModifierShift) | kUsageMask) &&
                   model::KeepsLeftClick(profile, static_cast<std::size_t>(stage),
                                         model::kFunctionKeyCombo);
    }
    // Reached when `setting` holds a number outside the enumeration, which a cast from a byte can
    // produce; such a change is refused.
    return false;
}

// Changes the profile in memory and marks the one section whose report carries the field, so that
// ApplySectionReports builds that report and leaves the other sections out.
model::SectionMarks SettingChange::ApplyTo(model::ProfileSettings& p) const {
    model::SectionMarks marks;
    // Converted for every setting, but used as an index only by the stage, stage colour and button
    // cases.
    const auto s = static_cast<std::size_t>(stage);
    switch (setting) {
        case Setting::kDpi:
            p.dpiX[s] = value;
            marks.dpiDirty = true;
            break;
        case Setting::kStage:
            p.dpiStage = value;
            marks.dpiDirty = true;
            break;
        case Setting::kStageColour:
            p.dpiColor[s] = model::ColourOf(static_cast<std::uint32_t>(value));
            marks.dpiDirty = true;
            break;
        // Lift-off, like ripple control, angle snap and motion sync below, is packed into bytes 3
        // and 4 of the DPI report, hence the DPI mark.
        case Setting::kLiftOff:
            p.liftOffDistance = value;
            marks.dpiDirty = true;
            break;
        case Setting::kEffect:
            p.lightMode = value;
            marks.lightDirty = true;
            break;
        case Setting::kColour:
            p.lightColor = model::ColourOf(static_cast<std::uint32_t>(value));
            marks.lightDirty = true;
            break;
        case Setting::kBrightness:
            p.lightBrightness = value;
            marks.lightDirty = true;
            break;
        case Setting::kSpeed:
            p.lightSpeed = value;
            marks.lightDirty = true;
            break;
        // The two timers and the debounce time travel in the lighting report (SentTimerBytes), so
        // they mark the lighting section though they are not lighting settings.
        case Setting::kSleepTimer:
            p.sleepTimer = value;
            marks.lightDirty = true;
            break;
        case Setting::kLightOffTimer:
            p.lightOffTimer = value;
            marks.lightDirty = true;
            break;
        case Setting::kDebounce:
            p.keyDebounce = value;
            marks.lightDirty = true;
            break;
        case Setting::kReportRate:
            p.reportRate = value;
            marks.rateDirty = true;
            break;
        case Setting::kRippleControl:
            p.rippleControl = value;
            marks.dpiDirty = true;
            break;
        case Setting::kAngleSnap:
            p.angleSnap = value;
            marks.dpiDirty = true;
            break;
        case Setting::kMotionSync:
            p.motionSync = value;
            marks.dpiDirty = true;
            break;
        case Setting::kButtonFunction:
            // As the page's menu does: the code alone; what a key combination or a macro kept
            // in the slot stays for when the button takes it again.
            p.buttons[s].function = static_cast<std::uint8_t>(value);
            // One mark covers the whole button table: BuildButtonReport writes every slot again,
            // not just this one.
            marks.buttonsDirty = true;
            break;
        case Setting::kKeyCombination: {
            model::ButtonSlot& slot = p.buttons[s];
            // The key field holds only the usage of the combination, in its first byte.
            slot.keyCode = static_cast<std::uint32_t>(value & kUsageMask);
            // For 0x0106 the shift leaves 1 as the modifiers, while the key field above took 0x06.
            slot.keyModifiers =
                static_cast<std::uint8_t>((value >> kModifierShift) & kModifierMask);
            // Without this code BuildButtonReport would look the slot up in the function table and
            // ignore the key and modifiers just stored.
            slot.function = model::kFunctionKeyCombo;
            marks.buttonsDirty = true;
            break;
        }
    }
    return marks;
}

}  // namespace device
