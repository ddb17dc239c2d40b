// SPDX-License-Identifier: MIT
// A colour palette: a hue/saturation field with a brightness bar. It reports the colour the
// user picks and accepts one set by code. Colours are opaque 0xFFRRGGBB.
// Threads: UI thread only.
#pragma once

#include <cstdint>

#include "ui/control_ui.h"

namespace ui {

class CColorPaletteUI : public CControlUI {
  public:
    const char* GetClass() const override { return "ColorPalette"; }

    std::uint32_t GetSelectColor() const { return color_; }
    // Programmatic: raises nothing. Alpha is forced to 0xFF.
    void SetSelectColor(std::uint32_t argb);

    // User input: the colour under the pointer while dragging (`buttonUp` false: raises
    // "colorchanged") or where the button was released ("colorchangedbuttonup").
    void UserPickColor(std::uint32_t argb, bool buttonUp);

  private:
    std::uint32_t color_ = 0xFF000000;
};

}  // namespace ui
