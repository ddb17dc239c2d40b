// SPDX-License-Identifier: MIT
#include "ui/qt/combo_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "ui/control_ui.h"
#include "ui/qt/skin_look.h"

namespace ui::qt {

// Paints a closed combo box in the order background, text, arrow, so the arrow lies on top where
// they meet.
void ComboPainter::Paint(QPainter& p, const QRect& r, const PaintState& s) const {
    PaintBackground(p, r, OwnBkColor(), OwnBorderColor());
    const QMargins pad = SkinLook::AttrMargins(control_, "textpadding");
    // Only the right padding keeps the text clear of the arrow: the text is cut to this area,
    // while the arrow is placed from the edge of r.
    const QRect area = r.adjusted(pad.left(), 0, -pad.right(), 0);
    p.setFont(SkinLook::Font(control_));
    const QColor color = SkinLook::AttrColor(control_, "textcolor", kDefaultText);
    p.setPen(s.enabled ? color : kDisabledText);
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(QString::fromStdString(control_->GetText()),
                                                 Qt::ElideRight, area.width()));
    // For r from x 0 to 99 the centre is at 86 and the arrow spans 82 to 90.
    const QPointF c(r.right() - 13, r.center().y() + 0.5);
    QPainterPath arrow;
    arrow.moveTo(c.x() - 4, c.y() - 2);
    arrow.lineTo(c.x(), c.y() + 2);
    arrow.lineTo(c.x() + 4, c.y() - 2);
    p.setPen(QPen(kDisabledText, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
}

}  // namespace ui::qt
