// SPDX-License-Identifier: MIT
#include "ui/qt/progress_painter.h"

#include <QPainter>
#include <algorithm>

#include "ui/progress_ui.h"
#include "ui/qt/skin_look.h"

namespace ui::qt {

// Works out the filled share of the range, then paints track, fill and image in that order, each
// over the one before. The values are read from the control at every paint.
ProgressPainter::ProgressPainter(const ui::CProgressUI* progress)
    : ControlPainter(progress), progress_(progress) {}

void ProgressPainter::Paint(QPainter& p, const QRect& r, const PaintState&) const {
    const int lo = progress_->GetMinValue(), hi = progress_->GetMaxValue();
    // An empty or reversed range counts as 0, which also avoids dividing by zero. From 0 to 200, a
    // value of 50 gives 0.25.
    const double frac =
        hi > lo ? std::clamp(double(progress_->GetValue() - lo) / double(hi - lo), 0.0, 1.0) : 0.0;
    QColor bk = OwnBkColor();
    if (!bk.isValid() || bk.alpha() == 0) bk = QColor(0x30, 0x35, 0x3E);
    const QColor fore = SkinLook::AttrColor(control_, "forecolor", kDefaultAccent);
    const double radius = std::min(r.height() / 2.0, 4.0);
    p.setPen(Qt::NoPen);
    p.setBrush(bk);
    p.drawRoundedRect(QRectF(r), radius, radius);
    // At 0 nothing is filled; otherwise the fill is at least as wide as the bar is high, so 1% of
    // a 200 by 8 bar is 8 pixels, not 2.
    if (frac > 0) {
        p.setBrush(fore);
        p.drawRoundedRect(
            QRectF(r.left(), r.top(), std::max(r.height() * 1.0, r.width() * frac), r.height()),
            radius, radius);
    }
    SkinLook::DrawImage(p, SkinLook::Image(control_->GetAttribute("foreimage")), r);
}

}  // namespace ui::qt
