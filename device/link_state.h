// SPDX-License-Identifier: MIT
// The link state of the device hub: which routes reach the mouse, the battery display, and
// the settings changes the mouse reports by itself. UI-free: what it shows goes through
// LinkView, what it tells the main window goes as posted messages, its timers run on the
// main window's handle. Every call is made on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "device/charge_animation.h"
#include "device/device_state.h"
#include "device/link_flags.h"
#include "device/route_table.h"
#include "os/clock.h"
#include "os/message.h"
#include "platform/driver_entry_points.h"

namespace device {

// What the link state shows on the page. Implemented by the device page; called on the UI
// thread.
class LinkView {
  public:
    virtual ~LinkView() = default;
    virtual void ShowIndicator(Indicator which, bool shown) = 0;
    virtual void SetBatteryProgress(int percent) = 0;
    // The battery label: "%d%%" of `percent`.
    virtual void ShowBatteryPercent(int percent) = 0;
    // The battery label: the charging text.
    virtual void ShowBatteryCharging() = 0;
    virtual void ClearBatteryLabel() = 0;
    // The route-dependent controls after a link change (report rate and debounce cannot be
    // set over Bluetooth).
    virtual void RefreshRouteControls() = 0;
    // Select the control of a value the mouse reported; `current` holds it already.
    virtual void SelectDpiStage(int stage) = 0;
    virtual void SelectReportRate(int choice) = 0;
    virtual void SelectReportRateHs(int choice) = 0;
    virtual void SelectLightMode(int mode) = 0;  // the combo box and the lighting controls
};

// What the mouse said of its battery, for what follows it beyond the page (desktop notices).
enum class BatteryReport { kDischarging, kCharging, kFull };
// The report and, while discharging, the level in percent (1-100; 0 otherwise).
using BatteryHook = std::function<void(BatteryReport report, int level)>;

class LinkState {
  public:
    // None owned; all must outlive this. `driver` may be nullptr (no driver library).
    // `mainWindow` receives the posted messages and runs the timers. `saveStore` has the
    // profile store saved after the mouse changed a setting by itself; it is called on the UI
    // thread without the state's lock, and must not wait for the disk there (the DPI display
    // shows after it).
    LinkState(LinkFlags& flags, DeviceState& state, LinkView& view, os::WindowHandle mainWindow,
              const platform::DriverEntryPoints* driver, os::Clock& clock,
              std::function<void()> saveStore);

    // Called when the Bluetooth link comes up (true) or goes down (false), after the flags
    // changed, so that the Bluetooth transport can take its filters and (un)subscribe; and
    // when timer 598 asks for the subscription, every kBleRegisterMs while the link is up
    // until it holds.
    struct BleHooks {
        std::function<void(bool up)> linkChanged;
        std::function<bool()> registered;  // notifications are subscribed
        std::function<bool()> subscribe;   // true when subscribed
    };
    void SetBleHooks(BleHooks hooks) { ble_ = std::move(hooks); }
    // Called on the UI thread with every battery report of the mouse, and with kCharging when
    // the cable comes (it charges the mouse).
    void SetBatteryHook(BatteryHook hook) { battery_ = std::move(hook); }

    // The start of the page: the cable device through the driver library, then the Bluetooth
    // presence found at start.
    void Start(bool bluetoothPresent);
    // The driver library's event word (1619 and 1620 as the main window makes them).
    void OnDriverEvent(std::uint32_t word);
    // A status event: event = type byte x 256 + tag, value = high byte x 256 + low byte.
    void OnNotification(Route route, std::uint16_t event, std::uint16_t value);
    // A status report of the 4K receiver's second interface as read: byte 1 tag, byte 2 type,
    // byte 3 value, byte 4 level. Shorter reports are ignored.
    void OnReport4kB(std::span<const std::uint8_t> report);
    // Device-interface arrival or removal (os::kDbtDeviceArrival, os::kDbtDeviceRemoveComplete),
    // the interface's name in any case.
    void OnDeviceInterfaceChange(std::uint32_t kind, std::string_view name);
    // Timers 592, 595, 596, 597, 598 and 599; false for another id.
    bool OnTimer(std::uintptr_t id);

    void SetBluetoothLink(bool up);
    // Raises or drops one receiver route's flag, with everything a change of it brings.
    void SetRouteLink(Route route, bool up);

    // The battery's charge in percent (1-100) as the mouse last reported it, 0 while it has
    // not; a level event's tenths are taken as so many tens of percent.
    int BatteryLevel() const { return batteryLevel_; }
    int ChargeAnimation() const { return charge_.Step(); }
    // Whether the main window is shown (visible and not minimised): the charging animation
    // runs only while it is (see ChargeAnimation).
    void SetWindowShown(bool shown) { charge_.SetWindowShown(shown); }

  private:
    void UpdateAnyLink();
    void AfterLinkChange();
    // Timer 599: the attached cable has settled and is opened.
    void CableSettled();
    void CancelCableSettle();
    void Battery(Route route, int status, int level);
    void SelectStage(int stage, bool& changed);
    // The settings a notification reported, as a mask of kReported* bits.
    enum : unsigned {
        kReportedStage = 1,
        kReportedRate = 2,
        kReportedRateHs = 4,
        kReportedLightMode = 8,
    };
    // Takes the reported settings into the device copy and has the profile store saved.
    void Save(unsigned reported);

    LinkFlags& flags_;
    DeviceState& state_;
    LinkView& view_;
    os::WindowHandle main_;
    const platform::DriverEntryPoints* driver_;
    BleHooks ble_;
    BatteryHook battery_;
    std::function<void()> saveStore_;
    int batteryLevel_ = 0;
    bool cableSettling_ = false;
    // The cable's event words that came while it settled, handled once it is up: taken at
    // once they would be read as a receiver's (the cable not being up yet).
    static constexpr std::size_t kHeldWhileSettlingLimit = 64;
    std::vector<std::uint32_t> heldWhileSettling_;
    device::ChargeAnimation charge_;
};

}  // namespace device
