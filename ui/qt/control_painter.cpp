// SPDX-License-Identifier: MIT
#include "ui/qt/control_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include "ui/control_ui.h"
#include "ui/qt/skin_look.h"

namespace ui::qt {

namespace {

// Draws what the painters share: the box with its fill, image and border, and the text. Paint
// draws the box alone; a derived painter such as the button's calls PaintBackground and then
// PaintText with colours it has chosen. Colours, sizes and padding are read from the control on
// each call, so a changed attribute shows at the next paint.
QPainterPath Rounded(const QRectF& r, const QRect& round) {
    // "borderround" gives the corner ellipse's width and height, as the skins write them.
    QPainterPath path;
    const double rx = round.left() / 2.0, ry = round.top() / 2.0;
    if (rx > 0 || ry > 0) {
        // With the halving above, "8,6" gives radii 4 and 3, and "8,0" uses 4 for both.
        path.addRoundedRect(r, rx, ry > 0 ? ry : rx);
    } else {
        path.addRect(r);
    }
    return path;
}

// "borderround" is "cx,cy" (two numbers) in the skins.
QRect RoundOf(const ui::CControlUI* c) {
    const QStringList parts = QString::fromStdString(c->GetAttribute("borderround")).split(',');
    if (parts.size() < 2) return QRect(0, 0, 0, 0);
    // The rectangle only carries the pair: left holds cx and top holds cy. A single number, as in
    // "8", has already returned as no rounding.
    return QRect(parts[0].toInt(), parts[1].toInt(), 0, 0);
}

}  // namespace

void ControlPainter::Paint(QPainter& p, const QRect& r, const PaintState&) const {
    PaintBackground(p, r, OwnBkColor(), OwnBorderColor());
}

bool ControlPainter::EndEllipsis() const {
    return SkinLook::AttrBool(control_, "endellipsis");
}

QMargins ControlPainter::TextPadding() const {
    return SkinLook::AttrMargins(control_, "textpadding");
}

QColor ControlPainter::OwnBkColor() const {
    return SkinLook::FromArgb(control_->GetBkColor());
}

QColor ControlPainter::OwnBorderColor() const {
    return SkinLook::AttrColor(control_, "bordercolor");
}

void ControlPainter::PaintBackground(QPainter& p, const QRect& r, const QColor& bk,
                                     const QColor& borderColor) const {
    const ui::CControlUI* c = control_;
    // A border colour without a size means a border of 1 pixel.
    const int border =
        SkinLook::AttrInt(c, "bordersize", c->GetAttribute("bordercolor").empty() ? 0 : 1);
    const QRect round = RoundOf(c);
    // The pen is centred on the path, so half its width comes off each side to keep the stroke
    // inside r: a border of 2 insets by 1.
    const QRectF rf = QRectF(r).adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0);
    const QPainterPath path = Rounded(rf, round);
    if (bk.isValid() && bk.alpha() > 0) p.fillPath(path, bk);
    // Drawn over the fill but before the border, so the image cannot hide the border.
    SkinLook::DrawImage(p, SkinLook::Image(c->GetBkImage()), r);
    if (border > 0 && borderColor.isValid() && borderColor.alpha() > 0) {
        p.setPen(QPen(borderColor, border));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

void ControlPainter::PaintText(QPainter& p, const QRect& r, QColor color, int defaultAlign,
                               const PaintState& s) const {
    const QString text = QString::fromStdString(control_->GetText());
    if (text.isEmpty()) return;
    if (Selected()) color = SkinLook::AttrColor(control_, "selectedtextcolor", color);
    // Comes after the selection so that a control both selected and disabled takes the disabled
    // colour.
    if (!s.enabled) color = SkinLook::AttrColor(control_, "disabledtextcolor", kDisabledText);
    const QRect area = r.marginsRemoved(TextPadding());
    const bool wrap = SkinLook::AttrBool(control_, "wordwrap");
    int flags = SkinLook::Alignment(control_, defaultAlign);
    // Wrapped text starts at the top when the skin gives no "valign".
    if (wrap)
        flags = (flags & ~Qt::AlignVCenter) | Qt::TextWordWrap |
                (control_->GetAttribute("valign").empty() ? Qt::AlignTop : 0);
    p.setFont(SkinLook::Font(control_));
    p.setPen(color);
    QString shown = text;
    if (!wrap && EndEllipsis()) {
        // Measures with the painter's font, so setFont has to come first.
        shown = QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, area.width());
    }
    p.drawText(area, flags, shown);
}

}  // namespace ui::qt
