// SPDX-License-Identifier: MIT
#include "ui/menu_ui.h"

#include <cstdlib>

#include "os/text.h"
#include "ui/menu_element_ui.h"
#include "ui/menu_wnd.h"
#include "ui/paint_manager_ui.h"

namespace ui {

namespace {
constexpr int kDefaultItemHeight = 22;
}

int CMenuUI::GetVisibleItemCount() const {
    int n = 0;
    for (int i = 0; i < GetCount(); ++i) {
        if (auto* item = dynamic_cast<CMenuElementUI*>(GetItemAt(i)); item && item->IsVisible()) {
            ++n;
        }
    }
    return n;
}

CMenuElementUI* CMenuUI::FindItem(const std::string& name) const {
    const std::u16string wanted = os::Utf8ToUtf16(name);
    for (int i = 0; i < GetCount(); ++i) {
        auto* item = dynamic_cast<CMenuElementUI*>(GetItemAt(i));
        if (item != nullptr && os::EqualsIgnoreCase(os::Utf8ToUtf16(item->GetName()), wanted)) {
            return item;
        }
    }
    return nullptr;
}

int CMenuElementUI::GetItemHeight() const {
    return GetFixedHeight() > 0 ? GetFixedHeight() : kDefaultItemHeight;
}

void CMenuElementUI::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    NotifyChanged(Property::Selected);
}

bool CMenuElementUI::Activate() {
    if (!CControlUI::Activate()) return false;
    if (manager_ == nullptr) return false;
    if (auto* menu = dynamic_cast<CMenuWnd*>(CWindowWnd::FromHandle(manager_->GetPaintWindow()))) {
        menu->OnItemClick(this);
        return true;
    }
    return false;
}

void CMenuElementUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "icon") icon_ = value;
    if (name == "checked") checked_ = ParseBool(value);
    CListLabelElementUI::SetAttribute(name, value);
}

}  // namespace ui
