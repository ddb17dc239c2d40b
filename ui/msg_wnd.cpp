// SPDX-License-Identifier: MIT
#include "ui/msg_wnd.h"

namespace ui {

int CMsgWnd::Ask(os::WindowHandle owner, const std::string& titleKey,
                 const std::string& messageKey) {
    CMsgWnd box;
    box.SetTitle(titleKey);
    box.SetMessage(messageKey);
    // A run that could not finish is no consent.
    return box.RunDialog(owner) == 1 ? 1 : 0;
}

void CMsgWnd::InitWindow() {
    ok_ = m_pm.FindControl("btn_ok");
    cancel_ = m_pm.FindControl("btn_cancel");
    if (CControlUI* title = m_pm.FindControl("warning_title")) title->SetText(title_);
    if (CControlUI* message = m_pm.FindControl("warning")) message->SetText(message_);
}

void CMsgWnd::Notify(TNotifyUI& msg) {
    if (msg.sType != kNotifyClick || msg.pSender == nullptr) return;
    if (msg.pSender == ok_) Close(1);
    if (msg.pSender == cancel_) Close(0);
}

}  // namespace ui
