// SPDX-License-Identifier: MIT
// Options and check boxes: an option of a group is a radio button, an option alone a toggle
// button, a check box a check box; all are checkable and say whether they are checked. A check
// box that heads a section (ControlAccessible::IsExpander) is a button that says whether its
// section is expanded.
// "Press" (and "Toggle") click it as the user does, so that a group's selected option stays
// selected. Threads: UI thread only.
#pragma once

#include "ui/qt/control_accessible.h"
#include "ui/qt/control_kind.h"

namespace ui {
class COptionUI;
}

namespace ui::qt {

class OptionAccessible : public ControlAccessible {
  public:
    OptionAccessible(ControlWidget* widget, ControlKind kind);
    QAccessible::State state() const override;

  protected:
    QStringList KindActions() const override;
    void DoKindAction(const QString& name) override;

  private:
    static QAccessible::Role RoleOf(const ControlWidget* widget, ControlKind kind);
    const ui::COptionUI* Option() const;
};

}  // namespace ui::qt
