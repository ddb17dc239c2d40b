// SPDX-License-Identifier: MIT
// Asks the X server to announce keymap and layout-group changes of the core keyboard on a
// connection, as XKB events. In C because <xcb/xkb.h> does not compile as C++.
//
// Threads: whichever thread owns the connection.
#pragma once

#include <xcb/xcb.h>

#ifdef __cplusplus
extern "C" {
#endif

// The connection must have enabled XKB first (xkb_x11_setup_xkb_extension). Selects a new
// keyboard, a changed keymap and a switch of the group; not modifier changes, which would
// announce every Shift. Returns 1 when the server took the selection, 0 otherwise.
int varok_select_keymap_events(xcb_connection_t* connection);

#ifdef __cplusplus
}
#endif
