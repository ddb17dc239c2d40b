// SPDX-License-Identifier: MIT
#include "os/ini_file.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <vector>

#include "os/atomic_file.h"

namespace os {

namespace {

// Keeps an INI file as its raw lines and edits single lines in place, which is how untouched text
// survives a save. Load splits the file into lines_ and picks eol_, Find scans the lines afresh
// for each lookup and returns indexes, the getters and SetString work on those indexes, and Save
// joins the lines again. The free functions at the end do a whole load, and for writes a save, on
// each call.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char may hold for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The name of a "[name]" line, or false when the line is no section header.
bool SectionName(std::string_view line, std::string_view& name) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[') return false;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return false;
    // Text after the first ']' is ignored, so "[ Main ] ; note" gives "Main".
    name = Trim(line.substr(1, close - 1));
    return true;
}

bool IsComment(std::string_view line) {
    line = Trim(line);
    return !line.empty() && (line.front() == ';' || line.front() == '#');
}

// Splits "key = value"; false for lines without '='.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    // Tested before the '=' search, so that a commented-out "; size=5" is not taken for a key.
    if (IsComment(line)) return false;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;
}

// Reads as far as the digits go: "12px" gives 12, "-0x1F" gives -31, and "abc" or an empty value
// gives 0.
int ParseInt(std::string_view s) {
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int base = 10;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    long long v = 0;
    for (; i < s.size(); ++i) {
        const int c = std::tolower(static_cast<unsigned char>(s[i]));
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            break;
        }
        v = v * base + digit;
        // Capping on each digit keeps v from overflowing however long the number is. The cap is
        // one above INT_MAX so that, once negated, it can still reach INT_MIN; the checks after
        // the loop bring a positive value back to INT_MAX.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

bool IniFile::Load(const std::string& path) {
    lines_.clear();
    eol_ = "\n";
    std::vector<std::uint8_t> bytes;
    const ReadResult read = ReadWholeFile(path, bytes);
    // A missing file counts as success with no lines, which lets a first write create it. Any
    // other failure also leaves the object empty but returns false.
    if (read != ReadResult::kRead) return read == ReadResult::kMissing;
    const std::string text(bytes.begin(), bytes.end());
    // One CRLF anywhere selects CRLF for the whole file, so Save writes a file with mixed line
    // ends in a single style.
    if (text.find("\r\n") != std::string::npos) eol_ = "\r\n";
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

bool IniFile::Save(const std::string& path) const {
    std::string text;
    // The last line gets a line end as well, even if the loaded file had none there.
    for (const auto& line : lines_) text += line + eol_;
    return SaveFileAtomically(path, text);
}

// An index of -1 means not found. The scan goes on after the key is found, because lastLine must
// reach the end of the section.
IniFile::Found IniFile::Find(std::string_view section, std::string_view key) const {
    Found f;
    bool inSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view name;
        if (SectionName(lines_[i], name)) {
            // Any header ends the scan once the section was entered, including a second header of
            // the same name.
            if (inSection) break;  // only the first section of that name counts
            inSection = SameName(name, section);
            if (inSection) f.sectionLine = f.lastLine = static_cast<std::ptrdiff_t>(i);
            continue;
        }
        if (!inSection) continue;
        // Blank lines don't move lastLine, so a new key goes above the gap before the next
        // section. With "[a]", "x=1", "", "[b]", lastLine is 1 and the key is inserted at index 2.
        if (!Trim(lines_[i]).empty()) f.lastLine = static_cast<std::ptrdiff_t>(i);
        std::string_view k, v;
        if (f.keyLine < 0 && KeyValue(lines_[i], k, v) && SameName(k, key)) {
            f.keyLine = static_cast<std::ptrdiff_t>(i);
        }
    }
    return f;
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
    const Found f = Find(section, key);
    if (f.keyLine < 0) return std::string(fallback);
    std::string_view k, v;
    KeyValue(lines_[static_cast<std::size_t>(f.keyLine)], k, v);
    // The size check keeps a lone quote character from counting as both ends of a pair. Blanks
    // inside the quotes are kept.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    return std::string(v);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int fallback) const {
    const Found f = Find(section, key);
    if (f.keyLine < 0) return fallback;
    // Going through GetString strips quotes first, so "5" in quotes reads as 5. A key that is
    // present with an empty value gives 0, not the fallback.
    return ParseInt(GetString(section, key, ""));
}

void IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
    const Found f = Find(section, key);
    if (f.keyLine >= 0) {
        std::string& line = lines_[static_cast<std::size_t>(f.keyLine)];
        // Keep the key as the file spells it, with its leading blanks.
        const std::string keyPart = line.substr(0, line.find('='));
        // Blanks around '=' are dropped while the indentation is put back below: setting 7 on "
        // Size = 5" gives "  Size=7".
        line = std::string(Trim(keyPart)) + "=" + std::string(value);
        const auto lead = keyPart.find_first_not_of(" \t");
        if (lead != std::string::npos && lead > 0) line.insert(0, keyPart.substr(0, lead));
        return;
    }
    std::string entry = std::string(key) + "=" + std::string(value);
    if (f.sectionLine >= 0) {
        // For a section without entries lastLine is the header itself, so the key lands directly
        // under it.
        lines_.insert(lines_.begin() + f.lastLine + 1, std::move(entry));
        return;
    }
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::move(entry));
}

int ReadIniInt(const std::string& path, std::string_view section, std::string_view key,
               int fallback) {
    IniFile ini;
    // The result can be ignored here: after a failed load there are no lines, and GetInt returns
    // the fallback.
    ini.Load(path);
    return ini.GetInt(section, key, fallback);
}

bool WriteIniString(const std::string& path, std::string_view section, std::string_view key,
                    std::string_view value) {
    IniFile ini;
    // Stopping here keeps Save from replacing an unreadable file with one that holds just this
    // key.
    if (!ini.Load(path)) return false;
    ini.SetString(section, key, value);
    return ini.Save(path);
}

bool WriteIniInt(const std::string& path, std::string_view section, std::string_view key,
                 int value) {
    return WriteIniString(path, section, key, std::to_string(value));
}

}  // namespace os
