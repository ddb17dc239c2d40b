// SPDX-License-Identifier: MIT
// Buttons, options and check boxes: a background that follows the pointer (hot, pushed) and the
// selection, the state images the skin gives ("normalimage", "hotimage", "pushedimage",
// "selectedimage", "disabledimage", "foreimage"), and the text centred unless the skin says
// otherwise. Threads: UI thread only.
#pragma once

#include "ui/qt/label_painter.h"

namespace ui {
class CButtonUI;
class COptionUI;
}  // namespace ui

namespace ui::qt {

class ButtonPainter : public LabelPainter {
  public:
    // `option` is the same control when it is an option or a check box, else nullptr.
    ButtonPainter(const ui::CButtonUI* button, const ui::COptionUI* option);
    void Paint(QPainter& p, const QRect& r, const PaintState& s) const override;
    bool Selected() const override;

  private:
    const ui::COptionUI* option_;
};

}  // namespace ui::qt
