// Helpers shared by the varokctl commands.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "model/profile_settings.h"
#include "platform/driver_library.h"

namespace varokctl {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadInput = 2;

// Reads a .pro file, which must be exactly one profile record. On failure prints one line
// to standard error naming the file and the reason, and returns false.
bool ReadProfileFile(const std::string& path, model::ProfileSettings& out);

// The cable route as the commands use it: the driver library loaded from `driverFolder`
// (ending in '/'; empty: the application folder) and the mouse's cable device opened.
// Closes the device when it goes.
class CableRoute {
  public:
    CableRoute() = default;
    ~CableRoute();
    CableRoute(const CableRoute&) = delete;
    CableRoute& operator=(const CableRoute&) = delete;

    // False, with one line on standard error, when the library or the mouse is missing.
    bool Open(const std::string& driverFolder);
    const platform::DriverEntryPoints& Driver() const { return library_.EntryPoints(); }

  private:
    platform::DriverLibrary library_;
    bool open_ = false;
};

// One report per line: lowercase two-digit hex bytes separated by single spaces.
std::string HexLine(std::span<const std::uint8_t> bytes);

}  // namespace varokctl
