// SPDX-License-Identifier: MIT
#include "ui/combo_ui.h"

#include <cstdio>

#include "ui/list_label_element_ui.h"

namespace ui {

// Ties the closed field's text to the selected item: GetText reads the item on each call, while
// selection moves and language reloads only tell the view to read again.
void CComboUI::OnSelectionMoved(int) {
    NotifyChanged(Property::Text);
}

std::string CComboUI::GetText() const {
    // An index outside the items yields null and so an empty text.
    const CControlUI* item = GetItemAt(GetCurSel());
    return item == nullptr ? std::string() : item->GetText();
}

void CComboUI::ReloadText() {
    CContainerUI::ReloadText();
    if (GetCurSel() >= 0) NotifyChanged(Property::Text);
}

void CComboUI::LayoutChildren(Rect) {}

}  // namespace ui
