// SPDX-License-Identifier: MIT
#include "ui/button_ui.h"

namespace ui {

void CButtonUI::SetNormalImage(const std::string& image) {
    SetAttribute("normalimage", image);
}

bool CButtonUI::Activate() {
    if (!CControlUI::Activate()) return false;
    Notify(kNotifyClick);
    return true;
}

}  // namespace ui
