// SPDX-License-Identifier: MIT
// The product string. It names the single-instance lock and socket, the main window's class
// and the autostart entry at once, so all of them use this one constant.
#pragma once

namespace os {

inline constexpr char kProductString[] = "Varok Pro Gaming mouse";
// The desktop entry's id (packaging/org.varok.Varok.desktop): the name docks and task switchers
// match the program's windows by.
inline constexpr char kDesktopEntryId[] = "org.varok.Varok";

}  // namespace os
