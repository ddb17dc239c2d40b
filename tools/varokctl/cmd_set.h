// SPDX-License-Identifier: MIT
// varokctl set: one setting of the current profile, saved and written to the mouse.
#pragma once

#include <string>

#include "device/setting_change.h"

namespace varokctl {

// Reads the words of `varokctl set` (e.g. {"dpi", "2", "1600"}) as a change. False, with
// one line on standard error naming what is wrong, for an unknown setting, a missing or extra
// word, or a value out of the setting's range.
bool ParseSetting(int argc, char** argv, device::SettingChange& out);

// Makes `change` to the current profile of the Data folder (os::GetDataFolder()): through the
// running program when it owns the folder (it shows the change and writes it to the mouse on
// its own routes), otherwise in the store under the folder's lock, and then the sections it
// touches on whichever route reaches the mouse (see ApplySections), as an apply after an
// edit writes them. Prints "N<TAB>name" of the
// profile changed. Returns 0; 2, with nothing changed, when the change does not fit the
// current profile (a stage that is not enabled); 1 when the store is missing or cannot be
// read or saved (nothing changed), or when the change was saved but the mouse was not reached
// or did not take every report.
int SetSetting(const device::SettingChange& change, const std::string& driverFolder);

}  // namespace varokctl
