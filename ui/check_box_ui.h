// SPDX-License-Identifier: MIT
// A check box: an option without a group whose change is reported as "checkclick" (wParam = 1
// when now checked, else 0). Threads: UI thread only.
#pragma once

#include "ui/option_ui.h"

namespace ui {

class CCheckBoxUI : public COptionUI {
  public:
    const char* GetClass() const override { return "CheckBox"; }

    bool GetCheck() const { return IsSelected(); }
    // Without `triggerEvent` nothing is raised.
    void SetCheck(bool check, bool triggerEvent = false) { Selected(check, triggerEvent); }

    // A user click: "click", then the state toggles and "checkclick" is raised.
    bool Activate() override;

  protected:
    void NotifySelection() override;
};

}  // namespace ui
