// SPDX-License-Identifier: MIT
// A list row that holds controls of its own, usually built from a skin file of its own
// (CDialogBuilder::Create with the row's file); its labels are found with FindSubControl.
// Threads: UI thread only.
#pragma once

#include "ui/horizontal_layout_ui.h"
#include "ui/list_owner_base.h"

namespace ui {

class CListContainerElementUI : public CListItemBase<CHorizontalLayoutUI> {
  public:
    const char* GetClass() const override { return "ListContainerElement"; }
};

}  // namespace ui
