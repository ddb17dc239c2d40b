// SPDX-License-Identifier: MIT
// Children side by side, left to right: fixed widths as given, the rest shared by the flexible
// ones. Threads: UI thread only.
#pragma once

#include "ui/container_ui.h"

namespace ui {

class CHorizontalLayoutUI : public CContainerUI {
  public:
    const char* GetClass() const override { return "HorizontalLayout"; }

  protected:
    void LayoutChildren(Rect client) override;
};

}  // namespace ui
