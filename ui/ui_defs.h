// SPDX-License-Identifier: MIT
// Plain types and numbers shared by the window library: geometry, the window messages and
// styles that windows exchange, and the notification type names controls raise.
//
// Threads: values only; usable anywhere.
#pragma once

#include <cstdint>

#include "os/message.h"

namespace ui {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    bool operator==(const Size&) const = default;
};

// Edges in pixels; right and bottom are exclusive.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    bool operator==(const Rect&) const = default;
};

// Window messages the library itself sends and handles. The numbers are those the program's
// windows and the run-time libraries agree on.
inline constexpr std::uint32_t kMsgCreate = 0x0001;
inline constexpr std::uint32_t kMsgDestroy = 0x0002;
inline constexpr std::uint32_t kMsgClose = 0x0010;  // wParam = the modal result of Close()
inline constexpr std::uint32_t kMsgSetIcon = 0x0080;
// A key went down or up while the window had the keyboard focus, sent (not posted) by the
// view: wParam = the Windows virtual key (os/virtual_keys.h), left and right modifiers told
// apart (VK_LSHIFT, not VK_SHIFT); lParam 0, or kKeyRepeat for a key held down that repeats. A
// window that takes the key returns non-zero and the view then gives it to nobody else; on 0 the
// focused control handles it as usual (an edit types it). Keys that reach other programs never come
// here.
inline constexpr std::uint32_t kMsgKeyDown = 0x0100;
inline constexpr std::uint32_t kMsgKeyUp = 0x0101;
inline constexpr os::LParam kKeyRepeat = os::LParam{1} << 30;
inline constexpr std::uint32_t kMsgSysCommand = 0x0112;  // wParam = kSc*
inline constexpr std::uint32_t kMsgMouseMove = 0x0200;
inline constexpr std::uint32_t kMsgLButtonDown = 0x0201;
inline constexpr std::uint32_t kMsgLButtonUp = 0x0202;
inline constexpr std::uint32_t kMsgLButtonDblClk = 0x0203;
inline constexpr std::uint32_t kMsgRButtonDown = 0x0204;
inline constexpr std::uint32_t kMsgRButtonUp = 0x0205;
inline constexpr std::uint32_t kMsgTimer = os::kMsgTimer;
inline constexpr std::uint32_t kMsgUser = os::kMsgUser;
// The tray icon's default message: lParam = the mouse message (kMsgLButtonUp, ...).
inline constexpr std::uint32_t kMsgTrayIcon = kMsgUser + 1;  // 1025
// A menu item was clicked: wParam = the id of a MenuCmd record (see CMenuWnd::TakeMenuCmd).
inline constexpr std::uint32_t kMsgMenuClick = kMsgUser + 3;  // 1027
// The desktop's tray came or went while the program runs, posted to the window of every tray
// icon: wParam = 1 when icons can be shown now, 0 when not (ui::IView::IsTrayAvailable).
inline constexpr std::uint32_t kMsgTrayAvailability = kMsgUser + 0x200;  // 1536
// Posted to a window once, after its first frame is on the screen (see IView::
// ReportsFirstFrame): what the first frame can do without waits here.
inline constexpr std::uint32_t kMsgFirstFrame = kMsgUser + 4;  // 1028

inline constexpr os::WParam kScMinimize = 0xF020;
inline constexpr os::WParam kScMaximize = 0xF030;
inline constexpr os::WParam kScClose = 0xF060;
inline constexpr os::WParam kScRestore = 0xF120;

// Window styles as the program states them; the library reads only kWsVisible, kWsChild and
// kWsExTopmost, the rest is kept for the view.
inline constexpr std::uint32_t kWsPopup = 0x80000000;
inline constexpr std::uint32_t kWsChild = 0x40000000;
inline constexpr std::uint32_t kWsMinimize = 0x20000000;
inline constexpr std::uint32_t kWsVisible = 0x10000000;
inline constexpr std::uint32_t kWsClipSiblings = 0x04000000;
inline constexpr std::uint32_t kWsClipChildren = 0x02000000;
inline constexpr std::uint32_t kWsCaption = 0x00C00000;
inline constexpr std::uint32_t kWsSysMenu = 0x00080000;
inline constexpr std::uint32_t kWsMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kWsExTopmost = 0x00000008;
inline constexpr std::uint32_t kWsExToolWindow = 0x00000080;
// Style of a popup that is shown at once (message boxes, About window, DPI display).
inline constexpr std::uint32_t kUiWndStyleDialog = kWsPopup | kWsVisible;

// Notification type names.
inline constexpr const char* kNotifyClick = "click";
inline constexpr const char* kNotifySelectChanged = "selectchanged";
inline constexpr const char* kNotifyItemSelect = "itemselect";
inline constexpr const char* kNotifyCheckClick = "checkclick";
inline constexpr const char* kNotifySetFocus = "setfocus";
inline constexpr const char* kNotifyKillFocus = "killfocus";
inline constexpr const char* kNotifyTimer = "timer";
inline constexpr const char* kNotifyValueChanged = "valuechanged";
inline constexpr const char* kNotifyMouseEnter = "mouseenter";
inline constexpr const char* kNotifyMouseLeave = "mouseleave";
inline constexpr const char* kNotifyReturn = "return";
inline constexpr const char* kNotifyTextChanged = "textchanged";
inline constexpr const char* kNotifyColorChanged = "colorchanged";
inline constexpr const char* kNotifyColorChangedButtonUp = "colorchangedbuttonup";
inline constexpr const char* kNotifyTabSelect = "tabselect";
inline constexpr const char* kNotifyWindowInit = "windowinit";

}  // namespace ui
