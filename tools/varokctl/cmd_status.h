// SPDX-License-Identifier: MIT
// varokctl status: which routes reach the mouse, its battery and the current profile.
#pragma once

namespace varokctl {

// What status says when a device of the mouse is attached but this user may not open it.
inline constexpr char kUdevRuleHint[] =
    "varokctl: the mouse is attached but this user may not open its device; install the udev "
    "rule once and plug the mouse in again:\n"
    "  sudo install -m 644 packaging/70-varok.rules /etc/udev/rules.d/\n"
    "  sudo udevadm control --reload-rules && sudo udevadm trigger\n"
    "(an installed varok puts the rule in place itself; see varokctl(1))\n";

// Asks the running program that owns the Data folder (os::GetDataFolder()) what it knows;
// without one, looks for the mouse's devices itself and reads the current profile from the
// store. One "name<TAB>value" line each: cable, 2.4 GHz, 4K, bluetooth ("up" or "down";
// without the program a receiver that is plugged in is "plugged", since only the program
// hears whether the mouse is linked to it; a cable or receiver that this user may not open is
// "no access"; a Bluetooth device of the mouse that BlueZ offers no route to is "unusable", and
// standard error says what is missing), battery ("N%" or "unknown"), profile ("N<TAB>name"
// or "none"); with `json`, one object of the same. Returns 0, or 1 when the output cannot be
// written or the program did not answer. When a device of the mouse is there but cannot be
// opened, says once on standard error how to install the udev rule (kUdevRuleHint). Blocks for up
// to 30 s while a program that owns the folder does not answer.
int PrintStatus(bool json);

}  // namespace varokctl
