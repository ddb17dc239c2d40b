// SPDX-License-Identifier: MIT
#include "ui/qt/list_row_painter.h"

#include "ui/label_ui.h"
#include "ui/list_owner_ui.h"
#include "ui/qt/skin_look.h"

namespace ui::qt {

// Paints a row from two sources: the row's own look and the attributes of the list that owns it,
// which is looked up at each use because a row can exist before it has an owner. Without an owner
// the row's own colours are used.
ListRowPainter::ListRowPainter(const ui::CControlUI* row, const ui::IListItemUI* item,
                               const ui::CLabelUI* label)
    : ControlPainter(row), item_(item), label_(label) {}

const ui::CControlUI* ListRowPainter::Owner() const {
    // Owners are lists and combo boxes, controls both.
    return dynamic_cast<const ui::CControlUI*>(item_->GetOwner());
}

bool ListRowPainter::Selected() const {
    return item_->IsSelected();
}

// Either side can switch the ellipsis on; the list cannot switch it off for a row that asks for
// it.
bool ListRowPainter::EndEllipsis() const {
    if (ControlPainter::EndEllipsis()) return true;
    const ui::CControlUI* owner = Owner();
    return owner != nullptr && SkinLook::AttrBool(owner, "itemendellipsis");
}

QMargins ListRowPainter::TextPadding() const {
    QMargins pad = ControlPainter::TextPadding();
    // isNull() is true only when all four margins are 0, so a row with just a top padding keeps 0
    // at its sides.
    if (pad.isNull()) pad = QMargins(8, 0, 8, 0);
    return pad;
}

void ListRowPainter::Paint(QPainter& p, const QRect& r, const PaintState& s) const {
    const ui::CControlUI* owner = Owner();
    const bool sel = Selected();
    QColor bk = OwnBkColor();
    QColor text = kDefaultText;
    if (label_ != nullptr && label_->GetTextColor() != 0)
        text = SkinLook::FromArgb(label_->GetTextColor());
    if (owner != nullptr) {
        // Selection is tested first, so a selected row under the pointer keeps the selected
        // colour.
        if (sel) {
            bk = SkinLook::AttrColor(owner, "itemselectedbkcolor", QColor(0x2B, 0x4F, 0x4B));
        } else if (s.hot) {
            bk = SkinLook::AttrColor(owner, "itemhotbkcolor", QColor(255, 255, 255, 16));
        }
        // Each colour is the fallback of the next: default, label, list, then the list's selected
        // colour.
        text = SkinLook::AttrColor(owner, "itemtextcolor", text);
        if (sel) text = SkinLook::AttrColor(owner, "itemselectedtextcolor", text);
    }
    PaintBackground(p, r, bk, OwnBorderColor());
    PaintText(p, r, text, Qt::AlignLeft, s);
}

}  // namespace ui::qt
