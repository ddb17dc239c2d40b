// SPDX-License-Identifier: MIT
// An item of a menu. Activate() (the user's click) posts the menu command to the menu's owner
// and closes the menu. Threads: UI thread only.
#pragma once

#include "ui/list_label_element_ui.h"

namespace ui {

class CMenuElementUI : public CListLabelElementUI {
  public:
    const char* GetClass() const override { return "MenuElement"; }

    // Height of the item: the skin's "height", else 22.
    int GetItemHeight() const;
    const std::string& GetIcon() const { return icon_; }
    bool IsChecked() const { return checked_; }
    void SetChecked(bool checked);

    bool Activate() override;
    void SetAttribute(const std::string& name, const std::string& value) override;

  private:
    std::string icon_;
    bool checked_ = false;
};

}  // namespace ui
