// SPDX-License-Identifier: MIT
// A settings file in the INI format, read and written with the meaning of the profile-string
// functions the settings code expects: section and key names match without regard to case,
// a missing file or key gives the caller's default, the file is created on the first write,
// and a write changes one value while every other section, key, comment and blank line stays
// as it was. Saves are all or nothing (os/atomic_file.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os {

class IniFile {
  public:
    // Reads `path`; a missing or unreadable file (a folder of that name included) gives an
    // empty one. Never fails nor throws; false when a file was there that could not be read,
    // so that a writer does not replace what it never saw.
    bool Load(const std::string& path);
    // Writes the whole file. False when nothing was changed on disk (also when a folder or
    // another thing that is no file stands at `path`).
    bool Save(const std::string& path) const;

    // The value of the first `key` in the first `section`, trimmed of blanks and of one pair
    // of enclosing quotes; `fallback` when there is none.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view fallback) const;
    // The value read as an integer: optional sign, then decimal digits (or 0x and hex
    // digits) up to the first other character; 0 when the value does not start with a
    // number; `fallback` when the key is absent. Out-of-range numbers are clamped.
    int GetInt(std::string_view section, std::string_view key, int fallback) const;
    // Replaces the value of the key, or adds the key at the end of its section, or adds the
    // section at the end of the file.
    void SetString(std::string_view section, std::string_view key, std::string_view value);

    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    struct Found {
        std::ptrdiff_t sectionLine = -1;  // the section's header line
        std::ptrdiff_t lastLine = -1;     // its last non-blank line
        std::ptrdiff_t keyLine = -1;
    };
    Found Find(std::string_view section, std::string_view key) const;

    std::vector<std::string> lines_;  // without line ends
    std::string eol_ = "\n";          // the line end the file already uses
};

// One read or one write of `path`, as the settings code does it. A write leaves a file that
// is there but cannot be read as it is, and is false.
int ReadIniInt(const std::string& path, std::string_view section, std::string_view key,
               int fallback);
bool WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value);
// Writes `value` as a decimal number ("%d").
bool WriteIniInt(const std::string& path, std::string_view section, std::string_view key,
                 int value);

}  // namespace os
