// SPDX-License-Identifier: MIT
#include "ui/qt/option_accessible.h"

#include "ui/option_ui.h"
#include "ui/qt/control_widget.h"

namespace ui::qt {

// The role is chosen once, at construction, while the state is read from the control at each
// query. Both ask IsExpander first, so that a section header is reported as a button that expands
// and not as something checkable.
OptionAccessible::OptionAccessible(ControlWidget* widget, ControlKind kind)
    : ControlAccessible(widget, RoleOf(widget, kind)) {}

QAccessible::Role OptionAccessible::RoleOf(const ControlWidget* widget, ControlKind kind) {
    // A header is pressed to open or close its section: a button that expands.
    if (IsExpander(widget->Control())) return QAccessible::Button;
    if (kind == ControlKind::CheckBox) return QAccessible::CheckBox;
    // The cast is unchecked: the widget's control must be a COptionUI.
    const auto* option = static_cast<const ui::COptionUI*>(widget->Control());
    return option->GetGroup().empty() ? QAccessible::Button : QAccessible::RadioButton;
}

const ui::COptionUI* OptionAccessible::Option() const {
    return static_cast<const ui::COptionUI*>(Control());
}

QAccessible::State OptionAccessible::state() const {
    QAccessible::State s = ControlAccessible::state();
    if (IsExpander(Control())) {
        s.expandable = true;
        s.expanded = Option()->IsSelected();
        s.collapsed = !s.expanded;
        // Returns before the checkable flags are set; for a header, being selected means that its
        // section is open.
        return s;
    }
    s.checkable = true;
    s.checked = Option()->IsSelected();
    return s;
}

QStringList OptionAccessible::KindActions() const {
    return {pressAction(), toggleAction()};
}

// The name is ignored because both offered actions are the same click.
void OptionAccessible::DoKindAction(const QString&) {
    Later([](ControlWidget& w) { w.Press(); });
}

}  // namespace ui::qt
