// SPDX-License-Identifier: MIT
#include "ui/container_ui.h"

#include <algorithm>

#include "ui/paint_manager_ui.h"
#include "ui/view.h"

namespace ui {

// Keeps an owned, ordered list of children and carries tree membership, language reloads and
// layout down to them. Adding or removing a child informs the view and requests an update only
// while a manager is set; a subtree built earlier gets its manager later through SetManager.
// SetPos derives the client rectangle and hands it to LayoutChildren, whose calls to the
// children's SetPos repeat the process a level down. The scroll position is kept within 0 and the
// scroll range.
CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    // Children go first, while this object is still a container they can reap themselves from.
    while (!items_.empty()) items_.pop_back();
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

int CContainerUI::GetItemIndex(const CControlUI* control) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == control) return static_cast<int>(i);
    }
    return -1;
}

void CContainerUI::Adopt(CControlUI* control) {
    // Without a manager only the parent link is set and registration is skipped; it follows when
    // this container itself enters a tree.
    control->SetManager(manager_, this, manager_ != nullptr);
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (control == nullptr) return false;
    if (index < 0 || index > GetCount()) {
        // Ownership passes even on failure, so the caller must not use or delete the pointer after
        // a false result.
        delete control;
        return false;
    }
    items_.insert(items_.begin() + index, std::unique_ptr<CControlUI>(control));
    Adopt(control);
    if (manager_ != nullptr) {
        // The view hears of the child only once it is in the list and knows its manager and
        // parent.
        GetView().OnControlAdded(this, control, index);
        manager_->NeedUpdate();
    }
    NotifyChanged(Property::Items);
    return true;
}

bool CContainerUI::Remove(CControlUI* control) {
    // A null pointer or a control that is not a direct child gives index -1, which RemoveAt
    // refuses.
    return RemoveAt(GetItemIndex(control));
}

bool CContainerUI::RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) return false;
    CControlUI* child = items_[static_cast<std::size_t>(index)].get();
    // The view is told while the child is still alive and listed.
    if (manager_ != nullptr) GetView().OnControlRemoved(this, child);
    std::unique_ptr<CControlUI> gone = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    // The child is destroyed after it has left the list, so code run by its destructor no longer
    // finds it here.
    gone.reset();
    if (manager_ != nullptr) manager_->NeedUpdate();
    NotifyChanged(Property::Items);
    return true;
}

void CContainerUI::RemoveAll() {
    while (!items_.empty()) RemoveAt(GetCount() - 1);
    SetScrollPos(0);
}

CControlUI* CContainerUI::FindSubControl(const std::string& name) const {
    if (GetName() == name) return const_cast<CContainerUI*>(this);
    for (const auto& item : items_) {
        if (item->GetName() == name) return item.get();
        if (auto* c = dynamic_cast<CContainerUI*>(item.get())) {
            if (CControlUI* found = c->FindSubControl(name)) return found;
        }
    }
    return nullptr;
}

void CContainerUI::SetInset(Rect inset) {
    inset_ = inset;
    if (manager_ != nullptr) manager_->NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
    childPadding_ = padding;
    if (manager_ != nullptr) manager_->NeedUpdate();
}

void CContainerUI::SetScrollPos(int pos) {
    // With a range of 200, 250 becomes 200 and -5 becomes 0; with no range the position stays 0.
    pos = std::clamp(pos, 0, std::max(0, scrollRange_));
    if (pos == scrollPos_) return;
    scrollPos_ = pos;
    NotifyChanged(Property::Scroll);
    if (manager_ != nullptr) manager_->NeedUpdate();
}

void CContainerUI::SetScrollRange(int range) {
    scrollRange_ = std::max(0, range);
    if (scrollPos_ > scrollRange_) {
        // A shrinking range pulls the position back, so it never points past the end.
        scrollPos_ = scrollRange_;
        NotifyChanged(Property::Scroll);
    }
}

void CContainerUI::EndDown() {
    endDownPending_ = true;
    if (scrollRange_ > 0 && scrollPos_ != scrollRange_) {
        scrollPos_ = scrollRange_;
        if (manager_ != nullptr) manager_->NeedUpdate();
    }
    // Raised even when the position did not move, so that the view learns of the pending request.
    NotifyChanged(Property::Scroll);
}

void CContainerUI::SetAttribute(const std::string& name, const std::string& value) {
    Rect rc;
    if (name == "inset") {
        if (ParseRect(value, rc)) SetInset(rc);
    } else if (name == "childpadding") {
        SetChildPadding(SkinInt(value));
    }
    // The base stores the value as written, even an inset that did not parse.
    CControlUI::SetAttribute(name, value);
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CContainerUI* parent, bool init) {
    // This control is registered before its children, so parents always come first.
    CControlUI::SetManager(manager, parent, init);
    for (auto& item : items_) item->SetManager(manager, this, init);
}

void CContainerUI::ReloadText() {
    CControlUI::ReloadText();
    for (auto& item : items_) item->ReloadText();
}

void CContainerUI::SetPos(Rect rc) {
    // The base returns early for an unchanged rectangle, but the layout below still runs, so a new
    // inset or child size takes effect in a box that did not move.
    CControlUI::SetPos(rc);
    Rect client{rc.left + inset_.left, rc.top + inset_.top, rc.right - inset_.right,
                rc.bottom - inset_.bottom};
    // Insets wider than the box collapse the client area to zero: a width of 20 with 15 on both
    // sides would otherwise end left of its start.
    if (client.right < client.left) client.right = client.left;
    if (client.bottom < client.top) client.bottom = client.top;
    LayoutChildren(client);
}

void CContainerUI::LayoutChildren(Rect client) {
    for (auto& item : items_) {
        if (!item->IsVisible()) continue;
        if (item->IsFloat()) {
            const Rect f = item->GetFloatPos();
            item->SetPos({GetPos().left + f.left, GetPos().top + f.top, GetPos().left + f.right,
                          GetPos().top + f.bottom});
            continue;
        }
        const Rect pad = item->GetPadding();
        Rect rc{client.left + pad.left, client.top + pad.top, client.right - pad.right,
                client.bottom - pad.bottom};
        // A fixed size replaces the far edge and keeps the near one: in a client from 0 to 200
        // with padding 10, a width of 50 gives 10 to 60, a flexible one 10 to 190.
        if (item->GetFixedWidth() > 0) rc.right = rc.left + item->GetFixedWidth();
        if (item->GetFixedHeight() > 0) rc.bottom = rc.top + item->GetFixedHeight();
        item->SetPos(rc);
    }
}

}  // namespace ui
