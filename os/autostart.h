// SPDX-License-Identifier: MIT
// Starting the program with the desktop session: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<name>.desktop) whose Exec line carries a command ("data"):
// the program path followed by its arguments. The entry stands for the value of that name
// in a Run list; "opening the list with full access" is the folder existing, or being made,
// and being writable.
//
// Threads: UI thread only (nothing here locks); every call touches the file system.
#pragma once

#include <string>
#include <string_view>

namespace os {

class Autostart {
  public:
    // `folder`: where entries live, with or without a trailing '/'.
    explicit Autostart(std::string folder = DefaultFolder());

    // $XDG_CONFIG_HOME/autostart/, default ~/.config/autostart/.
    static std::string DefaultFolder();

    // The folder exists (or was made now) and entries can be written in it.
    bool Open() const;
    // The command of entry `name`; false when there is no such entry (or no Exec line).
    // `tryExec`, where given, tells whether the entry names a TryExec (earlier versions wrote
    // none).
    bool Read(std::string_view name, std::string& data, bool* tryExec = nullptr) const;
    // Creates or replaces the entry, all or nothing; its command is `programPath` (quoted as
    // entries require) followed by `arguments`, and it names `programPath` as its TryExec.
    bool Write(std::string_view name, std::string_view programPath, std::string_view arguments);
    // Removes the entry; true when none is left.
    bool Remove(std::string_view name);

    std::string EntryPath(std::string_view name) const;

    // The Exec value that runs `programPath` with `arguments` (already split by blanks),
    // quoted and escaped for a desktop entry.
    static std::string ExecValue(std::string_view programPath, std::string_view arguments);
    // The command an Exec value stands for, its words joined by single blanks.
    static std::string CommandFromExec(std::string_view exec);

  private:
    std::string folder_;  // ends in '/'
};

}  // namespace os
