// SPDX-License-Identifier: MIT
// Closed combo boxes: the background, the selected item's text cut to the field, and the
// drop-down arrow. Threads: UI thread only.
#pragma once

#include "ui/qt/control_painter.h"

namespace ui::qt {

class ComboPainter : public ControlPainter {
  public:
    using ControlPainter::ControlPainter;
    void Paint(QPainter& p, const QRect& r, const PaintState& s) const override;
};

}  // namespace ui::qt
