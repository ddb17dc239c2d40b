// SPDX-License-Identifier: MIT
// Combo boxes: named by their tooltip, their value the selected item's text. "Press" (and
// "ShowMenu") opens the drop-down; "Increase" and "Decrease" choose the next or the previous
// item, as the arrow keys do. Threads: UI thread only.
#pragma once

#include "ui/qt/control_accessible.h"

namespace ui::qt {

class ComboAccessible : public ControlAccessible {
  public:
    explicit ComboAccessible(ControlWidget* widget)
        : ControlAccessible(widget, QAccessible::ComboBox) {}
    QAccessible::State state() const override;

  protected:
    QString Name() const override { return LabelledName(); }
    QString Value() const override;
    QStringList KindActions() const override;
    void DoKindAction(const QString& name) override;
};

}  // namespace ui::qt
