// SPDX-License-Identifier: MIT
#include "tools/varokctl/cli_util.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

#include "os/atomic_file.h"

namespace varokctl {

// Moves data between varokctl's commands and the outside: profile files and index arguments in,
// text and bytes out. A profile passes two gates, its exact size and then, for callers that ask,
// the model's own rules. The text helpers return new strings and print nothing, while the file
// helpers put their own line on standard error before reporting failure, so a caller need not add
// another.
bool ReadProfileFile(const std::string& path, model::ProfileSettings& out) {
    // One byte more than a record tells a longer file from an exact one.
    std::vector<std::uint8_t> bytes;
    switch (os::ReadFileHead(path, model::kProfileSize + 1, bytes)) {
        case os::ReadResult::kRead:
            break;
        case os::ReadResult::kMissing:
            std::fprintf(stderr, "varokctl: cannot read %s: %s\n", path.c_str(),
                         std::strerror(ENOENT));
            return false;
        case os::ReadResult::kUnreadable:
            // errno is still the one left by the read, so no call that may change it can go
            // between the two.
            std::fprintf(stderr, "varokctl: cannot read %s: %s\n", path.c_str(),
                         errno == EINVAL ? "not a regular file" : std::strerror(errno));
            return false;
    }
    const std::size_t got = bytes.size();
    // The read stops at one byte past a record, so `got` can tell that a file is longer but not by
    // how much.
    if (got != model::kProfileSize) {
        std::fprintf(stderr, "varokctl: %s is not a profile file (%s than %zu bytes)\n",
                     path.c_str(), got < model::kProfileSize ? "shorter" : "longer",
                     model::kProfileSize);
        return false;
    }
    out = model::ProfileSettings::FromBytes(std::span(bytes).first(model::kProfileSize));
    return true;
}

// `out` is filled before the rules are checked, so after a refusal it holds the refused profile;
// use it only when this returns true.
bool ReadAcceptableProfileFile(const std::string& path, model::ProfileSettings& out,
                               const char* nothingDone) {
    if (!ReadProfileFile(path, out)) return false;
    const std::string problem = out.Problem();
    if (problem.empty()) return true;
    std::fprintf(stderr, "varokctl: %s is refused, %s: %s\n", path.c_str(), nothingDone,
                 problem.c_str());
    return false;
}

bool ParseIndex(const char* text, std::size_t& out) {
    if (!text || !*text || text[0] == '-' || text[0] == '+') return false;
    const char* end = text + std::strlen(text);
    std::size_t v = 0;
    const auto [at, ec] = std::from_chars(text, end, v);
    // "12x" stops at the x, so `at` falls short of `end`; a number too large for size_t sets `ec`.
    // Either way `out` keeps its old value.
    if (ec != std::errc() || at != end) return false;
    out = v;
    return true;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::string PlainText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        char escaped[8];
        if (u < 0x20 || u == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        } else if (u == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // U+0080-U+009F: a terminal in UTF-8 takes U+009B as the start of a sequence too.
            std::snprintf(escaped, sizeof escaped, "\\u%04x",
                          static_cast<unsigned char>(text[++i]));
            out += escaped;
        } else {
            // Doubling keeps a name that literally contains \x1b distinct from an escaped ESC
            // byte.
            if (text[i] == '\\') out.push_back('\\');
            out.push_back(text[i]);
        }
    }
    return out;
}

bool OutputRefused(const std::string& path) {
    if (path == "-") return false;
    // The file is replaced by a rename, which would put a regular file in place of a device
    // node or of a link as well: only a regular file (not a link to one) is written over.
    struct stat st {};
    // lstat looks at a link itself, not its target. A path it cannot examine, such as a new file,
    // is not refused here; the save then succeeds or fails.
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
    std::fprintf(stderr, "varokctl: %s is not a regular file; nothing written\n", path.c_str());
    return true;
}

bool WriteOutputFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (path == "-") {
        // fwrite may only fill the buffer, so a full disk can show up first at the flush.
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
            std::fflush(stdout) == 0)
            return true;
        std::fprintf(stderr, "varokctl: cannot write to standard output\n");
        return false;
    }
    if (OutputRefused(path)) return false;
    if (!os::SaveFileAtomically(path, bytes)) {
        std::fprintf(stderr, "varokctl: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

std::string HexLine(std::span<const std::uint8_t> bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string line;
    line.reserve(bytes.size() * 3);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Bytes 0A FF give "0a ff"; no bytes give an empty line.
        if (i) line.push_back(' ');
        line.push_back(kDigits[bytes[i] >> 4]);
        line.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return line;
}

}  // namespace varokctl
