// SPDX-License-Identifier: MIT
#include "page/link_display.h"

#include "ui/check_box_ui.h"
#include "ui/progress_ui.h"

namespace page {

// Walks the routes rather than the indicators, so a shared indicator is set once per route, each
// time to the same value.
void LinkDisplay::Refresh() const {
    const device::LinkFlags& links = ctx_.Hub().Links();
    // Routes that share an indicator show it alike.
    for (const device::RouteRow& row : device::kRouteTable)
        ShowIndicator(row.indicator, device::IndicatorUp(links, row.indicator));
    WriteBatteryLabel();
}

// There is no default case: an indicator added to the enum changes nothing on the page until it
// gets a case here.
void LinkDisplay::ShowIndicator(device::Indicator which, bool shown) const {
    switch (which) {
        case device::Indicator::kWired:
            ctx_.SetVisible("rv_5_wired", shown);
            break;
        case device::Indicator::kWireless:
            ctx_.SetVisible("rv_5_wireless", shown);
            break;
        case device::Indicator::kWireless4k:
            ctx_.SetVisible("rv_5_wireless_4k", shown);
            break;
        case device::Indicator::kBluetooth:
            ctx_.SetVisible("rv_5_BLE", shown);
            break;
    }
}

// Moves the bar only. The label has its own state, so a new charge level takes this call and
// ShowBatteryPercent.
void LinkDisplay::SetBatteryProgress(int percent) const {
    if (auto* progress = ctx_.Find<ui::CProgressUI>("rv_5_progress_power"))
        progress->SetValue(percent);
}

// The state is stored before the label is written, so it is kept even when the skin has no label,
// and Refresh can write it again.
void LinkDisplay::ShowBatteryPercent(int percent) {
    battery_ = Battery::kPercent;
    batteryPercent_ = percent;
    WriteBatteryLabel();
}

// batteryPercent_ keeps the last percentage, so BatteryPercentShown describes the label only while
// BatteryShown is kPercent.
void LinkDisplay::ShowBatteryCharging() {
    battery_ = Battery::kCharging;
    WriteBatteryLabel();
}

void LinkDisplay::ClearBatteryLabel() {
    battery_ = Battery::kNone;
    WriteBatteryLabel();
}

void LinkDisplay::WriteBatteryLabel() const {
    auto* label = ctx_.Find("rv_5_label_power");
    if (label == nullptr) return;
    switch (battery_) {
        case Battery::kNone:
            label->SetText({});
            break;
        case Battery::kPercent:
            // The doubled sign prints one: 85 gives "85%".
            label->SetText(Numbered("%d%%", batteryPercent_));
            break;
        case Battery::kCharging:
            label->SetText(Text("charging_text"));
            break;
    }
}

// Three cases: a route that offers rates, a route that offers none, and no route at all. In the
// last one neither branch runs and the controls stay as they were.
void LinkDisplay::RefreshRouteControls() const {
    const device::LinkFlags& links = ctx_.Hub().Links();
    // Debounce goes with the report rate: neither can be set over a route that offers no rates.
    auto* prate = ctx_.Find<ui::CCheckBoxUI>("rv_5_check_prate");
    auto* debounce = ctx_.Find<ui::CCheckBoxUI>("rv_5_check_key_debounce");
    if (device::OfferedRates(links) != device::Rates::kNone) {
        if (prate != nullptr) {
            // Unchecked together with hiding both containers below. The offered rates may have
            // changed from one group to the other, and an open container could then belong to the
            // wrong one.
            prate->SetCheck(false);
            prate->SetVisible(true);
        }
        // Debounce has a single container whatever the rates, so its check and its open section
        // are left alone here.
        if (debounce != nullptr) debounce->SetVisible(true);
        ctx_.SetVisible("rv_5_ver_prate", false);
        ctx_.SetVisible("rv_5_ver_prate_hs", false);
    } else if (links.AnyRouteUp()) {
        if (prate != nullptr) {
            prate->SetCheck(false);
            prate->SetVisible(false);
        }
        // The switch disappears, so its section has to close as well, or it would stay open with
        // nothing left to close it.
        if (debounce != nullptr) {
            debounce->SetCheck(false);
            debounce->SetVisible(false);
        }
        ctx_.SetVisible("rv_5_ver_prate", false);
        ctx_.SetVisible("rv_5_ver_prate_hs", false);
        ctx_.SetVisible("rv_5_hor_key_debounce", false);
    }
}

// Every value other than kApply shows or hides the query ring.
void LinkDisplay::ShowBusy(device::BusyIndicator which, bool shown) const {
    ctx_.SetVisible(which == device::BusyIndicator::kApply ? "apply_ring" : "query_ring", shown);
}

void LinkDisplay::ShowApplyOutcome(bool reachedMouse) const {
    ctx_.SetVisible("apply_failed", !reachedMouse);
}

// A single answer is enough to count as success; only a count of 0 shows the failure.
void LinkDisplay::ShowReadBackOutcome(const device::ReadBackOutcome& outcome) const {
    const bool failed = outcome.answered.Count() == 0;
    ctx_.SetVisible("readback_failed", failed);
    auto* label = ctx_.Find("readback_failed");
    // The tooltip is set on failure only; after a success the old one stays on the hidden label.
    if (!failed || label == nullptr) return;
    // Only Bluetooth gives the answer a time limit; the cable and the receivers answer each
    // query or not.
    switch (outcome.route) {
        case device::Route::kCable:
            label->SetToolTip("readback_failed_cable_tip_text");
            break;
        case device::Route::kReceiver:
            label->SetToolTip("readback_failed_receiver_tip_text");
            break;
        case device::Route::kReceiver4kA:
        case device::Route::kReceiver4kB:
            label->SetToolTip("readback_failed_4k_tip_text");
            break;
        case device::Route::kBluetooth:
            label->SetToolTip("readback_failed_ble_tip_text");
            break;
    }
}

}  // namespace page
