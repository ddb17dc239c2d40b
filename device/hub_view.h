// SPDX-License-Identifier: MIT
// What the device hub shows: the link display of LinkView, and what the worker thread reports
// (busy indicators, the page to reload after a read-back). Implemented by the device page;
// every call is made on the UI thread.
#pragma once

#include "device/apply_worker.h"
#include "device/link_state.h"

namespace device {

class HubView : public LinkView {
  public:
    virtual void ShowBusy(BusyIndicator which, bool shown) = 0;
    // Load every control from the current profile: the mouse's settings were read back.
    virtual void RefreshPage() = 0;
    // After each apply: false when some of its reports did not reach the mouse (those
    // sections stay pending and the next apply writes them again), true when all did.
    virtual void ShowApplyOutcome(bool reachedMouse) { (void)reachedMouse; }
    // After each read-back: the route it asked by and the blocks the mouse answered (none:
    // nothing was changed).
    virtual void ShowReadBackOutcome(const ReadBackOutcome& outcome) { (void)outcome; }
};

// A hub view that shows nothing, for a hub without a window (varokctl) and for tests, which
// override only what they watch.
class SilentHubView : public HubView {
  public:
    void ShowIndicator(Indicator, bool) override {}
    void SetBatteryProgress(int) override {}
    void ShowBatteryPercent(int) override {}
    void ShowBatteryCharging() override {}
    void ClearBatteryLabel() override {}
    void RefreshRouteControls() override {}
    void SelectDpiStage(int) override {}
    void SelectReportRate(int) override {}
    void SelectReportRateHs(int) override {}
    void SelectLightMode(int) override {}
    void ShowBusy(BusyIndicator, bool) override {}
    void RefreshPage() override {}
};

}  // namespace device
