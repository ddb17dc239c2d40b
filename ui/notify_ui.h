// SPDX-License-Identifier: MIT
// A notification: what a control raises for a user action (and for programmatic changes only
// where the caller asks for it), delivered to every notifier of the control's window.
// Threads: UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "ui/ui_defs.h"

namespace ui {

class CControlUI;

struct TNotifyUI {
    std::string sType;              // "click", "selectchanged", ... (kNotify* in ui_defs.h)
    std::string sVirtualWnd;        // the sender's virtual window; empty for the window itself
    CControlUI* pSender = nullptr;  // valid during delivery only
    std::uint64_t dwTimestamp = 0;  // ms of the UI queue's clock
    Point ptMouse;
    os::WParam wParam = 0;
    os::LParam lParam = 0;
};

// Receives the notifications of one window (added with CPaintManagerUI::AddNotifier).
class INotifyUI {
  public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

}  // namespace ui
