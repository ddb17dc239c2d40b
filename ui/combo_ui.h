// SPDX-License-Identifier: MIT
// A combo box: a closed field showing the selected item, whose items (CListLabelElementUI
// children) drop down when opened. Threads: UI thread only.
#pragma once

#include "ui/container_ui.h"
#include "ui/list_owner_base.h"

namespace ui {

class CComboUI : public CListOwnerBase<CContainerUI> {
  public:
    const char* GetClass() const override { return "Combo"; }

    // The selected item's text (empty when none).
    std::string GetText() const override;
    // The closed field shows the selected item's text, which may be a language text.
    void ReloadText() override;

  protected:
    // Combo items are not laid out inside the closed field.
    void LayoutChildren(Rect client) override;
    // The closed field shows the selected item's text.
    void OnSelectionMoved(int index) override;
};

}  // namespace ui
