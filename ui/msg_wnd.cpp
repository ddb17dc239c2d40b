// SPDX-License-Identifier: MIT
#include "ui/msg_wnd.h"

#include <algorithm>

#include "os/text.h"

namespace ui {

namespace {

// The box cannot measure text (only the view can); it counts a row as this many narrow
// characters, a wide (CJK) character as two, which the skin's text width holds in every
// shipped language with room to spare.
constexpr int kDetailRowChars = 36;
constexpr int kDetailRowHeight = 18;
constexpr int kDetailGap = 8;

int CharWidth(char16_t c) {
    return c >= 0x2E80 && !(c >= 0xD800 && c <= 0xDFFF) ? 2 : 1;
}

}  // namespace

int CMsgWnd::DetailHeight(const std::string& detail) {
    if (detail.empty()) return 0;
    int rows = 0;
    int width = 0;
    for (const char16_t c : os::Utf8ToUtf16(detail) + u'\n') {
        if (c == u'\n') {
            rows += std::max(1, (width + kDetailRowChars - 1) / kDetailRowChars);
            width = 0;
        } else {
            width += CharWidth(c);
        }
    }
    return rows * kDetailRowHeight;
}

int CMsgWnd::Ask(os::WindowHandle owner, const std::string& titleKey, const std::string& messageKey,
                 const std::string& detail) {
    CMsgWnd box;
    box.SetTitle(titleKey);
    box.SetMessage(messageKey);
    box.SetDetail(detail);
    // A run that could not finish is no consent.
    return box.RunDialog(owner) == 1 ? 1 : 0;
}

void CMsgWnd::InitWindow() {
    ok_ = m_pm.FindControl("btn_ok");
    cancel_ = m_pm.FindControl("btn_cancel");
    if (CControlUI* title = m_pm.FindControl("warning_title")) title->SetText(title_);
    if (CControlUI* message = m_pm.FindControl("warning")) message->SetText(message_);
    CControlUI* detail = m_pm.FindControl("warning_detail");
    if (detail == nullptr || detail_.empty()) return;
    detail->SetResourceText(false);
    detail->SetText(detail_);
    const int height = DetailHeight(detail_);
    detail->SetFixedHeight(height);
    detail->SetVisible(true);
    // The message keeps the room the skin gives it; the detail is added below.
    const Rect rc = GetWindowRect();
    ResizeClient(rc.Width(), rc.Height() + height + kDetailGap);
}

void CMsgWnd::Notify(TNotifyUI& msg) {
    if (msg.sType != kNotifyClick || msg.pSender == nullptr) return;
    if (msg.pSender == ok_) Close(1);
    if (msg.pSender == cancel_) Close(0);
}

}  // namespace ui
