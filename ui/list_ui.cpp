// SPDX-License-Identifier: MIT
#include "ui/list_ui.h"

#include <algorithm>
#include <cstdlib>

#include "ui/box_layout.h"
#include "ui/list_container_element_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/paint_manager_ui.h"

namespace ui {

namespace {
constexpr int kDefaultRowHeight = 22;
}

void CListUI::RemoveAll() {
    ensureVisible_ = -1;
    CListOwnerBase::RemoveAll();
}

void CListUI::OnSelectionMoved(int index) {
    if (index >= 0) EnsureVisible(index);
}

void CListUI::SetItemHeight(int cy) {
    itemHeight_ = std::max(0, cy);
    if (manager_ != nullptr) manager_->NeedUpdate();
}

int CListUI::GetRowHeight(int index) const {
    const CControlUI* row = GetItemAt(index);
    if (row == nullptr || !row->IsVisible()) return 0;
    if (row->GetFixedHeight() > 0) return row->GetFixedHeight();
    return itemHeight_ > 0 ? itemHeight_ : kDefaultRowHeight;
}

int CListUI::GetRowTop(int index) const {
    int top = 0;
    for (int i = 0; i < index && i < GetCount(); ++i) top += GetRowHeight(i);
    return top;
}

void CListUI::EnsureVisible(int index) {
    if (index < 0 || index >= GetCount()) return;
    ensureVisible_ = index;
    const int view = GetPos().Height() - GetInset().top - GetInset().bottom;
    if (view <= 0) {
        NotifyChanged(Property::Scroll);
        return;
    }
    ensureVisible_ = -1;
    ClearEndDownPending();
    const int top = GetRowTop(index);
    const int bottom = top + GetRowHeight(index);
    int total = 0;
    for (int i = 0; i < GetCount(); ++i) total += GetRowHeight(i);
    SetScrollRange(total - view);
    if (top < GetScrollPos()) {
        SetScrollPos(top);
    } else if (bottom > GetScrollPos() + view) {
        SetScrollPos(bottom - view);
    }
    NotifyChanged(Property::Scroll);
}

void CListUI::EndDown() {
    ensureVisible_ = -1;
    CVerticalLayoutUI::EndDown();
}

void CListUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "itemheight") SetItemHeight(SkinInt(value));
    CVerticalLayoutUI::SetAttribute(name, value);
}

void CListUI::LayoutChildren(Rect client) {
    int y = client.top - GetScrollPos();
    int total = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI* row = GetItemAt(i);
        if (!row->IsVisible() || row->IsFloat()) continue;
        const int h = GetRowHeight(i);
        row->SetPos({client.left, y, client.right, y + h});
        y += h;
        total += h;
    }
    detail::PlaceFloating(*this);
    const int range = std::max(0, total - client.Height());
    SetScrollRange(range);
    if (IsEndDownPending() && range > 0) {
        ClearEndDownPending();
        if (GetScrollPos() != range) SetScrollPos(range);
    }
    if (ensureVisible_ >= 0 && client.Height() > 0) {
        const int want = ensureVisible_;
        ensureVisible_ = -1;
        const int top = GetRowTop(want);
        const int bottom = top + GetRowHeight(want);
        if (top < GetScrollPos()) {
            SetScrollPos(top);
        } else if (bottom > GetScrollPos() + client.Height()) {
            SetScrollPos(bottom - client.Height());
        }
    }
}

}  // namespace ui
