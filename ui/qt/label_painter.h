// SPDX-License-Identifier: MIT
// Labels and texts: the background, then the text in the label's colour, left-aligned unless
// the skin says otherwise. Threads: UI thread only.
#pragma once

#include "ui/qt/control_painter.h"

namespace ui {
class CLabelUI;
}

namespace ui::qt {

class LabelPainter : public ControlPainter {
  public:
    explicit LabelPainter(const ui::CLabelUI* label);
    void Paint(QPainter& p, const QRect& r, const PaintState& s) const override;
    bool ShowsText() const override { return true; }

  protected:
    // "textcolor", else the theme's text colour.
    QColor TextColor() const;

  private:
    const ui::CLabelUI* label_;
};

}  // namespace ui::qt
