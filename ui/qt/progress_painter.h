// SPDX-License-Identifier: MIT
// Progress bars: a rounded bar filled up to the value in "forecolor" (the accent colour by
// default), then "foreimage" over it. Threads: UI thread only.
#pragma once

#include "ui/qt/control_painter.h"

namespace ui {
class CProgressUI;
}

namespace ui::qt {

class ProgressPainter : public ControlPainter {
  public:
    explicit ProgressPainter(const ui::CProgressUI* progress);
    void Paint(QPainter& p, const QRect& r, const PaintState& s) const override;

  private:
    const ui::CProgressUI* progress_;
};

}  // namespace ui::qt
