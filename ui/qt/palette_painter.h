// SPDX-License-Identifier: MIT
// The colour palette: a hue (across) and saturation (down) field over a brightness bar, with a
// ring where the colour sits on the field and a line on the bar. Dragging on the field picks
// hue and saturation, on the bar the brightness; the control hears of every colour on the way
// ("colorchanged") and of the one at the release ("colorchangedbuttonup").
// Threads: UI thread only.
#pragma once

#include <cstdint>

#include "ui/qt/control_painter.h"

namespace ui {
class CColorPaletteUI;
}

namespace ui::qt {

class PalettePainter : public ControlPainter {
  public:
    explicit PalettePainter(ui::CColorPaletteUI* palette);
    void Paint(QPainter& p, const QRect& r, const PaintState& s) const override;
    bool Press(QPoint pt, const QRect& r) override;
    void DragTo(QPoint pt, const QRect& r) override;
    void Release(QPoint pt, const QRect& r) override;
    bool Dragging() const override { return dragging_; }

    // Takes the control's colour, unless the user is dragging.
    void SyncFromControl();
    // Moves the colour by steps (hue in degrees, saturation and brightness in 0-255) and hands
    // it to the control as a finished pick, as keys and assistive tools do.
    void Step(int hue, int saturation, int brightness);
    // Hue 0-359, saturation and brightness 0-255, as the palette shows them.
    int Hue() const { return hue_; }
    int Brightness() const { return val_; }

  private:
    void PickAt(QPoint pt, const QRect& r, bool buttonUp);
    void Report(bool buttonUp);

    ui::CColorPaletteUI* palette_;
    int hue_ = 0;
    int sat_ = 0;
    int val_ = 255;
    bool dragging_ = false;
    bool pickingBar_ = false;
};

}  // namespace ui::qt
