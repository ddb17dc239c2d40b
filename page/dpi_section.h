// SPDX-License-Identifier: MIT
// The DPI stages section of the device page: for each of the eight stages its option (the
// current stage), slider, label and edit (the stage's DPI) and colour button, and the DPI apply
// and reset buttons. Slider and edit changes stay in the current record until an apply; the
// stage, a colour and the reset request one at once. UI thread only.
#pragma once

#include "model/profile_settings.h"
#include "page/page_context.h"

namespace page {

// The highest DPI an edit takes: confirmed with Enter, and when it loses the focus.
inline constexpr int kDpiBoundOnReturn = 26000;
inline constexpr int kDpiBoundOnLeave = 24000;

// The step of the DPI number the text `digits` of an edit gives (empty: 0), with numbers at or
// above `bound` taken as `bound`.
int StepFromTypedDpi(const std::string& digits, int bound);

class DpiSection {
  public:
    explicit DpiSection(const PageContext& context) : ctx_(context) {}

    void Bind(const NotifyBinder& bind) const;
    // Loads the section's controls from `profile`.
    void Refresh(const model::ProfileSettings& profile) const;
    // Selects the option of `stage` (0-7) without a notification; none for another value.
    void SelectDpiStage(int stage) const;

  private:
    // Stage `index` (0-7) shows the DPI of `step` in its label and its edit.
    void ShowDpi(int index, int step) const;
    // The edit of stage `index` was confirmed or left: its number becomes the stage's step.
    void TakeTypedDpi(int index, int bound) const;
    void PickStageColour(int index) const;
    void ResetStages() const;

    const PageContext& ctx_;
};

}  // namespace page
