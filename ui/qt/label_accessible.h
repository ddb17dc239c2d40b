// SPDX-License-Identifier: MIT
// Labels and texts: static text named by what they show. Threads: UI thread only.
#pragma once

#include "ui/qt/control_accessible.h"

namespace ui::qt {

class LabelAccessible : public ControlAccessible {
  public:
    explicit LabelAccessible(ControlWidget* widget)
        : ControlAccessible(widget, QAccessible::StaticText) {}
};

}  // namespace ui::qt
