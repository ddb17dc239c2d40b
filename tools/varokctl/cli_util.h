// Helpers shared by the varokctl commands.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "model/profile_settings.h"

namespace varokctl {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadInput = 2;

// Reads a .pro file, which must be exactly one profile record. On failure prints one line
// to standard error naming the file and the reason, and returns false.
bool ReadProfileFile(const std::string& path, model::ProfileSettings& out);

// One report per line: lowercase two-digit hex bytes separated by single spaces.
std::string HexLine(std::span<const std::uint8_t> bytes);

}  // namespace varokctl
