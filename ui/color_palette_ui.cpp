// SPDX-License-Identifier: MIT
#include "ui/color_palette_ui.h"

namespace ui {

// Holds one opaque colour: alpha is forced before the comparison, so 0x00112233 equals a stored
// 0xFF112233, and user picks go through the same setter.
void CColorPaletteUI::SetSelectColor(std::uint32_t argb) {
    argb |= 0xFF000000u;
    if (argb == color_) return;
    color_ = argb;
    NotifyChanged(Property::Value);
}

void CColorPaletteUI::UserPickColor(std::uint32_t argb, bool buttonUp) {
    if (!IsEnabled()) return;
    SetSelectColor(argb);
    // Raised even when the colour stayed the same, so a release after a drag is still reported.
    Notify(buttonUp ? kNotifyColorChangedButtonUp : kNotifyColorChanged, color_);
}

}  // namespace ui
