// SPDX-License-Identifier: MIT
// Controls the user does not use: plain controls (an image, a line, a coloured block),
// layouts and lists. An image is a graphic named by its tooltip, a line of one or two pixels a
// separator, a list a list of its rows, any other box a panel. Threads: UI thread only.
#pragma once

#include "ui/qt/control_accessible.h"
#include "ui/qt/control_kind.h"

namespace ui::qt {

class BoxAccessible : public ControlAccessible {
  public:
    BoxAccessible(ControlWidget* widget, ControlKind kind);

  private:
    static QAccessible::Role RoleOf(const ControlWidget* widget, ControlKind kind);
};

}  // namespace ui::qt
