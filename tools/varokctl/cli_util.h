// SPDX-License-Identifier: MIT
// Helpers shared by the varokctl commands.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "model/profile_settings.h"

namespace varokctl {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadInput = 2;

// Reads a .pro file, which must be exactly one profile record. On failure prints one line
// to standard error naming the file and the reason, and returns false.
bool ReadProfileFile(const std::string& path, model::ProfileSettings& out);

// ReadProfileFile, and then the rules an edit must pass: a file that breaks one is refused
// with a line naming the file, `nothingDone` ("nothing was imported") and the rule.
bool ReadAcceptableProfileFile(const std::string& path, model::ProfileSettings& out,
                               const char* nothingDone);

// A whole decimal number, nothing else (no sign, no spaces); false when `text` is not one or
// does not fit.
bool ParseIndex(const char* text, std::size_t& out);

// `text` (UTF-8) as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// One report per line: lowercase two-digit hex bytes separated by single spaces.
std::string HexLine(std::span<const std::uint8_t> bytes);

}  // namespace varokctl
