// SPDX-License-Identifier: MIT
#include "device/link_state.h"

#include <string>

#include "device/link_messages.h"
#include "device/mouse_ids.h"
#include "device/mouse_interfaces.h"
#include "os/device_notifier.h"
#include "os/text.h"
#include "os/trace.h"

namespace device {

namespace {

constexpr int kTypeDpi = 0x1000, kTypeRate = 0x2000, kTypeBattery = 0x4000, kTypeAck = 0x5000,
              kTypeLevel = 0x6000, kTypeLighting = 0x7000, kTypeOther = 0x8000;
constexpr int kBatteryFull = 2, kBatteryCharging = 3;
constexpr int kPercentPerLevel = 10;
constexpr int kStageCount = static_cast<int>(model::kDpiStageCount);

int ReportRateOfValue(int v) {
    switch (v) {
        case 8:
            return 0;
        case 4:
            return 1;
        case 2:
            return 2;
        default:
            return 3;
    }
}

}  // namespace

LinkState::LinkState(LinkFlags& flags, DeviceState& state, LinkView& view,
                     os::WindowHandle mainWindow, const platform::DriverEntryPoints* driver,
                     os::Clock& clock, std::function<void()> saveStore)
    : flags_(flags),
      state_(state),
      view_(view),
      main_(mainWindow),
      driver_(driver),
      saveStore_(std::move(saveStore)),
      charge_(mainWindow, clock, [this](int percent) { view_.SetBatteryProgress(percent); }) {}

void LinkState::UpdateAnyLink() {
    const bool any = flags_.AnyRouteUp();
    const bool cameUp = any && flags_.anyLink == 0;
    flags_.anyLink = any ? 1 : 0;
    // Once the mouse is reachable again, read back what it holds, so that the page shows the
    // mouse's settings rather than what was last written.
    if (cameUp) os::PostMessage(main_, kMsgRequestApply, kRequestReadBack, 0);
}

void LinkState::AfterLinkChange() {
    view_.RefreshRouteControls();
    UpdateAnyLink();
    os::PostMessage(main_, kMsgLinkChanged, 0, 0);
}

void LinkState::Start(bool bluetoothPresent) {
    if (driver_ && driver_->Open_FeatureDevice) {
        if (driver_->Set_VIDPID) driver_->Set_VIDPID(kMouseVendorId, kCableProductId);
        if (driver_->Open_DevMonitor) {
            driver_->Open_DevMonitor(main_, kMsgDriverEvent, kMsgDriverAttach);
        }
        if (driver_->Open_FeatureDevice() != 0) {
            flags_.wiredLink = kWiredAttached;
            flags_.cableOpen = true;
            view_.ShowBatteryCharging();
            if (battery_) battery_(BatteryReport::kCharging, 0);
            charge_.Start();
            view_.ShowIndicator(Indicator::kWired, true);
            os::PostMessage(main_, kMsgLinkReady, 1, 0);
        } else {
            flags_.wiredLink = kWiredNeverSeen;
            view_.ShowIndicator(Indicator::kWired, false);
        }
    }
    UpdateAnyLink();
    os::PostMessage(main_, kMsgLinkChanged, 0, 0);
    SetBluetoothLink(bluetoothPresent);
}

void LinkState::OnDriverEvent(std::uint32_t word) {
    const std::uint32_t high = word >> 16;
    const std::uint32_t low = word & 0xFFFF;
    if (high == (kEventCableOther >> 16)) {
        // With Bluetooth up `wiredLink` says detached while the cable device may be open.
        if (low == (kEventCableAttached & 0xFFFF) && flags_.wiredLink != kWiredAttached &&
            !flags_.cableOpen) {
            // The device needs a moment after it appears before it takes the open. A timer
            // rather than a sleep: the UI thread paints, saves and ends meanwhile. A second
            // attach while it runs waits from the latest appearance.
            cableSettling_ = true;
            os::SetTimer(main_, kTimerCableSettle, kCableSettleMs);
        } else if (low == (kEventCableDetached & 0xFFFF)) {
            // Gone before it settled: it is not opened.
            CancelCableSettle();
            if (flags_.wiredLink == kWiredDetached && !flags_.cableOpen) return;
            if (driver_ && driver_->Close_FeatureDevice) driver_->Close_FeatureDevice();
            flags_.cableOpen = false;
            flags_.wiredLink = kWiredDetached;
            view_.ShowIndicator(Indicator::kWired, false);
            view_.ClearBatteryLabel();
            charge_.Stop();
            AfterLinkChange();
        }
        return;
    }
    if (high >= 0x1000 && high <= 0x9000) {
        if (cableSettling_) {
            if (heldWhileSettling_.size() < kHeldWhileSettlingLimit)
                heldWhileSettling_.push_back(word);
            return;
        }
        OnNotification(Route::kCable, static_cast<std::uint16_t>(high),
                       static_cast<std::uint16_t>(low));
    }
}

void LinkState::CancelCableSettle() {
    if (!cableSettling_) return;
    cableSettling_ = false;
    heldWhileSettling_.clear();
    os::KillTimer(main_, kTimerCableSettle);
}

void LinkState::CableSettled() {
    std::vector<std::uint32_t> held = std::move(heldWhileSettling_);
    heldWhileSettling_.clear();
    CancelCableSettle();
    if (flags_.wiredLink == kWiredAttached || flags_.cableOpen) return;
    // A cable seen but not opened (no udev rule lets the user in) is no route: taken as one,
    // every report and query would fail slowly while the page looked linked. The main window
    // tells the user how to get access; a later attach tries again.
    if (!(driver_ && driver_->Open_FeatureDevice && driver_->Open_FeatureDevice() != 0)) {
        os::Trace("cable attached but not opened\n");
        return;
    }
    flags_.cableOpen = true;
    flags_.wiredLink = kWiredAttached;
    view_.ShowIndicator(Indicator::kWired, true);
    view_.RefreshRouteControls();
    view_.ShowBatteryCharging();
    if (battery_) battery_(BatteryReport::kCharging, 0);
    SetRouteLink(Route::kReceiver, false);
    if (flags_.wireless4kLinkA) SetRouteLink(Route::kReceiver4kA, false);
    charge_.StartFromZero();
    UpdateAnyLink();
    bool onlyCable = true;
    for (const RouteRow& row : kRouteTable)
        if (row.route != Route::kCable && RouteUp(flags_, row.route)) onlyCable = false;
    if (onlyCable) {
        os::PostMessage(main_, kMsgLinkChanged, 0, 0);
        os::PostMessage(main_, kMsgLinkReady, 1, 0);
    }
    // What the cable reported while it settled, now as the cable's.
    for (const std::uint32_t word : held) OnDriverEvent(word);
}

void LinkState::SelectStage(int stage, bool& changed) {
    int step = 0;
    {
        std::lock_guard lock(state_.mutex);
        if (!state_.current) return;
        state_.current->dpiStage = stage;
        step = state_.current->dpiX[static_cast<std::size_t>(stage)];
    }
    view_.SelectDpiStage(stage);
    os::PostMessage(main_, kMsgDpiDisplay, kDpiDisplayStep, step);
    changed = true;
}

void LinkState::OnNotification(Route route, std::uint16_t event, std::uint16_t value) {
    const int type = event & 0xFF00;
    const int low = value & 0xFF;
    const int high = value >> 8;
    bool changed = false;
    unsigned reported = 0;

    if (type == kTypeDpi) {
        int stage = -1;
        if (route == Route::kReceiver4kA) {
            if (low >= 1 && low <= kStageCount) stage = low - 1;
        } else if (low >= 0x10 && low <= 0x80) {
            stage = (low >> 4) - 1;
        }
        if (stage >= 0) SelectStage(stage, changed);
        if (changed) reported |= kReportedStage;
    }
    // Only tagged events are the mouse's own; a stage change without the tag is shown, never
    // saved.
    if ((event & 0xFF) != kStatusTag) return;

    if (type == kTypeRate && route != Route::kBluetooth) {
        std::lock_guard lock(state_.mutex);
        if (state_.current) {
            if (route == Route::kReceiver4kA) {
                state_.current->reportRateHs = ((value >> 4) & 0x0F) - 1;
                reported |= kReportedRateHs;
            } else {
                state_.current->reportRate = ReportRateOfValue(value);
                reported |= kReportedRate;
            }
            changed = true;
        }
    }
    if (changed && type == kTypeRate) {
        int rate = 0, rateHs = 0;
        {
            std::lock_guard lock(state_.mutex);
            rate = state_.current->reportRate;
            rateHs = state_.current->reportRateHs;
        }
        if (route == Route::kReceiver4kA) {
            view_.SelectReportRateHs(rateHs);
        } else {
            view_.SelectReportRate(rate);
        }
    }
    if (type == kTypeAck) flags_.ackReceived = (low == 0);
    // Battery reports only: the acknowledgement, level and lighting events share the 0x4000
    // bit, and read as battery states they would show a full or charging battery.
    if (type == kTypeBattery) Battery(route, low, high);
    // The level event counts tenths of a full battery, the battery reports percent: kept in
    // percent, so that whoever reads the level (the status of varokctl) sees one unit.
    if (type == kTypeLevel && value >= 1 && value <= 10) batteryLevel_ = value * kPercentPerLevel;
    if (type == kTypeLighting) {
        int mode = -1;
        {
            std::lock_guard lock(state_.mutex);
            if (state_.current) {
                if (route == Route::kReceiver4kA) {
                    if (value <= 7) mode = value;
                } else {
                    mode = (low >> 4) & 0x0F;
                }
                if (mode >= 0) state_.current->lightMode = mode;
            }
        }
        if (mode >= 0) {
            if (route != Route::kReceiver4kA) view_.SelectLightMode(mode);
            changed = true;
            reported |= kReportedLightMode;
        }
    }
    if (type == kTypeOther && value >= 1 && value <= 5) changed = true;
    if (changed) Save(reported);
}

void LinkState::OnReport4kB(std::span<const std::uint8_t> r) {
    if (r.size() < 5) return;
    const int tag = r[1], type = r[2], value = r[3], level = r[4];
    bool changed = false;
    unsigned reported = 0;
    if (type == (kTypeDpi >> 8) && value >= 1 && value <= kStageCount) {
        SelectStage(value - 1, changed);
        if (changed) reported |= kReportedStage;
    }
    if (tag != kStatusTag) return;
    if (type == (kTypeRate >> 8)) {
        int rate = 0, rateHs = 0;
        {
            std::lock_guard lock(state_.mutex);
            if (state_.current) {
                state_.current->reportRate = rate = (value & 0x0F) - 1;
                state_.current->reportRateHs = rateHs = (value >> 4) - 1;
                changed = true;
                reported |= kReportedRate | kReportedRateHs;
            }
        }
        if (changed) {
            view_.SelectReportRate(rate);
            view_.SelectReportRateHs(rateHs);
        }
    }
    if (type == (kTypeAck >> 8)) flags_.ackReceived = (value == 0);
    if (type == (kTypeBattery >> 8)) Battery(Route::kReceiver4kB, value, level);
    if (changed) Save(reported);
}

void LinkState::Battery(Route route, int status, int level) {
    const bool bluetooth = route == Route::kBluetooth;
    std::uint32_t watchdog = kTimerReceiverWatchdog;
    if (route == Route::kReceiver4kA) watchdog = kTimerReceiver4kAWatchdog;
    if (route == Route::kReceiver4kB) watchdog = kTimerReceiver4kBWatchdog;
    if (!bluetooth) os::SetTimer(main_, watchdog, kWatchdogMs);

    if (status == kBatteryFull || status == kBatteryCharging) {
        if (battery_)
            battery_(status == kBatteryFull ? BatteryReport::kFull : BatteryReport::kCharging, 0);
        if (status == kBatteryFull) {
            charge_.Stop();
            view_.SetBatteryProgress(100);
            view_.ShowBatteryPercent(100);
        } else {
            charge_.Start();
            view_.ShowBatteryCharging();
        }
        // On the cable the receiver's report is stale: the mouse is not on the air.
        if (!bluetooth) SetRouteLink(route, !flags_.CableUp());
        return;
    }
    charge_.Stop();
    if (!bluetooth) SetRouteLink(route, true);
    if (level >= (bluetooth ? 0 : 1) && level <= 100) {
        batteryLevel_ = level;
        view_.SetBatteryProgress(level);
        view_.ShowBatteryPercent(level);
        if (battery_ && level >= 1) battery_(BatteryReport::kDischarging, level);
    }
}

void LinkState::SetRouteLink(Route route, bool up) {
    // The driver library's battery reports speak for the 2.4 GHz receiver's link.
    if (route == Route::kCable) route = Route::kReceiver;
    // Bluetooth's link is SetBluetoothLink's.
    if (!RowOf(route).listener) return;
    std::atomic<int>& flag = flags_[route];
    if ((flag != 0) == up) return;
    flag = up ? 1 : 0;
    // An indicator shared by two routes (the 4K receiver's interfaces) goes out only when
    // neither is linked, not while the other still reaches the mouse.
    const Indicator indicator = RowOf(route).indicator;
    view_.ShowIndicator(indicator, IndicatorUp(flags_, indicator));
    AfterLinkChange();
    if (up && !flags_.CableUp() && !flags_.bleLink) {
        os::PostMessage(main_, kMsgLinkReady, 1, 0);
    }
}

void LinkState::SetBluetoothLink(bool up) {
    if (up) {
        flags_.bleLink = 1;
        if (ble_.linkChanged) ble_.linkChanged(true);
        os::SetTimer(main_, kTimerBleRegister, kBleRegisterMs);
        view_.ShowIndicator(Indicator::kBluetooth, true);
        SetRouteLink(Route::kReceiver, false);
        SetRouteLink(Route::kReceiver4kA, false);
        SetRouteLink(Route::kReceiver4kB, false);
        flags_.wiredLink = kWiredDetached;
        // The cable device stays open and carries the reports while the mouse is on it.
        if (!flags_.cableOpen) view_.ShowIndicator(Indicator::kWired, false);
        view_.RefreshRouteControls();
        for (auto id :
             {kTimerReceiverWatchdog, kTimerReceiver4kAWatchdog, kTimerReceiver4kBWatchdog}) {
            os::KillTimer(main_, id);
        }
        view_.SetBatteryProgress(100);
        view_.ShowBatteryPercent(100);
    } else {
        flags_.bleLink = 0;
        os::KillTimer(main_, kTimerBleRegister);
        // An attached cable charges the mouse and its label says so; the animation stays
        // with it. Start runs this change right after the cable started the animation.
        if (!flags_.CableUp()) charge_.Stop();
        if (ble_.linkChanged) ble_.linkChanged(false);
        view_.ShowIndicator(Indicator::kBluetooth, false);
    }
    UpdateAnyLink();
    os::PostMessage(main_, kMsgLinkChanged, 0, 0);
}

void LinkState::OnDeviceInterfaceChange(std::uint32_t kind, std::string_view name) {
    if (!MatchInterfaceName(name).bluetooth) return;
    if (kind == os::kDbtDeviceArrival && !flags_.bleLink) SetBluetoothLink(true);
    if (kind == os::kDbtDeviceRemoveComplete) SetBluetoothLink(false);
}

bool LinkState::OnTimer(std::uintptr_t id) {
    switch (id) {
        case kTimerReceiverWatchdog:
            os::KillTimer(main_, id);
            SetRouteLink(Route::kReceiver, false);
            return true;
        case kTimerReceiver4kAWatchdog:
            os::KillTimer(main_, id);
            SetRouteLink(Route::kReceiver4kA, false);
            return true;
        case kTimerReceiver4kBWatchdog:
            os::KillTimer(main_, id);
            SetRouteLink(Route::kReceiver4kB, false);
            return true;
        case kTimerChargeAnimation:
            charge_.Tick();
            return true;
        case kTimerCableSettle:
            CableSettled();
            return true;
        case kTimerBleRegister: {
            // BlueZ may not have resolved the mouse's services yet when the timer first fires:
            // the timer goes on until the subscription holds, or the link goes and stops it.
            bool held = ble_.registered && ble_.registered();
            if (!held && ble_.subscribe) {
                held = ble_.subscribe();
                if (held) os::PostMessage(main_, kMsgLinkReady, 1, 0);
            }
            if (held || !ble_.subscribe) os::KillTimer(main_, id);
            return true;
        }
        default:
            return false;
    }
}

void LinkState::Save(unsigned reported) {
    {
        // Only what the mouse reported is known to be held by it. The rest of the profile may
        // hold edits that no apply has written yet; taken into the device copy, they would
        // look written and the next apply would skip them.
        std::lock_guard lock(state_.mutex);
        if (!state_.current) return;
        const model::ProfileSettings& c = *state_.current;
        model::ProfileSettings& d = state_.deviceCopy;
        if (reported & kReportedStage) d.dpiStage = c.dpiStage;
        if (reported & kReportedRate) d.reportRate = c.reportRate;
        if (reported & kReportedRateHs) d.reportRateHs = c.reportRateHs;
        if (reported & kReportedLightMode) d.lightMode = c.lightMode;
    }
    // Asked for without the lock; the write itself is the worker's, so that neither this
    // thread nor the worker waits for the disk here.
    if (saveStore_) saveStore_();
}

}  // namespace device
