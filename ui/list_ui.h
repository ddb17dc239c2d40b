// SPDX-License-Identifier: MIT
// A vertical list of rows (CListLabelElementUI or CListContainerElementUI) with one selected
// row and vertical scrolling. Rows keep their index equal to their position.
// Threads: UI thread only.
#pragma once

#include "ui/list_owner_base.h"
#include "ui/vertical_layout_ui.h"

namespace ui {

class CListUI : public CListOwnerBase<CVerticalLayoutUI> {
  public:
    const char* GetClass() const override { return "List"; }

    void RemoveAll() override;

    // Height of rows that fix none (the skin's "itemheight"); 0 = the row's own.
    int GetItemHeight() const { return itemHeight_; }
    void SetItemHeight(int cy);
    // Top of row `index` in list pixels and its height, from the rows' fixed heights.
    int GetRowTop(int index) const;
    int GetRowHeight(int index) const;

    // Scrolls so that row `index` is in view; out-of-range indexes do nothing. Also remembered
    // (GetEnsureVisibleRequest) so that a view laying out later scrolls to the same row.
    void EnsureVisible(int index);
    int GetEnsureVisibleRequest() const { return ensureVisible_; }
    // The later of EnsureVisible and EndDown wins.
    void EndDown() override;

    void SetAttribute(const std::string& name, const std::string& value) override;

  protected:
    void LayoutChildren(Rect client) override;
    // The selected row is scrolled into view.
    void OnSelectionMoved(int index) override;

  private:
    int itemHeight_ = 0;
    int ensureVisible_ = -1;
};

}  // namespace ui
