// SPDX-License-Identifier: MIT
// Push buttons: "Press" clicks the button as the user's click does. Threads: UI thread only.
#pragma once

#include "ui/qt/control_accessible.h"

namespace ui::qt {

class ButtonAccessible : public ControlAccessible {
  public:
    explicit ButtonAccessible(ControlWidget* widget);

  protected:
    QStringList KindActions() const override;
    void DoKindAction(const QString& name) override;
};

}  // namespace ui::qt
