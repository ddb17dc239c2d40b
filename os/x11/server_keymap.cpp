// SPDX-License-Identifier: MIT
#include "os/x11/server_keymap.h"

#include <xkbcommon/xkbcommon-x11.h>

#include <cstdint>

#include "os/x11/keymap_events.h"

namespace os::x11 {

namespace {

// The event code without the bit that marks an event sent by another client.
constexpr std::uint8_t kEventCodeMask = 0x7F;

}  // namespace

int WatchKeymap(xcb_connection_t* connection) {
    std::uint16_t major = 0, minor = 0;
    std::uint8_t eventBase = 0, errorBase = 0;
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &eventBase, &errorBase) ||
        !varok_select_keymap_events(connection)) {
        return -1;
    }
    return eventBase;
}

bool IsKeymapEvent(const xcb_generic_event_t& event, int xkbEvent) {
    // XKB sends all its events under one code; which of them it is matters not here, as only
    // the selected ones come.
    return xkbEvent >= 0 && (event.response_type & kEventCodeMask) == xkbEvent;
}

}  // namespace os::x11

// ServerLayout is defined beside the builder of the layout tables, in keyboard_layout.cpp.
