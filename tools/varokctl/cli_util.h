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

// `text` (UTF-8, a name from a store or a file) for a line of plain output: control characters
// (C0, DEL and C1) as \xHH or \u00HH and the backslash doubled, so that a name never starts a
// terminal's escape sequence or turns one line into two.
std::string PlainText(std::string_view text);

// Writes `bytes` as the whole content of `path`, a new file or an existing regular one; "-" is
// standard output. Anything else at `path` (a symbolic link, a device, a folder, a FIFO) is
// left as it is. False, with one line on standard error, when not all of it was written.
bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes);
// Whether WriteOutputFile would refuse `path` (then with its line on standard error), for a
// command that asks before it does anything else.
bool OutputRefused(const std::string& path);

// One report per line: lowercase two-digit hex bytes separated by single spaces.
std::string HexLine(std::span<const std::uint8_t> bytes);

}  // namespace varokctl
