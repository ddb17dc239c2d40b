// SPDX-License-Identifier: MIT
#include "ui/qt/box_accessible.h"

#include "ui/control_ui.h"
#include "ui/qt/control_widget.h"

namespace ui::qt {

// Chooses the accessible role of a box once, at construction, so a later change of image or size
// leaves the role as it was.
BoxAccessible::BoxAccessible(ControlWidget* widget, ControlKind kind)
    : ControlAccessible(widget, RoleOf(widget, kind)) {}

QAccessible::Role BoxAccessible::RoleOf(const ControlWidget* widget, ControlKind kind) {
    const ui::CControlUI* c = widget->Control();
    if (kind == ControlKind::List) return QAccessible::List;
    if (kind == ControlKind::Container) return QAccessible::Pane;
    if (!c->GetBkImage().empty()) return QAccessible::Graphic;
    const ui::Rect rc = c->GetPos();
    // Zero does not count as thin: a box laid out at 300x1 is a separator, one at 300x0 stays a
    // pane.
    const bool thin = (c->GetFixedHeight() > 0 && c->GetFixedHeight() <= 2) ||
                      (c->GetFixedWidth() > 0 && c->GetFixedWidth() <= 2) ||
                      (rc.Width() > 0 && rc.Height() > 0 && (rc.Width() <= 2 || rc.Height() <= 2));
    return thin ? QAccessible::Separator : QAccessible::Pane;
}

}  // namespace ui::qt
