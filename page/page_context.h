// What every section of the device page shares: the device hub, the main window that takes
// the page's messages and runs its timers, and the paint manager that holds its controls
// (which live in the main window's skin). A control missing from the skin is skipped.
//
// Ownership: the hub and the paint manager are not owned and outlive the page. Threads: UI
// thread only.
#pragma once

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

// Binds a handler to the notifications of `type` from the control named `control`, in the
// page's notification map (the sections bind through it, the page owns the map).
using NotifyBinder = std::function<void(const std::string& type, const std::string& control,
                                        ui::CNotifyPump::Handler handler)>;

class PageContext {
  public:
    explicit PageContext(device::DeviceHub& hub) : hub_(hub) {}

    device::DeviceHub& Hub() const { return hub_; }
    os::WindowHandle MainWindow() const { return mainWindow_; }
    void SetMainWindow(os::WindowHandle window) { mainWindow_ = window; }
    void SetPaintManager(ui::CPaintManagerUI* manager) { pm_ = manager; }

    template <class T = ui::CControlUI>
    T* Find(const std::string& name) const {
        return pm_ != nullptr ? pm_->FindControl<T>(name) : nullptr;
    }
    void SetVisible(const std::string& name, bool visible) const;
    // Selects an option without a notification.
    void SelectOption(const std::string& name, bool selected) const;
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
    // Posts the apply request (1621, 0 / 0) to the main window.
    void RequestApply() const;

  private:
    device::DeviceHub& hub_;
    os::WindowHandle mainWindow_ = 0;
    ui::CPaintManagerUI* pm_ = nullptr;
};

}  // namespace page
