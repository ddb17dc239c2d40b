// SPDX-License-Identifier: MIT
// Test support: a tray manager on an X server, as a panel provides one: it owns the tray
// selection of screen 0, announces itself to the root window as a new manager does, and counts
// the icons that ask to be docked. Stop (or the destructor) destroys its window, which is how a
// panel that quits leaves. It embeds nothing: an icon that asked is an icon shown.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

class FakeTray {
  public:
    ~FakeTray() { Stop(); }

    bool Start(const std::string& display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection_) != 0) return false;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        selection_ = Atom("_NET_SYSTEM_TRAY_S0");
        opcode_ = Atom("_NET_SYSTEM_TRAY_OPCODE");
        window_ = xcb_generate_id(connection_);
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                          &mask);
        xcb_set_selection_owner(connection_, window_, selection_, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = root_;
        manager.type = Atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection_;
        manager.data.data32[2] = window_;
        xcb_send_event(connection_, 0, root_, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&manager));
        xcb_flush(connection_);
        return true;
    }

    void Stop() {
        if (connection_ == nullptr) return;
        if (window_ != 0) xcb_destroy_window(connection_, window_);
        xcb_flush(connection_);
        xcb_disconnect(connection_);
        connection_ = nullptr;
        window_ = 0;
    }

    // The windows that asked to be docked so far (reads what has arrived, never waits).
    const std::vector<std::uint32_t>& DockRequests() {
        if (connection_ == nullptr) return docked_;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* cm = reinterpret_cast<const xcb_client_message_event_t*>(event);
                // SYSTEM_TRAY_REQUEST_DOCK
                if (cm->type == opcode_ && cm->data.data32[1] == 0)
                    docked_.push_back(cm->data.data32[2]);
            }
            std::free(event);
        }
        return docked_;
    }

  private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
    xcb_atom_t selection_ = 0;
    xcb_atom_t opcode_ = 0;
    std::vector<std::uint32_t> docked_;
};

}  // namespace testing_support
