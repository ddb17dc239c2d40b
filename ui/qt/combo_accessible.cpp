// SPDX-License-Identifier: MIT
#include "ui/qt/combo_accessible.h"

#include "ui/control_ui.h"
#include "ui/qt/control_widget.h"

namespace ui::qt {

QAccessible::State ComboAccessible::state() const {
    QAccessible::State s = ControlAccessible::state();
    s.hasPopup = true;
    return s;
}

QString ComboAccessible::Value() const {
    return QString::fromStdString(Control()->GetText());
}

QStringList ComboAccessible::KindActions() const {
    return {pressAction(), showMenuAction(), increaseAction(), decreaseAction()};
}

void ComboAccessible::DoKindAction(const QString& name) {
    if (name == increaseAction() || name == decreaseAction()) {
        Widget()->Step(name == increaseAction() ? 1 : -1);
        return;
    }
    // The drop-down runs a loop of its own: the tool's call returns before it opens.
    Later([](ControlWidget& w) { w.Press(); });
}

}  // namespace ui::qt
