// SPDX-License-Identifier: MIT
#include "ui/button_ui.h"

namespace ui {

bool CButtonUI::Activate() {
    if (!CControlUI::Activate()) return false;
    Notify(kNotifyClick);
    return true;
}

}  // namespace ui
