#include "tools/varokctl/cmd_apply.h"

#include <cstdio>
#include <string>

#include "device/settings_reports.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/commands.h"

namespace varokctl {

namespace {

// The sections of `unwritten`, as the user knows them: "dpi, macro of button 3".
std::string SectionNames(const model::SectionMarks& unwritten) {
    std::string names;
    auto add = [&names](const std::string& name) {
        if (!names.empty()) names += ", ";
        names += name;
    };
    if (unwritten.dpiDirty) add("dpi");
    if (unwritten.lightDirty) add("lighting");
    if (unwritten.rateDirty) add("report rate");
    if (unwritten.buttonsDirty) add("buttons");
    for (std::size_t k = 0; k < unwritten.macroDirty.size(); ++k) {
        if (unwritten.macroDirty[k]) add("macro of button " + std::to_string(k + 1));
    }
    return names;
}

}  // namespace

int ApplyProfileFile(const std::string& file, const std::string& driverFolder) {
    model::ProfileSettings profile;
    if (!ReadProfileFile(file, profile)) return kExitBadInput;
    return ApplyProfile(profile, driverFolder);
}

int ApplyProfile(const model::ProfileSettings& profile, const std::string& driverFolder) {
    return ApplySections(profile, model::SectionMarks::All(), driverFolder);
}

int ApplySections(const model::ProfileSettings& profile, const model::SectionMarks& sections,
                  const std::string& driverFolder) {
    CableRoute cable;
    if (!cable.Open(driverFolder)) return kExitFailed;

    const std::vector<device::SectionReport> reports =
        device::ApplySectionReports(profile, sections);
    std::size_t failed = 0;
    bool startFailed = false;
    model::SectionMarks unwritten;
    for (const device::SectionReport& r : reports) {
        if (cable.Channel().SendReport(r.report)) continue;
        ++failed;
        if (r.report[0] == device::kCmdStart) {
            startFailed = true;
            continue;
        }
        unwritten |= r.section;
    }
    if (failed != 0) {
        std::string names = SectionNames(unwritten);
        if (startFailed) names = names.empty() ? "start" : "start, " + names;
        std::fprintf(stderr, "varokctl: %zu of %zu reports were not written: %s\n", failed,
                     reports.size(), names.c_str());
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
