#include "tools/varokctl/cmd_apply.h"

#include <cstdio>

#include "device/ble_write.h"
#include "device/link_flags.h"
#include "device/report_channel.h"
#include "device/settings_reports.h"
#include "os/clock.h"
#include "platform/driver_library.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/commands.h"

namespace varokctl {

namespace {

constexpr std::int32_t kCableVendorId = 0x1D57;
constexpr std::int32_t kCableProductId = 0x2267;

}  // namespace

int ApplyProfileFile(const std::string& file, const std::string& driverFolder) {
    model::ProfileSettings profile;
    if (!ReadProfileFile(file, profile)) return kExitBadInput;

    platform::DriverLibrary library;
    const bool loaded = driverFolder.empty() ? library.Load() : library.LoadFrom(driverFolder);
    const platform::DriverEntryPoints& driver = library.EntryPoints();
    if (!loaded || driver.Set_VIDPID == nullptr || driver.Open_FeatureDevice == nullptr ||
        driver.SetFeature == nullptr) {
        std::fprintf(stderr, "varokctl: the driver library %s is missing from %s\n",
                     platform::kDriverLibraryFile,
                     driverFolder.empty() ? "the application folder" : driverFolder.c_str());
        return kExitFailed;
    }
    driver.Set_VIDPID(kCableVendorId, kCableProductId);
    if (driver.Open_FeatureDevice() == 0) {
        std::fprintf(stderr,
                     "varokctl: no mouse attached by cable (or its device cannot be opened: "
                     "see the udev rule)\n");
        return kExitFailed;
    }

    device::LinkFlags links;
    links.wiredLink = device::kWiredAttached;
    device::BleWrite noBluetooth;
    device::ReportChannel channel(links, driver, os::ProcessClock(), noBluetooth);
    const std::vector<device::Report> reports =
        device::ApplyReports(profile, model::SectionMarks::All());
    std::size_t failed = 0;
    for (const device::Report& r : reports) {
        if (!channel.SendReport(r)) ++failed;
    }
    if (driver.Close_FeatureDevice != nullptr) driver.Close_FeatureDevice();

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
