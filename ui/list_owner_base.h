// SPDX-License-Identifier: MIT
// What lists and combo boxes share, on both sides: the owner numbers its rows by position and
// keeps one selection that follows its row through inserts and removals; a row keeps its
// owner, index and selected flag, and selects itself through its owner when clicked. `Base`
// is the control the owner or row is otherwise. Threads: UI thread only.
#pragma once

#include "ui/control_ui.h"
#include "ui/list_owner_ui.h"
#include "ui/ui_defs.h"

namespace ui {

template <class Base>
class CListOwnerBase : public Base, public IListOwnerUI {
  public:
    // Rows that are no list items are kept but cannot be selected. A removed selected row
    // leaves no selection (and raises nothing); rows after a removed one move up, and the
    // selection follows its row.
    bool Add(CControlUI* control) override { return AddAt(control, this->GetCount()); }
    bool AddAt(CControlUI* control, int index) override {
        if (!Base::AddAt(control, index)) return false;
        if (curSel_ >= index) ++curSel_;
        Renumber(index);
        return true;
    }
    bool RemoveAt(int index) override {
        if (index < 0 || index >= this->GetCount()) return false;
        const bool wasSelected = index == curSel_;
        if (wasSelected) {
            curSel_ = -1;
        } else if (curSel_ > index) {
            --curSel_;
        }
        if (!Base::RemoveAt(index)) return false;
        Renumber(index);
        if (wasSelected) this->NotifyChanged(Property::Selected);
        return true;
    }
    bool Remove(CControlUI* control) override { return RemoveAt(this->GetItemIndex(control)); }
    void RemoveAll() override {
        const bool had = curSel_ >= 0;
        curSel_ = -1;
        Base::RemoveAll();
        if (had) this->NotifyChanged(Property::Selected);
    }

    bool SelectItem(int index, bool takeFocus = false, bool triggerEvent = true) override {
        auto* item = dynamic_cast<IListItemUI*>(this->GetItemAt(index));
        if (item == nullptr) {
            if (curSel_ >= 0) {
                if (auto* old = dynamic_cast<IListItemUI*>(this->GetItemAt(curSel_))) {
                    old->Select(false);
                }
                curSel_ = -1;
                this->NotifyChanged(Property::Selected);
                OnSelectionMoved(-1);
            }
            return false;
        }
        if (index == curSel_) return true;
        const int old = curSel_;
        if (auto* oldItem = dynamic_cast<IListItemUI*>(this->GetItemAt(old)))
            oldItem->Select(false);
        item->Select(true);
        curSel_ = index;
        this->NotifyChanged(Property::Selected);
        OnSelectionMoved(index);
        if (takeFocus) this->SetFocus();
        if (triggerEvent) this->Notify(kNotifyItemSelect, static_cast<os::WParam>(index), old);
        return true;
    }
    int GetCurSel() const override { return curSel_; }

  protected:
    // After the selection moved to `index` (-1: cleared) and its change was announced, before
    // "itemselect" is raised.
    virtual void OnSelectionMoved(int index) { (void)index; }

  private:
    void Renumber(int from) {
        for (int i = from; i < this->GetCount(); ++i) {
            if (auto* item = dynamic_cast<IListItemUI*>(this->GetItemAt(i))) {
                item->SetOwner(this);
                item->SetIndex(i);
            }
        }
    }

    int curSel_ = -1;
};

template <class Base>
class CListItemBase : public Base, public IListItemUI {
  public:
    int GetIndex() const override { return index_; }
    void SetIndex(int index) override { index_ = index; }
    IListOwnerUI* GetOwner() const override { return owner_; }
    void SetOwner(IListOwnerUI* owner) override { owner_ = owner; }
    bool IsSelected() const override { return selected_; }
    void Select(bool selected) override {
        if (selected == selected_) return;
        selected_ = selected;
        this->NotifyChanged(Property::Selected);
    }

    // The user's click: "itemclick", then the owner selects the row with a notification.
    bool Activate() override {
        if (!CControlUI::Activate()) return false;
        this->Notify("itemclick");
        if (owner_ != nullptr) owner_->SelectItem(index_, true, true);
        return true;
    }

  private:
    IListOwnerUI* owner_ = nullptr;
    int index_ = -1;
    bool selected_ = false;
};

}  // namespace ui
