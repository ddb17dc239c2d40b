// SPDX-License-Identifier: MIT
// The call shapes of the hook library "Hook", which reports the user's keys and mouse buttons
// while a macro is recorded or a key is captured. The program resolves these by name at run
// time; the library posts HookEvent (1034) to the window given to installhook. Results are
// never relied on.
#pragma once

#include <cstdint>

#include "os/message.h"

namespace platform {

// The file the application folder holds.
inline constexpr const char* kHookLibraryFile = "libHook.so";

// wParam: a virtual key (lParam 0 pressed, else released) or a mouse-button message.
inline constexpr std::uint32_t kMsgHookEvent = 1034;

extern "C" {
using InstallMouseHookFn = std::int32_t (*)();
using RemoveMouseHookFn = std::int32_t (*)();
// 1 reports mouse buttons from now on, 0 stops.
using EnableMouseHookFn = std::int32_t (*)(std::int32_t enable);
// `window` receives HookEvent from now on.
using InstallHookFn = std::int32_t (*)(os::WindowHandle window);
using RemoveHookFn = std::int32_t (*)();
using EnableHookFn = std::int32_t (*)(std::int32_t enable);
// 0 keeps wheel events out of the reports (the only value the program passes).
using MouseWheelEnableFn = std::int32_t (*)(std::int32_t enable);
}

// Resolved entry points, in the order of their names; an entry that is nullptr must not be
// called.
struct HookEntryPoints {
    InstallMouseHookFn installmousehook = nullptr;
    RemoveMouseHookFn removemousehook = nullptr;
    EnableMouseHookFn enablemousehook = nullptr;
    InstallHookFn installhook = nullptr;
    RemoveHookFn removehook = nullptr;
    EnableHookFn enablehook = nullptr;
    MouseWheelEnableFn mousewheelenable = nullptr;

    // Whether keys may be captured through the library: only when the hook can be removed and
    // switched off again as well as installed, as a capture that nothing could end would go on
    // reading every key of the desktop after its window has gone.
    bool CanCaptureKeys() const {
        return installhook != nullptr && removehook != nullptr && enablehook != nullptr;
    }
};

}  // namespace platform
