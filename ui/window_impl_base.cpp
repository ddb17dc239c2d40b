// SPDX-License-Identifier: MIT
#include "ui/window_impl_base.h"

#include "os/trace.h"
#include "os/virtual_keys.h"
#include "ui/button_ui.h"
#include "ui/control_ui.h"
#include "ui/edit_ui.h"
#include "ui/view.h"

namespace ui {

WindowImplBase::WindowImplBase() {
    BindNotify(kNotifyClick, [this](TNotifyUI& msg) { OnClick(msg); });
}

WindowImplBase::~WindowImplBase() {
    // Here, not in the base: the tree and the handlers still exist while the window goes.
    DestroyWithoutFinalMessage();
}

int WindowImplBase::RunDialog(os::WindowHandle owner, const Rect& place, bool centre) {
    Create(owner, {}, kUiWndStyleDialog, kWsExToolWindow, place.left, place.top, place.Width(),
           place.Height());
    if (!IsWindow()) return -1;
    if (!IsSkinLoaded()) {
        DestroyWindow();
        return -1;
    }
    // A dialog placed at a point (beside the button that opened it) near the edge of the screen
    // would otherwise put its OK and Cancel out of reach.
    if (centre) {
        CenterWindow();
    } else {
        KeepOnWorkArea();
    }
    SetForeground();
    const int result = ShowModal();
    if (IsWindow()) DestroyWindow();
    return result;
}

void WindowImplBase::OnFinalMessage(os::WindowHandle) {}

void WindowImplBase::Notify(TNotifyUI& msg) {
    NotifyPump(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
    if (msg.pSender == nullptr) return;
    const std::string& name = msg.pSender->GetName();
    if (name == "closebtn") {
        Close(0);
    } else if (name == "minbtn") {
        Minimize();
    }
}

CControlUI* WindowImplBase::GetDefaultButton() {
    for (const char* name : {"btn_ok", "confirm_btn"}) {
        if (CControlUI* button = m_pm.FindControl(name)) return button;
    }
    return nullptr;
}

CControlUI* WindowImplBase::GetCancelButton() {
    for (const char* name : {"btn_cancel", "cancel_btn", "btn_exit", "closebtn"}) {
        if (CControlUI* button = m_pm.FindControl(name)) return button;
    }
    return nullptr;
}

bool WindowImplBase::OnDialogKey(std::uint32_t virtualKey) {
    // Only a dialog answers to them: in a main window Enter belongs to the page's fields.
    if (CurrentModal() != this) return false;
    CControlUI* button = nullptr;
    if (virtualKey == os::vk::kEscape) {
        button = GetCancelButton();
    } else if (virtualKey == os::vk::kReturn) {
        const auto* edit = dynamic_cast<const CEditUI*>(m_pm.GetFocus());
        if (edit != nullptr && edit->IsWantReturn()) return false;
        // Enter presses the button the keyboard is on, as everywhere else: on a focused "No"
        // it must not mean "Yes".
        if (dynamic_cast<const CButtonUI*>(m_pm.GetFocus()) != nullptr) return false;
        button = GetDefaultButton();
    }
    if (button != nullptr && button->Activate()) return true;
    // A dialog whose cancel button is missing, hidden or disabled still ends on Escape: there is
    // always a way out that changes nothing.
    if (virtualKey == os::vk::kEscape) {
        Close(0);
        return true;
    }
    return false;
}

CControlUI* WindowImplBase::CreateControl(const std::string&) {
    return nullptr;
}

os::LResult WindowImplBase::HandleCustomMessage(std::uint32_t, os::WParam, os::LParam,
                                                bool& handled) {
    handled = false;
    return 0;
}

os::LResult WindowImplBase::OnCreate(bool& handled) {
    handled = true;
    m_pm.Init(GetHWND(), GetWindowClassName());
    const std::string file = GetSkinFolder() + GetSkinFile();
    CDialogBuilder builder;
    CControlUI* root = builder.Create(file, this, &m_pm);
    if (root == nullptr) {
        os::Trace("Failed to load skin file %s\n", file.c_str());
    } else {
        for (const std::string& e : builder.GetErrors()) os::Trace("skin: %s\n", e.c_str());
    }
    const Size init = m_pm.GetInitSize();
    const Rect rc = GetWindowRect();
    m_pm.SetClientSize({rc.Width(), rc.Height()});
    m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    if (init.cx > 0 && init.cy > 0) MoveWindow(rc.left, rc.top, init.cx, init.cy);
    GetView().OnWindowSkin(this);
    InitWindow();
    return 0;
}

os::LResult WindowImplBase::OnDestroy(bool& handled) {
    handled = false;
    return 0;
}

os::LResult WindowImplBase::HandleMessage(std::uint32_t message, os::WParam wParam,
                                          os::LParam lParam) {
    bool handled = false;
    os::LResult result = 0;
    if (message == kMsgCreate) {
        result = OnCreate(handled);
        if (handled) return result;
    } else if (message == kMsgDestroy) {
        result = OnDestroy(handled);
        if (handled) return result;
    }
    // The manager's own messages never reach the window's code, so a window that consumes
    // every timer cannot starve control timers or deferred notifications.
    if (message == CPaintManagerUI::kMsgManager ||
        (message == kMsgTimer && wParam >= CPaintManagerUI::kControlTimerBase)) {
        if (m_pm.MessageHandler(message, wParam, lParam, result)) return result;
    }
    result = HandleCustomMessage(message, wParam, lParam, handled);
    if (handled) return result;
    // A key held down presses once: its repeats would go on to confirm the next dialog.
    if (message == kMsgKeyDown && (lParam & kKeyRepeat) == 0 &&
        OnDialogKey(static_cast<std::uint32_t>(wParam)))
        return 1;
    if (m_pm.MessageHandler(message, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

}  // namespace ui
