// SPDX-License-Identifier: MIT
#include <cstdio>

#include "device/settings_reports.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/commands.h"

namespace varokctl {

// Prints the reports that write every section of a profile file, one hex line each, without
// opening a mouse session; a failed flush of standard output turns success into kExitFailed.
int CmdReports(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: varokctl reports FILE.pro\n");
        return kExitBadInput;
    }
    model::ProfileSettings profile;
    if (!ReadProfileFile(argv[0], profile)) return kExitBadInput;
    for (const device::Report& r : device::ApplyReports(profile, model::SectionMarks::All())) {
        std::printf("%s\n", HexLine(r).c_str());
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

}  // namespace varokctl
