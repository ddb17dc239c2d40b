// SPDX-License-Identifier: MIT
#include "ui/qt/list_row_accessible.h"

#include <functional>

#include "ui/container_ui.h"
#include "ui/qt/control_widget.h"

namespace ui::qt {

// Adds the selection to the base state and, when the base class finds no name, builds one by
// walking the row's controls depth first. A row showing "Song" and "3:12" is named "Song 3:12".
QAccessible::State ListRowAccessible::state() const {
    QAccessible::State s = ControlAccessible::state();
    s.selectable = true;
    s.selected = Widget()->Selected();
    return s;
}

QString ListRowAccessible::Name() const {
    const QString own = ControlAccessible::Name();
    if (!own.isEmpty()) return own;
    // A row of controls is named by the texts it shows, in order.
    QStringList parts;
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<void(const ui::CControlUI*)> collect = [&](const ui::CControlUI* c) {
        // The row itself is skipped, as its own name has just come back empty.
        if (c != Control() && c->IsVisible() && !c->GetText().empty())
            parts << QString::fromStdString(c->GetText());
        if (const auto* box = dynamic_cast<const ui::CContainerUI*>(c)) {
            for (int i = 0; i < box->GetCount(); ++i) collect(box->GetItemAt(i));
        }
    };
    collect(Control());
    return parts.join(QLatin1Char(' '));
}

QStringList ListRowAccessible::KindActions() const {
    return {pressAction()};
}

void ListRowAccessible::DoKindAction(const QString&) {
    Later([](ControlWidget& w) { w.Press(); });
}

}  // namespace ui::qt
