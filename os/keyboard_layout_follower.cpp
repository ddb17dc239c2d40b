// SPDX-License-Identifier: MIT
#include "os/keyboard_layout_follower.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "os/keyboard_layout.h"
#include "os/trace.h"
#include "os/x11/server_keymap.h"

namespace os {

struct KeyboardLayoutFollower::Impl {
    xcb_connection_t* connection = nullptr;
    int xkbEvent = -1;
    int wakeFd = -1;
    std::atomic<bool> following{false};
    std::thread thread;

    void Run() {
        const int descriptor = xcb_get_file_descriptor(connection);
        for (;;) {
            // One reading for all that came together: setxkbmap announces a new keyboard and
            // a new map at once.
            bool changed = false;
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                changed = changed || x11::IsKeymapEvent(*event, xkbEvent);
                std::free(event);
            }
            if (changed) {
                if (auto layout = x11::ServerLayout(connection)) KeyboardLayout::SetCurrent(layout);
            }
            if (xcb_connection_has_error(connection)) {
                Trace("KeyboardLayout: the X connection ended, the layout is no longer followed\n");
                break;
            }
            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {descriptor, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (fds[0].revents & POLLIN) break;
        }
        following = false;
    }

    void Close() {
        if (wakeFd >= 0) close(wakeFd);
        wakeFd = -1;
        if (connection != nullptr) xcb_disconnect(connection);
        connection = nullptr;
    }
};

KeyboardLayoutFollower::KeyboardLayoutFollower() : impl_(std::make_unique<Impl>()) {}

KeyboardLayoutFollower::~KeyboardLayoutFollower() {
    Stop();
}

bool KeyboardLayoutFollower::Start() {
    Stop();
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return false;
    Impl& d = *impl_;
    d.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(d.connection)) {
        d.Close();
        return false;
    }
    d.xkbEvent = x11::WatchKeymap(d.connection);
    d.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Read after the selection, so that no change falls between the reading and the watch.
    auto layout = d.xkbEvent >= 0 && d.wakeFd >= 0 ? x11::ServerLayout(d.connection) : nullptr;
    if (layout == nullptr) {
        Trace("KeyboardLayout: the X server offers no XKB keymap to follow\n");
        d.Close();
        return false;
    }
    KeyboardLayout::SetCurrent(std::move(layout));
    d.following = true;
    d.thread = std::thread([&d] { d.Run(); });
    return true;
}

void KeyboardLayoutFollower::Stop() {
    Impl& d = *impl_;
    if (d.thread.joinable()) {
        const std::uint64_t one = 1;
        if (write(d.wakeFd, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
            Trace("KeyboardLayout: the follower's stop signal failed\n");
        }
        d.thread.join();
    }
    d.following = false;
    d.Close();
}

bool KeyboardLayoutFollower::IsFollowing() const {
    return impl_->following;
}

}  // namespace os
