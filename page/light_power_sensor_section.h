// SPDX-License-Identifier: MIT
// The lighting, power and sensor sections of the device page: the lighting effect with its
// brightness, speed and colour rows, the report rates, the lights-off and sleep timers, key
// debounce, the sensor options and the pointer options, with the switches that show each.
// Slider moves and the effect are applied after a pause (timer 593), everything else at once.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "model/profile_settings.h"
#include "page/page_context.h"

namespace page {

// How long after the last slider move, and after the last effect choice, the apply runs.
inline constexpr std::uint32_t kSliderApplyDelayMs = 500;
inline constexpr std::uint32_t kEffectApplyDelayMs = 200;
// How long after a settings switch opens its section the settings column scrolls to its end.
inline constexpr std::uint32_t kSettingsScrollDelayMs = 10;

class LightPowerSensorSection {
  public:
    explicit LightPowerSensorSection(const PageContext& context) : ctx_(context) {}

    void Bind(const NotifyBinder& bind) const;
    // Loads the sections' controls from `profile`.
    void Refresh(const model::ProfileSettings& profile) const;
    // Shows the lighting rows that `lightMode` of the current record uses.
    void UpdateLightSections() const;
    // A value the mouse reported: its control selected, the current record holds it already.
    void SelectLightMode(int mode) const;  // the combo box and the lighting rows
    void SelectReportRate(int choice) const;
    void SelectReportRateHs(int choice) const;
    // What "rv_5_btn_mouse_attribute" opens, true when it started; the default is the
    // desktop's mouse settings. Settings that cannot be opened are told in a message box.
    void SetMouseSettingsOpener(std::function<bool()> open) {
        openMouseSettings_ = std::move(open);
    }

  private:
    void WriteTimerLabels(const model::ProfileSettings& profile) const;
    void ShowReportRates(bool shown) const;
    void PickLightColour() const;

    const PageContext& ctx_;
    std::function<bool()> openMouseSettings_;
};

}  // namespace page
