// SPDX-License-Identifier: MIT
// The name a thread shows in /proc (its comm), by which its wake-ups can be told apart from
// those of the other threads of the process.
#pragma once

#include <string>

namespace os {

// Names the calling thread; the system keeps the first 15 bytes.
void NameCurrentThread(const std::string& name);

}  // namespace os
