// SPDX-License-Identifier: MIT
#include "os/autostart.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "os/atomic_file.h"
#include "os/ini_file.h"

namespace os {

namespace {

// Builds, reads and deletes desktop entry files in one folder, one file per name. Write turns a
// program path and its arguments into an Exec value through ExecValue; Read takes that value back
// to a plain command through CommandFromExec, which undoes the two layers of escaping in reverse
// order. No state is kept but the folder path, so each call sees the files as they are on disk.
// Write does not create the folder: Open has to have succeeded first where it may not exist.
constexpr std::string_view kEntrySection = "Desktop Entry";

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path.push_back('/');
    return path;
}

// The desktop-entry escapes of a string value.
std::string EscapeValue(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// Reverses EscapeValue and also accepts \s for a blank. An unknown escape loses its backslash, so
// \; gives ; while a lone backslash at the very end is kept.
std::string UnescapeValue(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        switch (s[++i]) {
            case 's':
                out.push_back(' ');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'r':
                out.push_back('\r');
                break;
            default:
                out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

Autostart::Autostart(std::string folder) : folder_(WithSlash(std::move(folder))) {}

std::string Autostart::DefaultFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as it would make the folder depend on the working
    // directory.
    if (config && config[0] == '/') return WithSlash(config) + "autostart/";
    const char* home = std::getenv("HOME");
    return WithSlash(home && home[0] ? home : "/tmp") + ".config/autostart/";
}

bool Autostart::Open() const {
    // Creating or renaming a file in a folder takes search permission as well as write permission,
    // hence both flags.
    return EnsureDirectory(folder_) && ::access(folder_.c_str(), W_OK | X_OK) == 0;
}

std::string Autostart::EntryPath(std::string_view name) const {
    return folder_ + std::string(name) + ".desktop";
}

std::string Autostart::ExecValue(std::string_view programPath, std::string_view arguments) {
    // Inside double quotes the characters " ` $ \ take a backslash; '%' starts a field code
    // everywhere and is doubled.
    std::string quoted = "\"";
    for (const char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        if (c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    std::string args;
    for (const char c : arguments) {
        if (c == '%') args.push_back('%');
        args.push_back(c);
    }
    // Quoting comes first, then the string escapes, which double the backslashes that quoting
    // added. Path /opt/a$b%c with argument --x becomes "/opt/a\\$b%%c" --x in the file.
    return EscapeValue(args.empty() ? quoted : quoted + " " + args);
}

// The quotes are dropped and not put back, so "/opt/my app/x" --tray comes out as /opt/my app/x
// --tray, where the blank in the path looks like any other.
std::string Autostart::CommandFromExec(std::string_view exec) {
    const std::string s = UnescapeValue(exec);
    std::string command;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    auto endWord = [&] {
        // Tests the flag, not the text, because a quoted empty string is a word too.
        if (!inWord) return;
        if (!command.empty()) command.push_back(' ');
        command += word;
        word.clear();
        inWord = false;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < s.size()) {
                word.push_back(s[++i]);
            } else if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
                word.push_back(s[++i]);
            } else {
                word.push_back(c);
            }
        } else if (c == ' ' || c == '\t') {
            endWord();
        } else if (c == '"') {
            // A quote may open in the middle of a word; what follows joins the same word until a
            // blank outside quotes.
            quoted = inWord = true;
        } else if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
            word.push_back(s[++i]);
            inWord = true;
        } else {
            // Outside quotes a backslash is an ordinary character, and so is a % that no second %
            // follows.
            word.push_back(c);
            inWord = true;
        }
    }
    endWord();
    return command;
}

bool Autostart::Read(std::string_view name, std::string& data, bool* tryExec) const {
    IniFile entry;
    entry.Load(EntryPath(name));
    // A default that no real command equals tells an absent key from one that is present but
    // empty.
    const std::string missing = "\x01";
    const std::string exec = entry.GetString(kEntrySection, "Exec", missing);
    if (exec == missing) return false;
    data = CommandFromExec(exec);
    if (tryExec) *tryExec = entry.GetString(kEntrySection, "TryExec", missing) != missing;
    return true;
}

bool Autostart::Write(std::string_view name, std::string_view programPath,
                      std::string_view arguments) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + EscapeValue(name) + "\n";
    text += "Exec=" + ExecValue(programPath, arguments) + "\n";
    // The session skips an entry whose program is gone, so that an uninstall leaves no entry
    // that fails at every login.
    text += "TryExec=" + EscapeValue(programPath) + "\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    return SaveFileAtomically(EntryPath(name), text);
}

bool Autostart::Remove(std::string_view name) {
    // errno is looked at only after unlink has failed; an entry or folder that was never there
    // counts as removed.
    return ::unlink(EntryPath(name).c_str()) == 0 || errno == ENOENT;
}

}  // namespace os
