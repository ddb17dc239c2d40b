// SPDX-License-Identifier: MIT
// The hook library: reports the user's keys and mouse buttons to one window while a macro is
// recorded or a key is captured. Its entry points and their meaning are in
// platform/hook_entry_points.h; this file keeps them exactly to those shapes.
//
// One capture at a time, from installhook to removehook; the switches decide, event by event,
// what of it is posted. Mouse buttons ride on the same connection as the keys, so there is no
// separate mouse hook to install: installmousehook and removemousehook switch mouse reporting
// on and off as enablemousehook does.
//
// Threads: the entry points are called on the program's UI thread (a lock keeps a stray caller
// from another thread safe all the same); the capture thread only posts.
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "drivers/hook/raw_input_capture.h"
#include "platform/hook_entry_points.h"

namespace {

std::mutex gMutex;
drivers::HookSwitches gSwitches;
// Declared after the switches it reads, so that it is destroyed, and its thread ended, first.
drivers::RawInputCapture gCapture{gSwitches};

}  // namespace

#define VAROK_EXPORT extern "C" __attribute__((visibility("default")))

VAROK_EXPORT std::int32_t installmousehook() {
    gSwitches.mouse = true;
    return 1;
}

VAROK_EXPORT std::int32_t removemousehook() {
    gSwitches.mouse = false;
    return 1;
}

VAROK_EXPORT std::int32_t enablemousehook(std::int32_t enable) {
    gSwitches.mouse = enable != 0;
    return 1;
}

// 1 when the window receives HookEvent from now on; 0 when there is no window or no X11
// display to watch (a Wayland session without one), and nothing runs.
VAROK_EXPORT std::int32_t installhook(os::WindowHandle window) {
    std::lock_guard lock(gMutex);
    if (window == 0) return 0;
    // Set first: the capture posts from the moment it starts.
    gSwitches.window = window;
    if (gCapture.IsWatching() || gCapture.Start()) return 1;
    gSwitches.window = 0;
    return 0;
}

VAROK_EXPORT std::int32_t removehook() {
    std::lock_guard lock(gMutex);
    // Still addressed to the window while the capture hands over what came before this call.
    gCapture.Stop();
    gSwitches.window = 0;
    return 1;
}

VAROK_EXPORT std::int32_t enablehook(std::int32_t enable) {
    gSwitches.keys = enable != 0;
    return 1;
}

VAROK_EXPORT std::int32_t mousewheelenable(std::int32_t enable) {
    gSwitches.wheel = enable != 0;
    return 1;
}

// The entry points keep the shapes the program resolves them by.
static_assert(std::is_same_v<decltype(&installmousehook), platform::InstallMouseHookFn>);
static_assert(std::is_same_v<decltype(&removemousehook), platform::RemoveMouseHookFn>);
static_assert(std::is_same_v<decltype(&enablemousehook), platform::EnableMouseHookFn>);
static_assert(std::is_same_v<decltype(&installhook), platform::InstallHookFn>);
static_assert(std::is_same_v<decltype(&removehook), platform::RemoveHookFn>);
static_assert(std::is_same_v<decltype(&enablehook), platform::EnableHookFn>);
static_assert(std::is_same_v<decltype(&mousewheelenable), platform::MouseWheelEnableFn>);
