// SPDX-License-Identifier: MIT
// Text fields: the control's box around its line edit, which Qt itself exposes as editable
// text. The box is named by the field's tooltip, and hands the name to the line edit, so that
// the text a screen reader reads has a name. Threads: UI thread only.
#pragma once

#include "ui/qt/control_accessible.h"

namespace ui::qt {

class EditAccessible : public ControlAccessible {
  public:
    explicit EditAccessible(ControlWidget* widget)
        : ControlAccessible(widget, QAccessible::Grouping) {}

  protected:
    // Its text is its content, not its name.
    QString Name() const override { return LabelledName(); }
};

}  // namespace ui::qt
