// SPDX-License-Identifier: MIT
#include "ui/qt/edit_painter.h"

#include "ui/control_ui.h"

namespace ui::qt {

void EditPainter::Paint(QPainter& p, const QRect& r, const PaintState&) const {
    PaintBackground(p, r, OwnBkColor(), control_->IsFocused() ? kDefaultAccent : OwnBorderColor());
}

}  // namespace ui::qt
