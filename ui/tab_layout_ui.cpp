// SPDX-License-Identifier: MIT
#include "ui/tab_layout_ui.h"

#include <cstdlib>

#include "ui/paint_manager_ui.h"

namespace ui {

// Keeps one child index as the shown page and corrects it as children come and go. Selecting
// stores the index, tells the view through a property notice, asks for a new layout and only then
// raises the event. Selecting the page already shown succeeds without any of this. Layout places
// just the current page.
bool CTabLayoutUI::SelectItem(int index, bool triggerEvent) {
    if (index < 0 || index >= GetCount()) return false;
    if (index == curSel_) return true;
    const int old = curSel_;
    curSel_ = index;
    NotifyChanged(Property::Selected);
    if (manager_ != nullptr) manager_->NeedUpdate();
    if (triggerEvent) Notify(kNotifyTabSelect, static_cast<os::WParam>(curSel_), old);
    return true;
}

bool CTabLayoutUI::SelectItem(CControlUI* page, bool triggerEvent) {
    return SelectItem(GetItemIndex(page), triggerEvent);
}

bool CTabLayoutUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) return false;
    // An insert at or before the shown page shifts it: with page 1 shown, adding at 0 makes it
    // page 2. With none shown, the page arriving at the initial index is taken; if that is 2, the
    // first two adds select nothing.
    if (curSel_ >= index) {
        ++curSel_;
    } else if (curSel_ < 0 && index == initialSel_) {
        curSel_ = index;
    }
    return true;
}

bool CTabLayoutUI::RemoveAt(int index) {
    if (!CContainerUI::RemoveAt(index)) return false;
    if (curSel_ == index) {
        // Removing the shown page falls back to the first one, or to -1 when none is left.
        curSel_ = GetCount() > 0 ? 0 : -1;
        NotifyChanged(Property::Selected);
    } else if (curSel_ > index) {
        // Same page, new index: with 3 shown, removing 1 leaves 2.
        --curSel_;
    }
    return true;
}

void CTabLayoutUI::RemoveAll() {
    CContainerUI::RemoveAll();
    curSel_ = -1;
}

void CTabLayoutUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "selectedid") {
        initialSel_ = SkinInt(value);
        // Pages that already exist are selected at once and without an event; otherwise AddAt
        // selects the page when it arrives.
        if (initialSel_ < GetCount()) SelectItem(initialSel_, false);
    }
    CContainerUI::SetAttribute(name, value);
}

void CTabLayoutUI::LayoutChildren(Rect client) {
    // Only the shown page is laid out; the others keep their last rectangles.
    CControlUI* page = GetItemAt(curSel_);
    if (page == nullptr || !page->IsVisible()) return;
    const Rect pad = page->GetPadding();
    page->SetPos({client.left + pad.left, client.top + pad.top, client.right - pad.right,
                  client.bottom - pad.bottom});
}

}  // namespace ui
