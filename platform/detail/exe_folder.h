// The folder of the running program file, ending in '/'; empty when /proc/self/exe cannot be
// read. Kept here until the os folder helpers are part of the os library.
#pragma once

#include <string>

#include <limits.h>
#include <unistd.h>

namespace platform::detail {

inline std::string ExeFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace platform::detail
