// SPDX-License-Identifier: MIT
// A line of text. Alignment, font and colours are attributes the view reads
// (GetAttribute("align"), "font", "textcolor", ...). Threads: UI thread only.
#pragma once

#include "ui/control_ui.h"

namespace ui {

class CLabelUI : public CControlUI {
  public:
    const char* GetClass() const override { return "Label"; }

    std::uint32_t GetTextColor() const { return textColor_; }
    // Font id of the skin's Font elements; -1 = the window's default font.
    int GetFont() const { return font_; }

    void SetAttribute(const std::string& name, const std::string& value) override;

  private:
    std::uint32_t textColor_ = 0;
    int font_ = -1;
};

}  // namespace ui
