// The device page: the controller of the one device page of the main window. It is no window
// of its own but a notification pump that the main window adds as virtual window "RV_5_Page";
// its controls live in the main window's skin. It owns what the page keeps for the whole run:
// the profile list with the current record and the device copy (in a device::DeviceState),
// the macro list, the link flags, the driver library and the link state, and it shows what
// the link state reports (device::LinkView).
//
// Life: the main window sets the window handle, the paint manager and the hook table, calls
// Initialise once its skin is built and StartPage at the end of its own initialisation, and
// destroys the page as a member after its message loop has ended.
//
// Ownership: the paint manager and the hook table are not owned and outlive the page.
// Threads: UI thread only, except what device::DeviceState's lock and the atomic link flags
// share with the worker thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "device/apply_worker.h"
#include "device/ble_write.h"
#include "device/device_state.h"
#include "device/link_flags.h"
#include "device/link_state.h"
#include "macro/macro_store.h"
#include "model/profile_store.h"
#include "os/clock.h"
#include "os/message.h"
#include "page/page_worker_host.h"
#include "platform/driver_library.h"
#include "platform/hook_entry_points.h"
#include "ui/notify_pump.h"
#include "ui/paint_manager_ui.h"

namespace page {

inline constexpr char kPageVirtualWnd[] = "RV_5_Page";

class CRV_5_Page : public ui::CNotifyPump, public device::LinkView {
  public:
    struct Options {
        std::string dataFolder;      // the Data folder, ending in '/'; empty: os::GetDataFolder()
        std::string driverFolder;    // where the driver library is; empty: the application folder
        os::Clock* clock = nullptr;  // the cable's settle wait; nullptr: the process clock
        // The apply and read-back thread. Tests that step a virtual clock by hand and do not
        // look at the mouse may go without it, so that no read-back moves their clock.
        bool worker = true;
    };

    CRV_5_Page();
    explicit CRV_5_Page(Options options);
    // Ends the worker thread, closes the cable device and the monitor, then unloads the
    // driver library.
    ~CRV_5_Page() override;

    void SetMainWindow(os::WindowHandle window) { mainWindow_ = window; }
    void SetPaintManager(ui::CPaintManagerUI* manager) { pm_ = manager; }
    void SetHookLibrary(const platform::HookEntryPoints* hooks) { hooks_ = hooks; }

    // Binds the notification handlers, starts the worker thread (Options::worker, and only
    // with an event loop to hand its results to) and loads the driver library.
    void Initialise();
    // Loads the stores, fills the profile list, opens the cable route and checks the
    // Bluetooth presence; the link state posts 1290 when done.
    void StartPage();

    // Loads every control from the current record; nothing without one.
    void RefreshPage();
    // Posts the apply request (1621, 0 / 0) to the main window.
    void RequestApply();
    // Shows the lighting rows the current lightMode uses.
    void UpdateLightSections();

    // What the main window hands on: the driver library's event word, device-interface
    // arrival and removal, and the page's timers 592-598 (false for another id).
    void OnDriverEvent(std::uint32_t word);
    void OnDeviceInterfaceChange(std::uint32_t kind, std::string_view name);
    bool OnTimer(std::uintptr_t id);
    // A menu item whose name begins with "rv_5" (the button menus).
    void AssignButtonFunction(const std::string& name);

    device::LinkFlags& Links() { return links_; }
    const device::LinkFlags& Links() const { return links_; }
    device::DeviceState& State() { return state_; }
    const model::ProfileList& Profiles() const { return profiles_; }
    std::size_t CurrentIndex() const { return currentIndex_; }
    macro::MacroStore& Macros() { return macros_; }
    const platform::HookEntryPoints* HookLibrary() const { return hooks_; }
    // The worker thread's queue for thread message 1616; 0 while no worker runs.
    os::QueueId WorkerQueue() const { return worker_ ? worker_->Queue() : 0; }

    // device::LinkView
    void ShowIndicator(device::Indicator which, bool shown) override;
    void SetBatteryProgress(int percent) override;
    void ShowBatteryPercent(int percent) override;
    void ShowBatteryCharging() override;
    void ClearBatteryLabel() override;
    void RefreshRouteControls() override;
    void SelectDpiStage(int stage) override;
    void SelectReportRate(int choice) override;
    void SelectReportRateHs(int choice) override;
    void SelectLightMode(int mode) override;
    void SaveStore() override;

  private:
    template <class T = ui::CControlUI>
    T* Find(const std::string& name) const {
        return pm_ != nullptr ? pm_->FindControl<T>(name) : nullptr;
    }
    void SetVisible(const std::string& name, bool visible) const;
    void SelectOption(const std::string& name, bool selected) const;
    // The worker thread with its report channel, when a UI event loop runs.
    void StartWorker(os::Clock& clock);
    void LoadProfiles();
    void FillProfileList();
    bool BluetoothPresent() const;

    Options options_;
    os::WindowHandle mainWindow_ = 0;
    ui::CPaintManagerUI* pm_ = nullptr;
    const platform::HookEntryPoints* hooks_ = nullptr;

    device::DeviceState state_;
    device::LinkFlags links_;
    model::ProfileStore store_;
    model::StoreHeader header_;
    model::ProfileList profiles_;
    std::size_t currentIndex_ = 0;
    macro::MacroStore macros_;
    platform::DriverLibrary driver_;
    std::unique_ptr<device::LinkState> link_;
    // Fails every write until the Bluetooth link brings its own.
    device::BleWrite noBluetooth_;
    std::unique_ptr<device::ReportChannel> channel_;
    std::unique_ptr<PageWorkerHost> workerHost_;
    std::unique_ptr<device::ApplyWorker> worker_;
};

}  // namespace page
