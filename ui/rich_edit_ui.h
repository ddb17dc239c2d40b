// SPDX-License-Identifier: MIT
// The rich edit of the skins: on Linux the same one-line field as CEditUI, so code written for
// either kind finds both. Threads: UI thread only.
#pragma once

#include "ui/edit_ui.h"

namespace ui {

class CRichEditUI : public CEditUI {
  public:
    const char* GetClass() const override { return "RichEdit"; }
};

}  // namespace ui
