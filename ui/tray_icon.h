// SPDX-License-Identifier: MIT
// The tray icon of a window: an icon and a tooltip shown by the view in the desktop's tray.
// Mouse events on it reach the window as `message` (default kMsgTrayIcon, 1025) with wParam =
// the icon id and lParam = the mouse message (kMsgLButtonUp, kMsgRButtonUp, ...).
//
// Ownership: the window owns its tray icon object; the icon is removed when the object is
// destroyed. Threads: UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "os/message.h"
#include "ui/ui_defs.h"

namespace ui {

class CTrayIcon {
  public:
    CTrayIcon();
    ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    // `icon` is an image path relative to the skin folder. Replaces an icon made before.
    bool CreateTrayIcon(os::WindowHandle window, const std::string& icon,
                        const std::string& toolTip, std::uint32_t message = kMsgTrayIcon);
    void DeleteTrayIcon();
    bool IsCreated() const { return window_ != 0; }

    void SetIcon(const std::string& icon);
    const std::string& GetIcon() const { return icon_; }
    void SetTooltipText(const std::string& text);
    const std::string& GetTooltipText() const { return toolTip_; }
    bool IsVisible() const { return visible_; }

    // User input (the view, tests): posts the tray message with `mouseMessage` to the window.
    bool OnMouseEvent(std::uint32_t mouseMessage);
    // The desktop's tray came (`available`) or went (the view, tests): posts
    // kMsgTrayAvailability to the window. The icon stays as it is set; the view shows it
    // whenever there is a tray to show it in.
    bool OnTrayAvailability(bool available);

  private:
    os::WindowHandle window_ = 0;
    std::string icon_;
    std::string toolTip_;
    std::uint32_t message_ = kMsgTrayIcon;
    os::WParam id_ = 1;
    bool visible_ = false;
};

}  // namespace ui
