// SPDX-License-Identifier: MIT
// varokctl select: which profile of the store is current, and the mouse set to it.
#pragma once

#include <cstddef>
#include <string>

namespace varokctl {

// Makes profile `index` of the Data folder's store (os::GetDataFolder()) current. When the
// running program owns that folder it does the selection, shows it and writes the profile
// to the mouse on its own routes; the command returns once it has selected. Otherwise the
// command saves the new current index under the folder's lock and then writes every section
// of the profile on whichever route reaches the mouse (see ApplySections), as an apply does. Prints
// "N<TAB>name" once selected. Returns 0; 2, with nothing changed, when there is no profile `index`;
// 1 when the store is missing or cannot be read or saved (nothing changed), or when the selection
// was saved but the mouse was not reached or did not take every report (the message says which).
// Blocks for up to 10 s while another process holds the folder.
int SelectProfile(std::size_t index, const std::string& driverFolder);

}  // namespace varokctl
