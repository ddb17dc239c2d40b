// SPDX-License-Identifier: MIT
// A library window: a frame named by its title, or a dialog when it has an owner.
// Threads: UI thread only.
#pragma once

#include <QAccessibleWidget>

namespace ui::qt {

class WindowWidget;

class WindowAccessible : public QAccessibleWidget {
  public:
    explicit WindowAccessible(WindowWidget* widget);
};

}  // namespace ui::qt
