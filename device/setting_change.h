// SPDX-License-Identifier: MIT
// One setting of the current profile changed from outside the page (varokctl set), bounded
// as the page's own controls bound it, so that a value that arrives from another process is
// checked before it reaches the record or the mouse. Threads: any; no I/O.
#pragma once

#include <cstdint>

#include "model/button_functions.h"
#include "model/profile_settings.h"
#include "model/section_marks.h"

namespace device {

enum class Setting : std::uint8_t {
    kDpi,            // stage, DPI step 1-360
    kStage,          // the current stage, 0-7; it must be enabled
    kStageColour,    // stage, 0xRRGGBB
    kEffect,         // lighting effect 0-11
    kColour,         // lighting colour, 0xRRGGBB
    kBrightness,     // 0-15
    kSpeed,          // 0-9
    kReportRate,     // 0-3: 125, 250, 500, 1000 Hz
    kSleepTimer,     // 1-60
    kLightOffTimer,  // 1-40
    kDebounce,       // units of 2 ms, 0-16
    kLiftOff,        // option 0 or 1
    kRippleControl,  // option 0 or 1
    kAngleSnap,      // option 0 or 1
    kMotionSync,     // option 0 or 1
    // stage = the button, 0-11; a function code of the catalogue that takes nothing besides
    // the code (not a key combination or a macro)
    kButtonFunction,
    // stage = the button, 0-11; modifier bits x 256 + HID usage of the key, not both 0
    kKeyCombination,
};
inline constexpr std::uint8_t kSettingCount = 17;

class SettingChange {
  public:
    Setting setting = Setting::kDpi;
    int stage = 0;           // 0-7 for kDpi and kStageColour; 0-11 for the button settings
    std::int32_t value = 0;  // in the record's units, as listed by Setting

    // Whether `profile` takes the change: the value and stage in range; for kStage the stage
    // enabled in `profile`; for a button setting, one left click left among buttons 1-16.
    bool FitsIn(const model::ProfileSettings& profile) const;
    // Writes the change into `profile`, which it must fit; the sections an apply then writes.
    model::SectionMarks ApplyTo(model::ProfileSettings& profile) const;
};

}  // namespace device
