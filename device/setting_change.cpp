#include "device/setting_change.h"

namespace device {

namespace {

constexpr int kMaxDpiStep = 360;
constexpr int kEffectCount = 12;

bool In(std::int32_t v, std::int32_t low, std::int32_t high) {
    return v >= low && v <= high;
}

}  // namespace

bool SettingChange::FitsIn(const model::ProfileSettings& profile) const {
    const bool stageInRange = stage >= 0 && stage < static_cast<int>(model::kDpiStageCount);
    switch (setting) {
        case Setting::kDpi:
            return stageInRange && In(value, 1, kMaxDpiStep);
        case Setting::kStage:
            return In(value, 0, model::kDpiStageCount - 1) &&
                   profile.dpiStageEnabled[static_cast<std::size_t>(value)] != 0;
        case Setting::kStageColour:
            return stageInRange && In(value, 0, 0xFFFFFF);
        case Setting::kEffect:
            return In(value, 0, kEffectCount - 1);
        case Setting::kColour:
            return In(value, 0, 0xFFFFFF);
        case Setting::kBrightness:
            return In(value, 0, 15);
        case Setting::kSpeed:
            return In(value, 0, 9);
        case Setting::kReportRate:
            return In(value, 0, 3);
        case Setting::kSleepTimer:
            return In(value, 1, 60);
        case Setting::kLightOffTimer:
            return In(value, 1, 40);
        case Setting::kDebounce:
            return In(value, 0, 16);
        case Setting::kLiftOff:
            return In(value, 0, 1);
    }
    return false;
}

model::SectionMarks SettingChange::ApplyTo(model::ProfileSettings& p) const {
    model::SectionMarks marks;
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
    }
    return marks;
}

}  // namespace device
