// SPDX-License-Identifier: MIT
// Change detection: which sections of the current profile differ from what the mouse is
// taken to hold, so that an apply writes only those.
#pragma once

#include "model/profile_settings.h"
#include "model/section_marks.h"

namespace model {

// Marks every section in which `current` and `deviceCopy` differ. Fields outside the
// sections (the name, moveMode, the spare values and texts) never mark anything. The buttons
// section and the macros compare the record's bytes, reserved bytes included.
SectionMarks CompareRecords(const ProfileSettings& current, const ProfileSettings& deviceCopy);

// Every section marked, as after loading profiles, importing one or switching profiles.
inline SectionMarks MarkAll() {
    return SectionMarks::All();
}

}  // namespace model
