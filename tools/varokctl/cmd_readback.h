// varokctl readback: the settings the mouse holds, read over the cable.
#pragma once

#include <string>

namespace varokctl {

// Reads the settings back with the read-back sequence over the cable route (driver library
// from `driverFolder`, ending in '/'; empty: the application folder) and prints them. When
// `file` is not empty, also writes a profile file holding the values read, every other field
// as a factory reset leaves it and the file's stem as its name. Returns 0; 1, with nothing
// printed or written but the blocks that went unanswered, when the driver library or the
// mouse is missing or the mouse left a block (report rate, DPI, lighting) unanswered; 2 when
// the file cannot be written.
int ReadBackToFile(const std::string& file, const std::string& driverFolder);

}  // namespace varokctl
