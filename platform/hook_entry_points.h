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

// wParam: a virtual key (lParam 0 pressed, else released) or a mouse message below.
inline constexpr std::uint32_t kMsgHookEvent = 1034;

// The virtual keys of kMsgHookEvent are below this; the mouse messages are no key.
inline constexpr os::WParam kHookVirtualKeyEnd = 0x100;
// The mouse messages of kMsgHookEvent (the Windows mouse messages). The side buttons' lParam is
// the button's number, 1 or 2; the wheels' is the turn, kHookWheelNotch for each notch away from
// the user (or to the right), negative the other way. lParam of the others is 0.
inline constexpr os::WParam kHookLeftDown = 0x201;
inline constexpr os::WParam kHookLeftUp = 0x202;
inline constexpr os::WParam kHookRightDown = 0x204;
inline constexpr os::WParam kHookRightUp = 0x205;
inline constexpr os::WParam kHookMiddleDown = 0x207;
inline constexpr os::WParam kHookMiddleUp = 0x208;
inline constexpr os::WParam kHookWheel = 0x20A;
inline constexpr os::WParam kHookSideDown = 0x20B;
inline constexpr os::WParam kHookSideUp = 0x20C;
inline constexpr os::WParam kHookHorizontalWheel = 0x20E;
inline constexpr os::LParam kHookWheelNotch = 120;

static_assert(os::AllDistinct({kHookLeftDown, kHookLeftUp, kHookRightDown, kHookRightUp,
                               kHookMiddleDown, kHookMiddleUp, kHookWheel, kHookSideDown,
                               kHookSideUp, kHookHorizontalWheel}));
static_assert(kHookLeftDown >= kHookVirtualKeyEnd);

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
