// SPDX-License-Identifier: MIT
// The X server's keyboard as XKB gives it, for those that hold a connection to the server of
// their own: the program's layout follower and the hook library's capture.
//
// Threads: whichever thread owns the connection.
#pragma once

#include <xcb/xcb.h>

#include <memory>

#include "os/keyboard_layout.h"

namespace os::x11 {

// Sets XKB up on `connection` and asks the server to announce on it every change that can move
// a key's meaning: a new keymap, a switch of the layout group, another keyboard behind the
// core one. Returns the XKB event code under which they come (see IsKeymapEvent), or -1 when
// the server has no XKB or refused the selection.
int WatchKeymap(xcb_connection_t* connection);

// Whether `event` is one of the announcements WatchKeymap asked for (`xkbEvent` as it
// returned, not -1).
bool IsKeymapEvent(const xcb_generic_event_t& event, int xkbEvent);

// The layout of the server's core keyboard in its current group, read now on `connection`,
// on which XKB is set up; named "x11". nullptr when the server gives no keymap.
std::shared_ptr<const KeyboardLayout> ServerLayout(xcb_connection_t* connection);

}  // namespace os::x11
