// varokctl apply: a profile file written to the mouse over the cable, every section.
#pragma once

#include <string>

#include "model/profile_settings.h"
#include "model/section_marks.h"

namespace varokctl {

// Loads the driver library from `driverFolder` (ending in '/'; empty: the application
// folder), writes every report of `file` in sending order through the report channel's cable
// route on real time, and returns the exit code: 0 when every report was written, 1 when the
// driver library or the mouse is missing or a report was not written (the message then names
// the sections that were not), 2 for a bad file. Messages go to standard error.
int ApplyProfileFile(const std::string& file, const std::string& driverFolder);
// The same for a profile already read; 0 or 1 as above.
int ApplyProfile(const model::ProfileSettings& profile, const std::string& driverFolder);
// Only the reports of `sections` (with the start report), as an apply after an edit sends them.
int ApplySections(const model::ProfileSettings& profile, const model::SectionMarks& sections,
                  const std::string& driverFolder);

}  // namespace varokctl
