// SPDX-License-Identifier: MIT
// Pages on top of each other, one shown at a time. Selecting a page shows that child and hides
// the others (their own visible flags are left alone; IsPageShown tells the view).
// Threads: UI thread only.
#pragma once

#include "ui/container_ui.h"

namespace ui {

class CTabLayoutUI : public CContainerUI {
  public:
    const char* GetClass() const override { return "TabLayout"; }

    int GetCurSel() const { return curSel_; }
    // Out-of-range indexes are refused (false, nothing changes). Raises "tabselect" (wParam =
    // new page, lParam = old page) when the page changes and `triggerEvent` is set.
    bool SelectItem(int index, bool triggerEvent = true);
    bool SelectItem(CControlUI* page, bool triggerEvent = true);
    // Whether child `index` is the shown page.
    bool IsPageShown(int index) const { return index == curSel_; }

    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool RemoveAt(int index) override;
    void RemoveAll() override;
    void SetAttribute(const std::string& name, const std::string& value) override;

  protected:
    void LayoutChildren(Rect client) override;

  private:
    int curSel_ = -1;
    int initialSel_ = 0;
};

}  // namespace ui
