// SPDX-License-Identifier: MIT
#include "tools/varokctl/cmd_apply.h"

#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/settings_reports.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/commands.h"
#include "tools/varokctl/mouse_session.h"

namespace varokctl {

namespace {

// The sections of `unwritten`, as the user knows them: "dpi, macro of button 3".
std::string SectionNames(const model::SectionMarks& unwritten, const model::SectionMarks& named) {
    std::string names;
    auto add = [&names](const std::string& name) {
        if (!names.empty()) names += ", ";
        names += name;
    };
    if (unwritten.dpiDirty && named.dpiDirty) add("dpi");
    if (unwritten.lightDirty && named.lightDirty) add("lighting");
    if (unwritten.rateDirty && named.rateDirty) add("report rate");
    if (unwritten.buttonsDirty && named.buttonsDirty) add("buttons");
    for (std::size_t k = 0; k < unwritten.macroDirty.size(); ++k) {
        if (unwritten.macroDirty[k] && named.macroDirty[k])
            add("macro of button " + std::to_string(k + 1));
    }
    return names;
}

// The route the reports take as the apply starts (a route that goes during it is the one they
// were sent on); with none that carries reports, the one that is up and takes none of them.
const char* RouteName(const MouseSession& mouse) {
    if (const std::optional<device::Route> route = mouse.ReportRoute())
        return device::RouteName(*route);
    if (const std::optional<device::Route> route = device::FirstRouteUp(mouse.Links()))
        return device::RouteName(*route);
    return "no route";
}

}  // namespace

int ApplyProfileFile(const std::string& file, const std::string& driverFolder) {
    model::ProfileSettings profile;
    // What would take the mouse's left click away or write values it cannot hold goes no
    // further than an import of it would.
    if (!ReadAcceptableProfileFile(file, profile, "nothing was written to the mouse"))
        return kExitBadInput;
    return ApplyProfile(profile, driverFolder);
}

int ApplyProfile(const model::ProfileSettings& profile, const std::string& driverFolder) {
    return ApplySections(profile, model::SectionMarks::All(), driverFolder);
}

int ApplySections(const model::ProfileSettings& profile, const model::SectionMarks& sections,
                  const std::string& driverFolder) {
    MouseSession mouse(driverFolder);
    if (!mouse.Open()) return kExitFailed;

    const std::vector<device::SectionReport> reports =
        device::ApplySectionReports(profile, sections);
    // The sections that have reports of their own: the start report's marks name no section
    // the mouse lacks.
    model::SectionMarks named;
    for (const device::SectionReport& r : reports) {
        if (r.report[0] != device::kCmdStart) named |= r.section;
    }
    const char* routeName = RouteName(mouse);
    model::ProfileSettings current = profile;
    bool written = false;
    std::size_t sent = 0;
    model::SectionMarks unwritten;
    mouse.Run([&](device::ApplyWorker& worker, device::DeviceState& state) {
        {
            // Exactly `sections`: the device copy is the profile, and they wait as unwritten.
            std::lock_guard lock(state.mutex);
            state.current = &current;
            state.deviceCopy = profile;
            state.writeAll = false;
            state.unwritten = sections;
        }
        written = worker.Apply(&sent);
        std::lock_guard lock(state.mutex);
        unwritten = state.unwritten;
        state.current = nullptr;
    });
    if (!written) {
        std::string names = SectionNames(unwritten, named);
        if (names.empty()) names = "start";
        std::fprintf(stderr, "varokctl: the mouse did not take every report (%s): %s\n", routeName,
                     names.c_str());
        return kExitFailed;
    }
    // A report its route does not carry (the report rate over Bluetooth) was not written.
    std::fprintf(stderr, "varokctl: %zu reports written (%s)\n", sent, routeName);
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
