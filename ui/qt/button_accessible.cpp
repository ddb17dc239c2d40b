// SPDX-License-Identifier: MIT
#include "ui/qt/button_accessible.h"

#include "ui/qt/control_widget.h"

namespace ui::qt {

// Offers one action, press, and queues it through Later, so the click's reaction runs after the
// assistive tool's call returns.
ButtonAccessible::ButtonAccessible(ControlWidget* widget)
    : ControlAccessible(widget, QAccessible::Button) {}

QStringList ButtonAccessible::KindActions() const {
    return {pressAction()};
}

void ButtonAccessible::DoKindAction(const QString&) {
    Later([](ControlWidget& w) { w.Press(); });
}

}  // namespace ui::qt
