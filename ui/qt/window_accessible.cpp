// SPDX-License-Identifier: MIT
#include "ui/qt/window_accessible.h"

#include "ui/qt/window_widget.h"
#include "ui/window_wnd.h"

namespace ui::qt {

namespace {
// Chooses the accessible role: Dialog for a nonzero owner, otherwise Window, also when Window() is
// null.
QAccessible::Role RoleOf(const WindowWidget* widget) {
    const ui::CWindowWnd* window = widget->Window();
    return window != nullptr && window->GetOwner() != 0 ? QAccessible::Dialog : QAccessible::Window;
}
}  // namespace

// The role is fixed here; an owner set later does not change it.
WindowAccessible::WindowAccessible(WindowWidget* widget)
    : QAccessibleWidget(widget, RoleOf(widget)) {}

}  // namespace ui::qt
