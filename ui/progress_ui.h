// SPDX-License-Identifier: MIT
// A bar between a minimum and a maximum. Values are clamped into the range.
// Threads: UI thread only.
#pragma once

#include "ui/label_ui.h"

namespace ui {

class CProgressUI : public CLabelUI {
  public:
    const char* GetClass() const override { return "Progress"; }

    int GetMinValue() const { return min_; }
    int GetMaxValue() const { return max_; }
    // A maximum below the minimum is raised to it; the value is clamped into the new range.
    void SetMinValue(int min);
    void SetMaxValue(int max);
    int GetValue() const { return value_; }
    // Programmatic: raises nothing.
    virtual void SetValue(int value);

    void SetAttribute(const std::string& name, const std::string& value) override;

  protected:
    int Clamp(int value) const;

  private:
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
};

}  // namespace ui
