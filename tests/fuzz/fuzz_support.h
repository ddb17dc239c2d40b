// SPDX-License-Identifier: MIT
// What the fuzz targets share: the entry point libFuzzer calls, a folder of the process's own
// for the parsers that read files, and the consumers every parsed profile is handed to, so
// that a hostile value is followed to where it is used and not only to where it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/profile_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace fuzz {

// A folder made for this process and removed at its exit, with a trailing '/'.
const std::string& Folder();

// Writes the input as `name` inside Folder() (sub-folders made as needed); its path.
std::string WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size);

// Everything the program does with a profile it read: every report an apply would send, the
// comparison with the factory record, and the DPI of each stage as the page shows it.
void UseProfile(const model::ProfileSettings& profile);

}  // namespace fuzz
