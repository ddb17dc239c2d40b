// SPDX-License-Identifier: MIT
// Dispatch of notifications by type name, and virtual windows: a pump hands a notification
// that names a virtual window to the pump added under that name, and every other one to its
// own handlers. The device page is such a pump, added to the main window as a virtual window.
//
// Ownership: virtual windows are not owned; remove one before destroying it.
// Threads: UI thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/notify_ui.h"

namespace ui {

class CNotifyPump {
  public:
    using Handler = std::function<void(TNotifyUI&)>;

    CNotifyPump() = default;
    virtual ~CNotifyPump() = default;
    CNotifyPump(const CNotifyPump&) = delete;
    CNotifyPump& operator=(const CNotifyPump&) = delete;

    // False when the name is empty, taken, or `pump` is null or this pump.
    bool AddVirtualWnd(const std::string& name, CNotifyPump* pump);
    bool RemoveVirtualWnd(const std::string& name);
    CNotifyPump* GetVirtualWnd(const std::string& name) const;

    // Routes `msg`: to the virtual window it names (when added; else to this pump), then to the
    // handlers bound for its type. Returns true when a handler took it.
    bool NotifyPump(TNotifyUI& msg);

  protected:
    // The notification map: `type` for controls of any name, or for one control by name.
    // A later binding of the same type (and name) replaces the earlier one. Handlers for a
    // named control run before the handler for any control, and only one of them runs.
    void BindNotify(const std::string& type, Handler handler);
    void BindNotify(const std::string& type, const std::string& controlName, Handler handler);
    // Looks `msg` up in the map of this pump; true when a handler ran. Overridable so that a
    // pump may chain to its base's map.
    virtual bool LoopDispatch(TNotifyUI& msg);

  private:
    std::map<std::string, CNotifyPump*> virtualWnds_;
    std::map<std::string, Handler> anyControl_;
    std::map<std::pair<std::string, std::string>, Handler> byControl_;
};

// Binds a handler to the notifications of `type` from the control named `control`, in a
// pump's notification map: the parts of a window or page bind through it, the pump owns the
// map.
using NotifyBinder = std::function<void(const std::string& type, const std::string& control,
                                        CNotifyPump::Handler handler)>;

}  // namespace ui
