#include "tools/varokctl/cmd_apply.h"

#include <cstdio>

#include "device/settings_reports.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/commands.h"

namespace varokctl {

int ApplyProfileFile(const std::string& file, const std::string& driverFolder) {
    model::ProfileSettings profile;
    if (!ReadProfileFile(file, profile)) return kExitBadInput;

    CableRoute cable;
    if (!cable.Open(driverFolder)) return kExitFailed;

    const std::vector<device::Report> reports =
        device::ApplyReports(profile, model::SectionMarks::All());
    std::size_t failed = 0;
    for (const device::Report& r : reports) {
        if (!cable.Channel().SendReport(r)) ++failed;
    }
    if (failed != 0) {
        std::fprintf(stderr, "varokctl: %zu of %zu reports were not written\n", failed,
                     reports.size());
        return kExitFailed;
    }
    std::fprintf(stderr, "varokctl: %zu reports written\n", reports.size());
    return kExitOk;
}

int CmdApply(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: varokctl apply FILE.pro\n");
        return kExitBadInput;
    }
    return ApplyProfileFile(argv[0], "");
}

}  // namespace varokctl
