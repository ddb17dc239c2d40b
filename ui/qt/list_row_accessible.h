// SPDX-License-Identifier: MIT
// Rows of a list: selectable list items that say whether they are selected; "Press" selects
// the row as the user's click does. Threads: UI thread only.
#pragma once

#include "ui/qt/control_accessible.h"

namespace ui::qt {

class ListRowAccessible : public ControlAccessible {
  public:
    explicit ListRowAccessible(ControlWidget* widget)
        : ControlAccessible(widget, QAccessible::ListItem) {}
    QAccessible::State state() const override;

  protected:
    QString Name() const override;
    QStringList KindActions() const override;
    void DoKindAction(const QString& name) override;
};

}  // namespace ui::qt
