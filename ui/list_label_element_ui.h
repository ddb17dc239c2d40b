// SPDX-License-Identifier: MIT
// A plain text row of a list or combo box. Activate() (the user's click) selects it through
// its owner with a notification. Threads: UI thread only.
#pragma once

#include "ui/label_ui.h"
#include "ui/list_owner_base.h"

namespace ui {

class CListLabelElementUI : public CListItemBase<CLabelUI> {
  public:
    const char* GetClass() const override { return "ListLabelElement"; }
};

}  // namespace ui
