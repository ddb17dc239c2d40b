#include "ui/window_impl_base.h"

#include "os/trace.h"
#include "ui/control_ui.h"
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
    if (centre) CenterWindow();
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
    if (m_pm.MessageHandler(message, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

}  // namespace ui
