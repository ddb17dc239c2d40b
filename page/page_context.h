// SPDX-License-Identifier: MIT
// What every section of the device page shares: the device hub, the main window that takes
// the page's messages and runs its timers, and the paint manager that holds its controls
// (which live in the main window's skin). A control missing from the skin is skipped.
//
// Ownership: the hub and the paint manager are not owned and outlive the page. Threads: UI
// thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "device/device_hub.h"
#include "model/profile_settings.h"
#include "os/message.h"
#include "ui/notify_pump.h"
#include "ui/paint_manager_ui.h"

namespace page {

// `format` with one "%d" filled in: the names of numbered control families, counted from 1.
std::string Numbered(const char* format, int n);
// The loaded language's text of `key`.
std::string Text(const char* key);
// A stored colour as the controls paint it: opaque 0xFFRRGGBB.
inline std::uint32_t OpaqueArgb(model::Colour colour) {
    return 0xFF000000u | model::RgbOf(colour);
}

using NotifyBinder = ui::NotifyBinder;

class PageContext {
  public:
    explicit PageContext(device::DeviceHub& hub) : hub_(hub) {}

    device::DeviceHub& Hub() const { return hub_; }
    os::WindowHandle MainWindow() const { return mainWindow_; }
    void SetMainWindow(os::WindowHandle window) { mainWindow_ = window; }
    void SetPaintManager(ui::CPaintManagerUI* manager) { pm_ = manager; }
    ui::CPaintManagerUI* PaintManager() const { return pm_; }

    template <class T = ui::CControlUI>
    T* Find(const std::string& name) const {
        return pm_ != nullptr ? pm_->FindControl<T>(name) : nullptr;
    }
    void SetVisible(const std::string& name, bool visible) const;
    // Selects an option without a notification.
    void SelectOption(const std::string& name, bool selected) const;
    // Selects option `value` + 1 of the group `format` (options 1 to `count`) without a
    // notification. A value outside the group selects none, rather than leave another
    // profile's choice on show.
    void SelectNumberedOption(const char* format, int count, int value) const;
    // Checking the section switch `check` shows `container`, unchecking hides it.
    void BindSectionSwitch(const NotifyBinder& bind, const char* check,
                           const char* container) const;

    // A copy of the current record, taken under the state lock; false when there is none.
    bool CopyCurrent(model::ProfileSettings& out) const;
    // What `read` makes of the current record, under the state lock; `none` without one.
    template <class T, class Read>
    T ReadCurrent(T none, Read read) const {
        device::DeviceState& state = hub_.State();
        std::lock_guard lock(state.mutex);
        return state.current != nullptr ? read(*state.current) : none;
    }
    // The message box: `textKey` under `titleKey`, both language keys, and a `detail` in the
    // user's language beneath (empty: none); 1 for OK. The window library's own unless another
    // is set (tests answer through theirs).
    using MessageBoxFn = std::function<int(os::WindowHandle owner, const std::string& titleKey,
                                           const std::string& textKey, const std::string& detail)>;
    void SetMessageBox(MessageBoxFn box) { messageBox_ = std::move(box); }
    // A question: true for OK.
    bool Ask(const char* titleKey, const char* textKey) const;
    // A notice.
    void Tell(const char* titleKey, const char* textKey, const std::string& detail = {}) const;

    // Runs `edit` on the current record under the state lock; false when there is none.
    template <class Edit>
    bool EditCurrent(Edit edit) const {
        device::DeviceState& state = hub_.State();
        std::lock_guard lock(state.mutex);
        if (state.current == nullptr) return false;
        edit(*state.current);
        return true;
    }
    // What a dialog's answer did to profile `id`, which the dialog was opened for, through
    // DeviceHub::EditProfile or the like: another profile may be current by the time it closes
    // (varokctl or the mouse selected it). A profile that is not current is saved, as the mouse
    // holds the current one only; when it is gone the user is told that nothing changed. True
    // when it is the current profile: the caller shows the change and asks for the apply.
    bool AfterDialog(device::DeviceHub::ProfileEdit done) const;
    // AfterDialog of `edit` run on profile `id`; `edit` returns false to refuse, having changed
    // nothing.
    bool EditAfterDialog(device::DeviceHub::ProfileId id,
                         const std::function<bool(model::ProfileSettings&)>& edit) const {
        return AfterDialog(hub_.EditProfile(id, edit));
    }
    // Posts the apply request (1621, 0 / 0) to the main window.
    void RequestApply() const;
    // Requests the apply `ms` after the last of a run of calls: restarts timer 593.
    void RequestApplyAfter(std::uint32_t ms) const;
    // Loads every control of the page from the current record.
    void RefreshPage() const {
        if (refreshPage_) refreshPage_();
    }
    void SetRefreshPage(std::function<void()> refresh) { refreshPage_ = std::move(refresh); }

    // The colour dialog, placed below the button `buttonName` and 200 pixels to the left of it,
    // starting from `start`; true and `chosen` on OK.
    bool PickColour(const std::string& buttonName, model::Colour start,
                    model::Colour& chosen) const;

  private:
    device::DeviceHub& hub_;
    os::WindowHandle mainWindow_ = 0;
    ui::CPaintManagerUI* pm_ = nullptr;
    std::function<void()> refreshPage_;
    MessageBoxFn messageBox_;
};

}  // namespace page
