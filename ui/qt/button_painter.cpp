// SPDX-License-Identifier: MIT
#include "ui/qt/button_painter.h"

#include <QPainter>

#include "ui/button_ui.h"
#include "ui/option_ui.h"
#include "ui/qt/skin_look.h"

namespace ui::qt {

// Paints a button in layers: background and border, state image, foreground image, then text.
// Paint works out the background colour and the state image separately, each time letting a later
// state replace an earlier choice. A plain button has a null option_, so Selected is false and the
// selection branches drop out.
ButtonPainter::ButtonPainter(const ui::CButtonUI* button, const ui::COptionUI* option)
    : LabelPainter(button), option_(option) {}

bool ButtonPainter::Selected() const {
    return option_ != nullptr && option_->IsSelected();
}

void ButtonPainter::Paint(QPainter& p, const QRect& r, const PaintState& s) const {
    const ui::CControlUI* c = control_;
    const bool sel = Selected();
    // A selected option with a colour of its own keeps it under the pointer and shows no border.
    const bool selectedColour =
        sel && option_ != nullptr && !c->GetAttribute("selectedbkcolor").empty();
    QColor bk = OwnBkColor();
    if (sel) bk = SkinLook::AttrColor(c, "selectedbkcolor", bk);
    if (s.pressed && s.hot) {
        bk = SkinLook::AttrColor(c, "pushedbkcolor",
                                 bk.isValid() && bk.alpha() > 0 ? bk.lighter(125) : bk);
    } else if (s.hot && s.enabled && !selectedColour) {
        // A fully transparent background has nothing to lighten, so a faint white veil (alpha 18
        // of 255) marks the hover instead.
        const QColor derived = bk.alpha() > 0 ? bk.lighter(118) : QColor(255, 255, 255, 18);
        bk = SkinLook::AttrColor(c, "hotbkcolor", derived);
    }
    // The invalid colour makes PaintBackground leave out the border stroke.
    PaintBackground(p, r, bk, selectedColour ? QColor() : OwnBorderColor());
    std::string image = c->GetAttribute("normalimage");
    // From here the last match wins: with all images given, an option that is selected and pressed
    // shows "pushedimage", not "selectedimage".
    if (sel && !c->GetAttribute("selectedimage").empty()) image = c->GetAttribute("selectedimage");
    if (!s.enabled && !c->GetAttribute("disabledimage").empty())
        image = c->GetAttribute("disabledimage");
    if (s.hot && !c->GetAttribute("hotimage").empty() && !sel) image = c->GetAttribute("hotimage");
    if (s.pressed && !c->GetAttribute("pushedimage").empty())
        image = c->GetAttribute("pushedimage");
    SkinLook::DrawImage(p, SkinLook::Image(image), r);
    SkinLook::DrawImage(p, SkinLook::Image(c->GetAttribute("foreimage")), r);
    PaintText(p, r, TextColor(), Qt::AlignHCenter, s);
}

}  // namespace ui::qt
