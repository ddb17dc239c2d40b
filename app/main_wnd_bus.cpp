// SPDX-License-Identifier: MIT
// The main window's side of the session-bus interface: the state it serves and the methods it
// answers (see main_wnd.h).
#include "app/main_wnd.h"

#include <mutex>
#include <string>
#include <utility>

#include "device/route_table.h"
#include "device/setting_change.h"
#include "os/text.h"

namespace app {

os::MouseBusState CMainWnd::BusState() {
    os::MouseBusState s;
    for (const auto& profile : hub_.Profiles())
        s.profiles.push_back(os::Utf16ToUtf8(profile->Name()));
    if (hub_.CurrentIndex() < hub_.Profiles().size())
        s.currentProfile = static_cast<int>(hub_.CurrentIndex());
    // As the window shows it: while the mouse charges its level is not known.
    s.battery = page_.BatteryShown() == page::LinkDisplay::Battery::kPercent
                    ? page_.BatteryPercentShown()
                    : -1;
    s.charging = page_.BatteryShown() == page::LinkDisplay::Battery::kCharging;
    const device::LinkFlags& links = hub_.Links();
    // By the keys of `varokctl status --json`, which tells the links by the window's indicators.
    static constexpr std::pair<device::Indicator, const char*> kRouteNames[] = {
        {device::Indicator::kWired, "cable"},
        {device::Indicator::kWireless, "2.4ghz"},
        {device::Indicator::kWireless4k, "4k"},
        {device::Indicator::kBluetooth, "bluetooth"},
    };
    for (const auto& [indicator, name] : kRouteNames) {
        if (device::IndicatorUp(links, indicator)) s.routes.emplace_back(name);
    }
    device::DeviceState& state = hub_.State();
    std::lock_guard lock(state.mutex);
    if (state.current != nullptr) {
        const auto stage = static_cast<std::size_t>(state.current->dpiStage);
        if (stage < model::kDpiStageCount) {
            s.dpiStage = static_cast<int>(stage) + 1;
            s.dpi = model::DpiFromStep(state.current->dpiX[stage]);
        }
    }
    return s;
}

void CMainWnd::PublishToBus() {
    if (startedAfterFrame_) os::CurrentMouseBus().Publish(BusState());
}

os::MouseBusAnswer CMainWnd::BusSelectProfile(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= hub_.Profiles().size())
        return {os::MouseBusError::kNoSuchProfile, "there is no profile " + std::to_string(index)};
    if (!hub_.Links().AnyRouteUp())
        return {os::MouseBusError::kNoMouse, "the mouse is not connected"};
    // Choosing the current one again writes nothing, as in the list.
    if (static_cast<std::size_t>(index) != hub_.CurrentIndex())
        page_.ChooseProfile(static_cast<std::size_t>(index));
    return {};
}

os::MouseBusAnswer CMainWnd::BusSetDpi(int stage, int dpi) {
    constexpr int kLowDpi = 50;
    constexpr int kHighDpi = 26000;
    constexpr int kStages = static_cast<int>(model::kDpiStageCount);
    if (stage < 1 || stage > kStages)
        return {os::MouseBusError::kOutOfRange,
                "the stage is 1 to " + std::to_string(kStages) + ", not " + std::to_string(stage)};
    // The steps of the record: another number would not be what the mouse then shows.
    if (dpi < kLowDpi || dpi > kHighDpi || model::DpiFromStep(model::StepFromDpi(dpi)) != dpi)
        return {os::MouseBusError::kOutOfRange,
                "dpi takes 50 to 26000 DPI, in steps of 50 up to 10000 and of 100 above, not " +
                    std::to_string(dpi)};
    if (!hub_.Links().AnyRouteUp())
        return {os::MouseBusError::kNoMouse, "the mouse is not connected"};
    device::SettingChange change;
    change.setting = device::Setting::kDpi;
    change.stage = stage - 1;
    change.value = model::StepFromDpi(dpi);
    device::DeviceState& state = hub_.State();
    {
        std::lock_guard lock(state.mutex);
        if (state.current == nullptr || !change.FitsIn(*state.current))
            return {os::MouseBusError::kOutOfRange, "the current profile does not take that value"};
        change.ApplyTo(*state.current);
    }
    // As a change through varokctl's socket: saved, shown, and written by the apply the page
    // asks for.
    hub_.SaveSoon();
    page_.ProfilesChanged();
    UpdateTray();
    PublishToBus();
    return {};
}

}  // namespace app
