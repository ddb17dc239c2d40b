// SPDX-License-Identifier: MIT
// Rows of a list: the list's item colours ("itemselectedbkcolor", "itemhotbkcolor",
// "itemtextcolor", "itemselectedtextcolor"), its "itemendellipsis", and a padding of 8 pixels
// on either side when the row gives none. Threads: UI thread only.
#pragma once

#include "ui/qt/control_painter.h"

namespace ui {
class CLabelUI;
class IListItemUI;
}  // namespace ui

namespace ui::qt {

class ListRowPainter : public ControlPainter {
  public:
    // `label` is the same row when it is a text row, else nullptr (a row of controls).
    ListRowPainter(const ui::CControlUI* row, const ui::IListItemUI* item,
                   const ui::CLabelUI* label);
    void Paint(QPainter& p, const QRect& r, const PaintState& s) const override;
    bool ShowsText() const override { return true; }
    bool EndEllipsis() const override;
    QMargins TextPadding() const override;
    bool Selected() const override;

  private:
    // The list the row is in; nullptr before it is added to one.
    const ui::CControlUI* Owner() const;

    const ui::IListItemUI* item_;
    const ui::CLabelUI* label_;
};

}  // namespace ui::qt
