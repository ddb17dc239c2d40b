// SPDX-License-Identifier: MIT
// Sliders: a groove filled up to the value in the accent colour (or "foreimage" as a colour)
// and a round thumb; while the user drags, the thumb follows the pointer and the control hears
// of the value at the release only, as "valuechanged". Threads: UI thread only.
#pragma once

#include "ui/qt/control_painter.h"

namespace ui {
class CSliderUI;
}

namespace ui::qt {

class SliderPainter : public ControlPainter {
  public:
    explicit SliderPainter(ui::CSliderUI* slider);
    void Paint(QPainter& p, const QRect& r, const PaintState& s) const override;
    bool Press(QPoint pt, const QRect& r) override;
    void DragTo(QPoint pt, const QRect& r) override;
    void Release(QPoint pt, const QRect& r) override;
    bool Dragging() const override { return dragging_; }

    // The value under `x` in a slider `width` pixels wide, on the slider's steps.
    int ValueAt(int x, int width) const;

  private:
    ui::CSliderUI* slider_;
    bool dragging_ = false;
    int dragValue_ = 0;
};

}  // namespace ui::qt
