// SPDX-License-Identifier: MIT
#include "ui/tray_icon.h"

#include <memory>

#include "ui/menu_wnd.h"
#include "ui/view.h"

namespace ui {

// Holds the state of one tray icon and passes traffic both ways between the view and the owning
// window. Changes to the icon are stored first and then announced to the view, while user input
// from the view is posted to the window as messages. A non-zero window handle marks the icon as
// created; without it, setters only store their values and input is refused.
CTrayIcon::CTrayIcon() = default;

CTrayIcon::~CTrayIcon() {
    DeleteTrayIcon();
}

bool CTrayIcon::CreateTrayIcon(os::WindowHandle window, const std::string& icon,
                               const std::string& toolTip, std::uint32_t message) {
    if (window == 0) return false;
    window_ = window;
    icon_ = icon;
    toolTip_ = toolTip;
    message_ = message;
    visible_ = true;
    GetView().OnTrayChanged(this);
    return true;
}

void CTrayIcon::DeleteTrayIcon() {
    if (window_ == 0) return;
    // The view is told while the handle is still set. Clearing it afterwards makes a second call,
    // such as the destructor's, do nothing.
    GetView().OnTrayRemoved(this);
    window_ = 0;
    visible_ = false;
}

void CTrayIcon::SetIcon(const std::string& icon) {
    icon_ = icon;
    if (window_ != 0) GetView().OnTrayChanged(this);
}

void CTrayIcon::SetIconName(const std::string& name) {
    iconName_ = name;
    if (window_ != 0) GetView().OnTrayChanged(this);
}

std::vector<TrayMenuItem> CTrayIcon::MenuItems() const {
    return menuSource_ ? menuSource_() : std::vector<TrayMenuItem>{};
}

void CTrayIcon::MenuChanged() {
    if (window_ != 0) GetView().OnTrayChanged(this);
}

void CTrayIcon::SetTooltipText(const std::string& text) {
    toolTip_ = text;
    if (window_ != 0) GetView().OnTrayChanged(this);
}

bool CTrayIcon::OnMouseEvent(std::uint32_t mouseMessage) {
    if (window_ == 0) return false;
    return os::PostMessage(window_, message_, id_, static_cast<os::LParam>(mouseMessage));
}

bool CTrayIcon::OnContextMenu(Point at) {
    if (window_ == 0) return false;
    // Stored before the post, so the point is in place when the window handles the message and
    // calls TakeMenuPoint.
    menuPoint_ = at;
    return OnMouseEvent(kMsgRButtonUp);
}

bool CTrayIcon::OnMenuItem(const std::string& name) {
    if (window_ == 0) return false;
    // The menu source is asked again here, so the choice is checked against the menu as it is now,
    // not as it was drawn. The first item with the name decides.
    for (const TrayMenuItem& item : MenuItems()) {
        if (item.name != name) continue;
        if (!item.enabled) return false;
        // The record carries the item's state from before the click; ownership passes to
        // PostCommand.
        auto cmd = std::make_unique<MenuCmd>();
        cmd->szName = item.name;
        cmd->szText = item.text;
        cmd->bChecked = item.checked;
        return CMenuWnd::PostCommand(window_, std::move(cmd));
    }
    return false;
}

bool CTrayIcon::OnTrayAvailability(bool available) {
    if (window_ == 0) return false;
    return os::PostMessage(window_, kMsgTrayAvailability, available ? 1 : 0, 0);
}

}  // namespace ui
