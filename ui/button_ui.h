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

    std::string GetNormalImage() const { return GetAttribute("normalimage"); }
    void SetNormalImage(const std::string& image);

    // Raises "click"; false when hidden or disabled.
    bool Activate() override;
};

}  // namespace ui
