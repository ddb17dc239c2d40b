// SPDX-License-Identifier: MIT
// Watches every key and mouse button of the X display named by $DISPLAY through XInput2 raw
// events and posts each one as HookEvent (platform::kMsgHookEvent) to a window. Keys are
// reported as Windows virtual keys of the server's current keyboard layout, pressed with
// lParam 0 and released with lParam 1; mouse buttons as the Windows mouse messages (side
// buttons with their number, 1 for X button 8 and 2 for X button 9).
//
// This is a key logger while it runs: it posts what it sees to the window and nowhere else,
// and nothing it captured is ever traced.
//
// Threads: Start and Stop on one thread (the program's UI thread). In between, a thread of its
// own blocks on the X connection and a wake-up descriptor; it reads the switches on every
// event and only posts messages.
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "os/keyboard_layout.h"
#include "os/message.h"

namespace drivers {

// What the entry points decide and the capture thread obeys, event by event.
struct HookSwitches {
    // The window that receives HookEvent; 0 posts nothing.
    std::atomic<os::WindowHandle> window{0};
    // Anything at all (enablehook).
    std::atomic<bool> keys{true};
    // Mouse buttons besides the keys (enablemousehook).
    std::atomic<bool> mouse{false};
    // Wheel turns besides the buttons (mousewheelenable).
    std::atomic<bool> wheel{true};
};

class RawInputCapture {
  public:
    // `switches` (not owned) must outlive the capture.
    explicit RawInputCapture(const HookSwitches& switches) : switches_(switches) {}
    // Stops a capture still running: the thread must not outlive the library's code.
    ~RawInputCapture() { Stop(); }
    RawInputCapture(const RawInputCapture&) = delete;
    RawInputCapture& operator=(const RawInputCapture&) = delete;

    // Connects to the display and starts watching it. Every event the server reports after
    // this returns is seen. False, with nothing running, when $DISPLAY is empty, the server
    // cannot be reached or it lacks XInput 2.1.
    bool Start();
    // Handles what the server reported up to this call under the switches as they are, then
    // ends the thread and the connection: nothing is posted once this returns.
    void Stop();
    // Started and the connection still up (a server that went away ends the capture).
    bool IsWatching() const { return connection_ != nullptr && !lost_.load(); }

  private:
    // Selects the raw events and the keymap announcements; false when the server refuses.
    bool Select(xcb_window_t root);
    void Run();
    void HandleQueued();
    void Handle(const xcb_generic_event_t& event);
    void PostKey(unsigned keycode, bool pressed);
    void PostButton(unsigned button, bool pressed);
    void Post(os::WParam wParam, os::LParam lParam) const;

    const HookSwitches& switches_;
    xcb_connection_t* connection_ = nullptr;
    std::uint8_t inputOpcode_ = 0;
    int xkbEvent_ = -1;  // os::x11::WatchKeymap's answer
    int wakeFd_ = -1;
    std::atomic<bool> lost_{false};
    std::thread thread_;
    // The layout keys are translated on: read by Start, then the capture thread's, which
    // reads it again after the server announced a new keymap or a layout switch.
    std::shared_ptr<const os::KeyboardLayout> layout_;
    bool layoutStale_ = false;
};

}  // namespace drivers
