// SPDX-License-Identifier: MIT
// The colour palette: a colour chooser whose value is the chosen colour as "#RRGGBB".
// "Increase" and "Decrease" turn the hue as the arrow keys do, each a finished pick.
// Threads: UI thread only.
#pragma once

#include "ui/qt/control_accessible.h"

namespace ui::qt {

class PaletteAccessible : public ControlAccessible {
  public:
    explicit PaletteAccessible(ControlWidget* widget)
        : ControlAccessible(widget, QAccessible::ColorChooser) {}

  protected:
    QString Name() const override { return TooltipName(); }
    QString Value() const override;
    QStringList KindActions() const override;
    void DoKindAction(const QString& name) override;
};

}  // namespace ui::qt
