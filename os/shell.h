// SPDX-License-Identifier: MIT
// Starting the desktop's own programs: the mouse settings of the desktop in use, or any
// program by name. Programs are found on PATH and started without a shell, so no text that
// reaches them is ever read as a command line.
//
// Threads: any. Nothing here waits for the started program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os {

// Starts the program `argv[0]` (looked up on PATH) with `argv`, detached: it is not waited
// for and leaves no zombie. False when it could not be started.
bool StartDetached(const std::vector<std::string>& argv);

// The command line of the desktop's mouse settings: the first program of a fixed list of
// desktops' settings programs that `pathVariable` (a PATH value) holds as an executable file,
// with its arguments; empty when none is there.
std::vector<std::string> MouseSettingsCommand(std::string_view pathVariable);

// Opens the desktop's mouse settings found on the process's PATH; false when none was found
// or it could not be started.
bool OpenMouseSettings();

}  // namespace os
