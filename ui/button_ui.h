// SPDX-License-Identifier: MIT
// A push button: Activate() raises "click". Its images are attributes ("normalimage",
// "hotimage", "pushedimage", "disabledimage", "foreimage") the view reads.
// Threads: UI thread only.
#pragma once

#include "ui/label_ui.h"

namespace ui {

class CButtonUI : public CLabelUI {
  public:
    const char* GetClass() const override { return "Button"; }

    // Raises "click"; false when hidden or disabled.
    bool Activate() override;
};

}  // namespace ui
