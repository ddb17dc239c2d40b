// SPDX-License-Identifier: MIT
// Text fields: the background, its border in the accent colour while the field is focused. The
// text itself is the widget's own line edit. Threads: UI thread only.
#pragma once

#include "ui/qt/control_painter.h"

namespace ui::qt {

class EditPainter : public ControlPainter {
  public:
    using ControlPainter::ControlPainter;
    void Paint(QPainter& p, const QRect& r, const PaintState& s) const override;
};

}  // namespace ui::qt
