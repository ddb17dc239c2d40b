// SPDX-License-Identifier: MIT
#include "ui/qt/label_painter.h"

#include "ui/label_ui.h"
#include "ui/qt/skin_look.h"

namespace ui::qt {

// Takes the text colour from the label at each paint, so a changed colour shows on the next one.
// The background goes first because the text is drawn over it.
LabelPainter::LabelPainter(const ui::CLabelUI* label) : ControlPainter(label), label_(label) {}

QColor LabelPainter::TextColor() const {
    // A colour of 0 counts as unset.
    return label_->GetTextColor() != 0 ? SkinLook::FromArgb(label_->GetTextColor()) : kDefaultText;
}

void LabelPainter::Paint(QPainter& p, const QRect& r, const PaintState& s) const {
    PaintBackground(p, r, OwnBkColor(), OwnBorderColor());
    PaintText(p, r, TextColor(), Qt::AlignLeft, s);
}

}  // namespace ui::qt
