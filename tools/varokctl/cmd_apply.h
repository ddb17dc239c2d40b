// SPDX-License-Identifier: MIT
// varokctl apply: a profile file written to the mouse, every section, on whichever route
// reaches it.
#pragma once

#include <string>

#include "model/profile_settings.h"
#include "model/section_marks.h"

namespace varokctl {

// Opens the mouse's routes as the program does (MouseSession: driver library from
// `driverFolder`, ending in '/', empty: the application folder; the receivers; Bluetooth as
// the device hub has it) and writes every report of `file` in sending order through the
// device hub's worker, which sends each on the route the report channel chooses (the cable
// first, then 2.4 GHz). Returns the exit code: 0 when every report was written, 1 when no
// route reaches the mouse or a report was not written (the message then names the sections
// that were not, and the route), 2 for a bad file. Messages go to standard error.
int ApplyProfileFile(const std::string& file, const std::string& driverFolder);
// The same for a profile already read; 0 or 1 as above.
int ApplyProfile(const model::ProfileSettings& profile, const std::string& driverFolder);
// Only the reports of `sections` (with the start report), as an apply after an edit sends them.
int ApplySections(const model::ProfileSettings& profile, const model::SectionMarks& sections,
                  const std::string& driverFolder);

}  // namespace varokctl
