// SPDX-License-Identifier: MIT
#include "page/rv_5_page.h"

#include "device/link_messages.h"
#include "os/text.h"
#include "ui/container_ui.h"
#include "ui/event_loop.h"

namespace page {

// Joins the sections of the device page to the hub and to the notification pump. User input goes
// from a control through the handler its section bound to the hub; the hub's reports come back
// through the HubView overrides, which pass them to the section that shows them. The sections
// share one context, and the callback set here lets them reload the whole page without knowing it.
// Initialise has to run before StartPage, so that the handlers and the hub are ready when the
// stores are loaded and the links start.
CRV_5_Page::CRV_5_Page(device::DeviceHub& hub) : ctx_(hub) {
    ctx_.SetRefreshPage([this] { RefreshPage(); });
}

CRV_5_Page::~CRV_5_Page() {
    // The hub reports to this object, and the sections that take the reports are destroyed right
    // after this body, so it has to be stopped while they still exist.
    ctx_.Hub().Stop();
}

void CRV_5_Page::Initialise() {
    // Each section binds the handlers of its controls; the page takes the notifications of
    // every other control and leaves them alone.
    BindNotify(ui::kNotifyClick, "rv_5_apply_btn", [this](ui::TNotifyUI&) { RequestApply(); });
    // Gives the sections a way to bind on this page's pump without knowing the page.
    const NotifyBinder bind = [this](const std::string& type, const std::string& control,
                                     Handler handler) {
        BindNotify(type, control, std::move(handler));
    };
    buttons_.Bind(bind);
    dpi_.Bind(bind);
    profiles_.Bind(bind);
    settings_.Bind(bind);
    for (const char* type :
         {ui::kNotifyClick, ui::kNotifySelectChanged, ui::kNotifyItemSelect, ui::kNotifyCheckClick,
          ui::kNotifyKillFocus, ui::kNotifyTimer, ui::kNotifyValueChanged, ui::kNotifyMouseEnter,
          ui::kNotifyMouseLeave, ui::kNotifyReturn, ui::kNotifyTextChanged}) {
        BindNotify(type, [](ui::TNotifyUI&) {});
    }

    ui::IEventLoop* loop = ui::GetEventLoop();
    ctx_.Hub().Initialise(ctx_.MainWindow(), *this, loop != nullptr ? &loop->Queue() : nullptr);
}

void CRV_5_Page::StartPage() {
    device::DeviceHub& hub = ctx_.Hub();
    // The stores come first, since the list and the controls are filled from them; the links start
    // last, so that their reports meet a loaded page.
    hub.LoadStores(os::Utf8ToUtf16(Text("add_profile_text")));
    profiles_.FillProfileList();
    RefreshPage();
    hub.StartLinks();
}

void CRV_5_Page::RefreshPage() {
    model::ProfileSettings copy;
    // The sections load from one copy and so cannot show different states of the record. Without a
    // current record the controls stay as they are and the hook is not called.
    if (!ctx_.CopyCurrent(copy)) return;
    links_.Refresh();
    dpi_.Refresh(copy);
    settings_.Refresh(copy);
    buttons_.Refresh(copy);
    if (shownHook_) shownHook_();
}

void CRV_5_Page::RequestApply() {
    ctx_.RequestApply();
}

void CRV_5_Page::ProfilesChanged() {
    profiles_.FillProfileList();
    RefreshPage();
    RequestApply();
}

void CRV_5_Page::UpdateLightSections() {
    settings_.UpdateLightSections();
}

bool CRV_5_Page::OnTimer(std::uintptr_t id) {
    if (id == device::kTimerApplyDebounce) {
        // Killed at its first tick, so the timer gives one request and not one per period.
        os::KillTimer(ctx_.MainWindow(), id);
        RequestApply();
        return true;
    }
    if (id == device::kTimerScrollSettings) {
        os::KillTimer(ctx_.MainWindow(), id);
        // Without the column there is nothing to scroll, but the id still counts as handled.
        if (auto* column = ctx_.Find<ui::CContainerUI>("rv_5_ver_setting")) column->EndDown();
        return true;
    }
    return false;
}

void CRV_5_Page::AssignButtonFunction(const std::string& name) {
    buttons_.AssignButtonFunction(name);
}

void CRV_5_Page::ShowIndicator(device::Indicator which, bool shown) {
    links_.ShowIndicator(which, shown);
}

// Leaves the label alone and so does not call the hook, unlike the methods below that change the
// label.
void CRV_5_Page::SetBatteryProgress(int percent) {
    links_.SetBatteryProgress(percent);
}

void CRV_5_Page::ShowBatteryPercent(int percent) {
    links_.ShowBatteryPercent(percent);
    // Called after the label has changed, so a hook that reads BatteryShown gets the new state.
    if (shownHook_) shownHook_();
}

void CRV_5_Page::ShowBatteryCharging() {
    links_.ShowBatteryCharging();
    if (shownHook_) shownHook_();
}

void CRV_5_Page::ClearBatteryLabel() {
    links_.ClearBatteryLabel();
    if (shownHook_) shownHook_();
}

void CRV_5_Page::RefreshRouteControls() {
    links_.RefreshRouteControls();
}

void CRV_5_Page::ShowBusy(device::BusyIndicator which, bool shown) {
    links_.ShowBusy(which, shown);
}

void CRV_5_Page::ShowApplyOutcome(bool reachedMouse) {
    links_.ShowApplyOutcome(reachedMouse);
}

void CRV_5_Page::ShowReadBackOutcome(const device::ReadBackOutcome& outcome) {
    links_.ShowReadBackOutcome(outcome);
}

// This and the Select methods below only pass the hub's value to the section; no apply is
// requested here.
void CRV_5_Page::SelectDpiStage(int stage) {
    dpi_.SelectDpiStage(stage);
}

void CRV_5_Page::SelectReportRate(int choice) {
    settings_.SelectReportRate(choice);
}

void CRV_5_Page::SelectReportRateHs(int choice) {
    settings_.SelectReportRateHs(choice);
}

void CRV_5_Page::SelectLightMode(int mode) {
    settings_.SelectLightMode(mode);
}

}  // namespace page
