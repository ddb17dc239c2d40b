// SPDX-License-Identifier: MIT
// The device page: the controller of the one device page of the main window. It is no window
// of its own but a notification pump that the main window adds as virtual window "RV_5_Page";
// its controls live in the main window's skin. It edits the profiles of a device::DeviceHub,
// which owns the device stack and the stores, and it is the view that the hub reports to.
// The work is done by one part per section: buttons, DPI stages, profiles, lighting / power /
// sensor, and the link display.
//
// Life: the main window sets the window handle, the paint manager and the hook table, calls
// Initialise once its skin is built and StartPage at the end of its own initialisation, and
// destroys the page as a member after its message loop has ended. The page drives its hub's
// run: Initialise starts it and the destructor stops it, as the hub reports to the page.
//
// Ownership: the hub, the paint manager and the hook table are not owned and outlive the
// page. Threads: UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "device/device_hub.h"
#include "device/hub_view.h"
#include "page/button_section.h"
#include "page/dpi_section.h"
#include "page/light_power_sensor_section.h"
#include "page/link_display.h"
#include "page/page_context.h"
#include "page/profile_section.h"
#include "platform/hook_entry_points.h"
#include "ui/notify_pump.h"
#include "ui/paint_manager_ui.h"

namespace page {

inline constexpr char kPageVirtualWnd[] = "RV_5_Page";

class CRV_5_Page : public ui::CNotifyPump, public device::HubView {
  public:
    explicit CRV_5_Page(device::DeviceHub& hub);
    // Stops the hub (worker ended, cable device and monitor closed, driver library unloaded).
    ~CRV_5_Page() override;
    CRV_5_Page(const CRV_5_Page&) = delete;
    CRV_5_Page& operator=(const CRV_5_Page&) = delete;

    void SetMainWindow(os::WindowHandle window) { ctx_.SetMainWindow(window); }
    void SetPaintManager(ui::CPaintManagerUI* manager) { ctx_.SetPaintManager(manager); }
    void SetHookLibrary(const platform::HookEntryPoints* hooks) {
        hooks_ = hooks;
        buttons_.SetHookLibrary(hooks);
    }

    // Binds the notification handlers and initialises the hub (its worker thread only with an
    // event loop to hand its results to, and the driver library).
    void Initialise();
    // Loads the stores, fills the profile list, opens the cable route and checks the
    // Bluetooth presence; the link state posts 1290 when done.
    void StartPage();

    // Loads every control from the current record; nothing without one.
    void RefreshPage() override;
    // Posts the apply request (1621, 0 / 0) to the main window.
    void RequestApply();
    // The hub's profile list changed behind the page (an import over the local socket): the
    // list shown again, the page loaded from the current profile, and an apply requested.
    void ProfilesChanged();
    // Profile `index` chosen elsewhere than in the list (the tray's menu): as a click on its
    // row does.
    void ChooseProfile(std::size_t index) { profiles_.Choose(index); }
    // What the battery label shows now.
    LinkDisplay::Battery BatteryShown() const { return links_.BatteryShown(); }
    int BatteryPercentShown() const { return links_.BatteryPercentShown(); }
    // Called after the battery label changed and after the page was loaded from the current
    // profile (another one chosen, or the same one edited).
    void SetShownHook(std::function<void()> hook) { shownHook_ = std::move(hook); }
    // Shows the lighting rows the current lightMode uses.
    void UpdateLightSections();

    // The page's own timers, 593 (deferred apply) and 594 (settings scroll); false for
    // another id.
    bool OnTimer(std::uintptr_t id);
    // A menu item whose name begins with "rv_5" (the button menus).
    void AssignButtonFunction(const std::string& name);
    // After the macro list has been edited: every profile's macro buttons bound to it again.
    void RebindMacroButtons() { buttons_.RebindMacroButtons(); }
    // The button function menu open now; 0 when none.
    os::WindowHandle MenuWindow() const { return buttons_.MenuWindow(); }

    // The message box the page asks and tells through; the window library's by default.
    void SetMessageBox(PageContext::MessageBoxFn box) { ctx_.SetMessageBox(std::move(box)); }
    // What "rv_5_btn_mouse_attribute" opens, true when it started; the default is the
    // desktop's mouse settings. Settings that cannot be opened are told in a message box.
    void SetMouseSettingsOpener(std::function<bool()> open) {
        settings_.SetMouseSettingsOpener(std::move(open));
    }

    device::DeviceHub& Hub() const { return ctx_.Hub(); }
    const platform::HookEntryPoints* HookLibrary() const { return hooks_; }

    // device::HubView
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
    void ShowBusy(device::BusyIndicator which, bool shown) override;
    void ShowApplyOutcome(bool reachedMouse) override;
    void ShowReadBackOutcome(const device::ReadBackOutcome& outcome) override;

  private:
    PageContext ctx_;
    const platform::HookEntryPoints* hooks_ = nullptr;
    ButtonSection buttons_{ctx_};
    DpiSection dpi_{ctx_};
    ProfileSection profiles_{ctx_};
    LightPowerSensorSection settings_{ctx_};
    LinkDisplay links_{ctx_};
    std::function<void()> shownHook_;
};

}  // namespace page
