// SPDX-License-Identifier: MIT
#include "ui/label_ui.h"

#include <cstdlib>

#include "ui/text_ui.h"

namespace ui {

void CLabelUI::SetAttribute(const std::string& name, const std::string& value) {
    std::uint32_t color = 0;
    if (name == "textcolor") {
        // Parsed into a local first, so a value ParseColor rejects leaves the previous colour in
        // place.
        if (ParseColor(value, color)) textColor_ = color;
    } else if (name == "font") {
        font_ = SkinInt(value);
    }
    // Handled names are passed on to the base as well.
    CControlUI::SetAttribute(name, value);
}

}  // namespace ui
