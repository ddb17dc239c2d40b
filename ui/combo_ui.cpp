#include "ui/combo_ui.h"

#include <cstdio>

#include "ui/list_label_element_ui.h"

namespace ui {

void CComboUI::Renumber(int from) {
    for (int i = from; i < GetCount(); ++i) {
        if (auto* item = dynamic_cast<IListItemUI*>(GetItemAt(i))) {
            item->SetOwner(this);
            item->SetIndex(i);
        }
    }
}

bool CComboUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CComboUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) return false;
    if (curSel_ >= index) ++curSel_;
    Renumber(index);
    return true;
}

bool CComboUI::RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) return false;
    const bool wasSelected = index == curSel_;
    if (wasSelected) {
        curSel_ = -1;
    } else if (curSel_ > index) {
        --curSel_;
    }
    if (!CContainerUI::RemoveAt(index)) return false;
    Renumber(index);
    if (wasSelected) NotifyChanged(Property::Selected);
    return true;
}

bool CComboUI::Remove(CControlUI* control) {
    return RemoveAt(GetItemIndex(control));
}

void CComboUI::RemoveAll() {
    const bool had = curSel_ >= 0;
    curSel_ = -1;
    CContainerUI::RemoveAll();
    if (had) NotifyChanged(Property::Selected);
}

bool CComboUI::SelectItem(int index, bool takeFocus, bool triggerEvent) {
    auto* item = dynamic_cast<IListItemUI*>(GetItemAt(index));
    if (item == nullptr) {
        if (curSel_ >= 0) {
            if (auto* old = dynamic_cast<IListItemUI*>(GetItemAt(curSel_))) old->Select(false);
            curSel_ = -1;
            NotifyChanged(Property::Selected);
            NotifyChanged(Property::Text);
        }
        return false;
    }
    if (index == curSel_) return true;
    const int old = curSel_;
    if (auto* oldItem = dynamic_cast<IListItemUI*>(GetItemAt(old))) oldItem->Select(false);
    item->Select(true);
    curSel_ = index;
    NotifyChanged(Property::Selected);
    NotifyChanged(Property::Text);
    if (takeFocus) SetFocus();
    if (triggerEvent) Notify(kNotifyItemSelect, static_cast<os::WParam>(index), old);
    return true;
}

std::string CComboUI::GetText() const {
    const CControlUI* item = GetItemAt(curSel_);
    return item == nullptr ? std::string() : item->GetText();
}

void CComboUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "dropboxsize") {
        int cx = 0, cy = 0;
        if (std::sscanf(value.c_str(), "%d,%d", &cx, &cy) == 2) dropBox_ = {cx, cy};
    }
    CContainerUI::SetAttribute(name, value);
}

void CComboUI::ReloadText() {
    CContainerUI::ReloadText();
    if (curSel_ >= 0) NotifyChanged(Property::Text);
}

void CComboUI::LayoutChildren(Rect) {}

}  // namespace ui
