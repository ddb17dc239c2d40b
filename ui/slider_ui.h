// SPDX-License-Identifier: MIT
// A slider: a progress bar the user moves. Threads: UI thread only.
#pragma once

#include "ui/progress_ui.h"

namespace ui {

class CSliderUI : public CProgressUI {
  public:
    const char* GetClass() const override { return "Slider"; }

    int GetChangeStep() const { return step_; }
    void SetChangeStep(int step);

    // User input: the thumb was released at `value` (clamped into the range). Raises
    // "valuechanged" (wParam = the new value) when enabled, also when the value is unchanged,
    // as a release always reports the value.
    void UserSetValue(int value);

    void SetAttribute(const std::string& name, const std::string& value) override;

  private:
    int step_ = 1;
};

}  // namespace ui
