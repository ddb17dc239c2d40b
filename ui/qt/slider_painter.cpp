// SPDX-License-Identifier: MIT
#include "ui/qt/slider_painter.h"

#include <QPainter>
#include <algorithm>

#include "ui/qt/skin_look.h"
#include "ui/slider_ui.h"

namespace ui::qt {

namespace {
// Draws a slider and turns pointer positions into values on its steps. A press starts a drag and
// each move updates a value held here, which painting shows in place of the control's own; the
// release ends the drag and hands the final value to the control. The thumb's width is taken off
// the track in both the painting and the hit test, so the two must change together.
constexpr int kThumb = 14;
}

SliderPainter::SliderPainter(ui::CSliderUI* slider) : ControlPainter(slider), slider_(slider) {}

// Half a thumb at each end maps to the end of the range. With width 114, range 0 to 10 and step 3,
// x = 57 gives (57 - 7) / 100 = 0.5, rounded to 5, then cut down to the step at 3.
int SliderPainter::ValueAt(int x, int width) const {
    const double frac = std::clamp(double(x - kThumb / 2) / std::max(1, width - kThumb), 0.0, 1.0);
    const int lo = slider_->GetMinValue(), hi = slider_->GetMaxValue();
    const int step = std::max(1, slider_->GetChangeStep());
    const int v = lo + static_cast<int>(frac * (hi - lo) + 0.5);
    return lo + (v - lo) / step * step;
}

bool SliderPainter::Press(QPoint pt, const QRect& r) {
    dragging_ = true;
    dragValue_ = ValueAt(pt.x(), r.width());
    return true;
}

void SliderPainter::DragTo(QPoint pt, const QRect& r) {
    if (dragging_) dragValue_ = ValueAt(pt.x(), r.width());
}

void SliderPainter::Release(QPoint pt, const QRect& r) {
    if (!dragging_) return;
    // Cleared first, so a repaint during the call below shows the control's own value.
    dragging_ = false;
    slider_->UserSetValue(ValueAt(pt.x(), r.width()));
}

void SliderPainter::Paint(QPainter& p, const QRect& r, const PaintState& s) const {
    const int lo = slider_->GetMinValue(), hi = slider_->GetMaxValue();
    const int value = dragging_ ? dragValue_ : slider_->GetValue();
    // An empty range would divide by zero; the thumb then rests at the left.
    const double frac = hi > lo ? double(value - lo) / double(hi - lo) : 0.0;
    const QRectF groove(r.left() + kThumb / 2.0, r.center().y() - 2, r.width() - kThumb, 4);
    QColor bk = OwnBkColor();
    if (!bk.isValid() || bk.alpha() == 0) bk = QColor(0x30, 0x35, 0x3E);
    QColor fore = SkinLook::Color(control_->GetAttribute("foreimage"));
    if (!fore.isValid()) fore = kDefaultAccent;
    if (!s.enabled) fore = QColor(0x5A, 0x60, 0x6A);
    p.setPen(Qt::NoPen);
    p.setBrush(bk);
    p.drawRoundedRect(groove, 2, 2);
    QRectF filled = groove;
    filled.setWidth(groove.width() * frac);
    p.setBrush(fore);
    p.drawRoundedRect(filled, 2, 2);
    const QPointF centre(groove.left() + groove.width() * frac, groove.center().y());
    p.setBrush(s.hot || dragging_ ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE6, 0xE8, 0xEB));
    p.setPen(QPen(fore, 2));
    p.drawEllipse(centre, kThumb / 2.0 - 1, kThumb / 2.0 - 1);
}

}  // namespace ui::qt
