// SPDX-License-Identifier: MIT
// varokctl readback: the settings the mouse holds, read on whichever route reaches it.
#pragma once

#include <string>

namespace varokctl {

// Reads the settings back with the read-back sequence of the device hub's worker, on the route
// the report channel chooses (the cable, the 2.4 GHz receiver or the 4K receiver; MouseSession
// opens them, the driver library from `driverFolder`, ending in '/'; empty: the application
// folder), and prints them. When `file` is not empty, also writes a profile file holding the
// values read, every other field as a factory reset leaves it and the file's stem as its name.
// Returns 0; 1, with nothing printed or written but the blocks that went unanswered, when no
// route reaches the mouse or the mouse left a block (report rate, DPI, lighting) unanswered
// (over Bluetooth the answer comes as a notification, which the command does not wait for);
// 2 when the file cannot be written.
int ReadBackToFile(const std::string& file, const std::string& driverFolder);

}  // namespace varokctl
