// SPDX-License-Identifier: MIT
// The link display of the device page: the route indicators, the battery, the controls that
// depend on the route (report rate and debounce cannot be set over Bluetooth) and the busy
// rings of the worker. UI thread only.
#pragma once

#include "device/apply_worker.h"
#include "device/link_state.h"
#include "page/page_context.h"

namespace page {

class LinkDisplay {
  public:
    explicit LinkDisplay(const PageContext& context) : ctx_(context) {}

    // What the battery label shows.
    enum class Battery { kNone, kPercent, kCharging };
    Battery BatteryShown() const { return battery_; }
    int BatteryPercentShown() const { return batteryPercent_; }

    // Every indicator from the link flags as they are, and the battery label in the loaded
    // language.
    void Refresh() const;
    void ShowIndicator(device::Indicator which, bool shown) const;
    void SetBatteryProgress(int percent) const;
    void ShowBatteryPercent(int percent);
    void ShowBatteryCharging();
    void ClearBatteryLabel();
    void RefreshRouteControls() const;
    void ShowBusy(device::BusyIndicator which, bool shown) const;
    // Shown from an apply that did not reach the mouse until one that did.
    void ShowApplyOutcome(bool reachedMouse) const;
    // Shown from a read-back the mouse did not answer until one it did, its tooltip saying
    // how the route waited for the answer.
    void ShowReadBackOutcome(const device::ReadBackOutcome& outcome) const;

  private:
    // Written again after a language change from what is kept.
    void WriteBatteryLabel() const;

    const PageContext& ctx_;
    Battery battery_ = Battery::kNone;
    int batteryPercent_ = 0;
};

}  // namespace page
