// SPDX-License-Identifier: MIT
// The root of a menu skin: a vertical list of menu items. Threads: UI thread only.
#pragma once

#include "ui/list_ui.h"

namespace ui {

class CMenuElementUI;

class CMenuUI : public CListUI {
  public:
    const char* GetClass() const override { return "Menu"; }

    // Items that are visible.
    int GetVisibleItemCount() const;
    // nullptr when no item has the name (compared without regard to case).
    CMenuElementUI* FindItem(const std::string& name) const;
};

}  // namespace ui
