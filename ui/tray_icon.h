// SPDX-License-Identifier: MIT
// The tray icon of a window: an icon and a tooltip shown by the view in the desktop's tray.
// Mouse events on it reach the window as `message` (default kMsgTrayIcon, 1025) with wParam =
// the icon id and lParam = the mouse message (kMsgLButtonUp, kMsgRButtonUp, ...).
//
// Its menu, for trays that draw it themselves, is what the window's menu source gives when the
// tray asks; a choice reaches the window as kMsgMenuClick, as a click in a CMenuWnd does.
//
// Ownership: the window owns its tray icon object; the icon is removed when the object is
// destroyed. Threads: UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "os/message.h"
#include "ui/ui_defs.h"

namespace ui {

// An item of the tray icon's menu as a tray that draws the menu itself shows it.
struct TrayMenuItem {
    std::string name;  // what a choice reports (MenuCmd::szName)
    std::string text;  // as shown
    bool enabled = true;
    bool radio = false;  // one of a group of which one is chosen
    bool checked = false;
    bool separatorBefore = false;
};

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
    // The icon's name in the desktop's icon theme, for trays that look icons up by name; the
    // image stays what they fall back to.
    void SetIconName(const std::string& name);
    const std::string& GetIconName() const { return iconName_; }
    void SetTooltipText(const std::string& text);
    const std::string& GetTooltipText() const { return toolTip_; }
    using MenuSource = std::function<std::vector<TrayMenuItem>()>;
    void SetMenuSource(MenuSource source) { menuSource_ = std::move(source); }
    // The menu as it is now; empty without a source.
    std::vector<TrayMenuItem> MenuItems() const;
    // What the menu source gives has changed: the view shows it afresh.
    void MenuChanged();
    bool IsVisible() const { return visible_; }

    // User input (the view, tests): posts the tray message with `mouseMessage` to the window.
    bool OnMouseEvent(std::uint32_t mouseMessage);
    // The tray asks for the window's own menu at `at` (screen): posted as a right click, and
    // the point kept for TakeMenuPoint.
    bool OnContextMenu(Point at);
    // Where the last OnContextMenu asked for the menu, once; nullopt after a plain click.
    std::optional<Point> TakeMenuPoint() { return std::exchange(menuPoint_, std::nullopt); }
    // The user chose item `name` of the menu a tray drew: posts kMsgMenuClick to the window.
    // False for a name that is not in the menu, or a disabled item.
    bool OnMenuItem(const std::string& name);
    // The desktop's tray came (`available`) or went (the view, tests): posts
    // kMsgTrayAvailability to the window. The icon stays as it is set; the view shows it
    // whenever there is a tray to show it in.
    bool OnTrayAvailability(bool available);

  private:
    os::WindowHandle window_ = 0;
    std::string icon_;
    std::string iconName_;
    std::string toolTip_;
    MenuSource menuSource_;
    std::optional<Point> menuPoint_;
    std::uint32_t message_ = kMsgTrayIcon;
    os::WParam id_ = 1;
    bool visible_ = false;
};

}  // namespace ui
