// Helpers shared by the varokctl commands.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "device/ble_write.h"
#include "device/link_flags.h"
#include "device/report_channel.h"
#include "model/profile_settings.h"
#include "os/clock.h"
#include "platform/driver_library.h"

namespace varokctl {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadInput = 2;

// Reads a .pro file, which must be exactly one profile record. On failure prints one line
// to standard error naming the file and the reason, and returns false.
bool ReadProfileFile(const std::string& path, model::ProfileSettings& out);

// The cable route as the commands use it: the driver library loaded from `driverFolder`
// (ending in '/'; empty: the application folder), the mouse's cable device opened, and a
// report channel on the process clock whose only route is that cable (Bluetooth writes
// fail). Closes the device when it goes.
class CableRoute {
  public:
    CableRoute() = default;
    ~CableRoute();
    CableRoute(const CableRoute&) = delete;
    CableRoute& operator=(const CableRoute&) = delete;

    // False, with one line on standard error, when the library or the mouse is missing.
    bool Open(const std::string& driverFolder);
    const platform::DriverEntryPoints& Driver() const { return library_.EntryPoints(); }

    // Valid for the life of this object; they reach the mouse only after Open succeeded.
    device::ReportChannel& Channel() { return channel_; }
    device::LinkFlags& Links() { return links_; }
    device::BleWrite& NoBluetooth() { return noBluetooth_; }

  private:
    platform::DriverLibrary library_;
    bool open_ = false;
    device::LinkFlags links_;
    device::BleWrite noBluetooth_;
    device::ReportChannel channel_{links_, library_.EntryPoints(), os::ProcessClock(),
                                   noBluetooth_};
};

// A whole decimal number, nothing else (no sign, no spaces); false when `text` is not one or
// does not fit.
bool ParseIndex(const char* text, std::size_t& out);

// `text` (UTF-8) as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// One report per line: lowercase two-digit hex bytes separated by single spaces.
std::string HexLine(std::span<const std::uint8_t> bytes);

}  // namespace varokctl
