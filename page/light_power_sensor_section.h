// The lighting, power and sensor sections of the device page: the lighting effect with its
// brightness, speed and colour rows, the report rates, the lights-off and sleep timers, key
// debounce and the sensor options, with the switches that show each. UI thread only.
#pragma once

#include "model/profile_settings.h"
#include "page/page_context.h"

namespace page {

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

  private:
    const PageContext& ctx_;
};

}  // namespace page
