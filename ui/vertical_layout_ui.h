// SPDX-License-Identifier: MIT
// Children stacked top to bottom: fixed heights as given, the rest shared by the flexible ones.
// Threads: UI thread only.
#pragma once

#include "ui/container_ui.h"

namespace ui {

class CVerticalLayoutUI : public CContainerUI {
  public:
    const char* GetClass() const override { return "VerticalLayout"; }

  protected:
    void LayoutChildren(Rect client) override;
};

}  // namespace ui
