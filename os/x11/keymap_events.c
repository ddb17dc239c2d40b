// SPDX-License-Identifier: MIT
#include "os/x11/keymap_events.h"

#include <stdlib.h>
#include <xcb/xkb.h>

// Sends one checked request that selects the three kinds of XKB event for the core keyboard, then
// waits for the server's answer, so that a refusal comes back as the return value.
int varok_select_keymap_events(xcb_connection_t* connection) {
    enum {
        kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                  XCB_XKB_EVENT_TYPE_STATE_NOTIFY,
        kNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES | XCB_XKB_NKN_DETAIL_DEVICE_ID,
        kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                    XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                    XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                    XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP,
        kGroup = XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_BASE |
                 XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK,
    };
    xcb_xkb_select_events_details_t details = {0};
    // An affect mask names the bits to change and its partner gives their new values. With both
    // equal the named bits are switched on, and the others, such as the modifier state, stay as
    // they were.
    details.affectNewKeyboard = kNewKeyboard;
    details.newKeyboardDetails = kNewKeyboard;
    details.affectState = kGroup;
    details.stateDetails = kGroup;
    const xcb_void_cookie_t cookie = xcb_xkb_select_events_aux_checked(
        connection, XCB_XKB_ID_USE_CORE_KBD, kEvents, 0, 0, kMapParts, kMapParts, &details);
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    if (error == NULL) return 1;
    free(error);
    return 0;
}
