// SPDX-License-Identifier: MIT
// Text that may wrap over several lines. Threads: UI thread only.
#pragma once

#include "ui/label_ui.h"

namespace ui {

class CTextUI : public CLabelUI {
  public:
    const char* GetClass() const override { return "Text"; }
};

}  // namespace ui
