// SPDX-License-Identifier: MIT
#include "page/page_context.h"

#include <cstdio>
#include <mutex>

#include "device/link_messages.h"
#include "page/dpi_color_wnd.h"
#include "ui/msg_wnd.h"
#include "ui/option_ui.h"
#include "ui/resource_manager.h"
#include "ui/window_wnd.h"

namespace page {

// `format` must hold exactly one "%d", as nothing checks it against the int. "rv_5_btn_prate_%d"
// with 3 gives "rv_5_btn_prate_3". A result over 63 characters is cut, and the cut name would no
// longer match its control.
std::string Numbered(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

std::string Text(const char* key) {
    return ui::CResourceManager::GetInstance()->GetText(key);
}

void PageContext::SetVisible(const std::string& name, bool visible) const {
    if (auto* control = Find(name)) control->SetVisible(visible);
}

// The false keeps the selection silent. With a notification, loading a profile into the page would
// run the option handlers, which edit the record and request an apply.
void PageContext::SelectOption(const std::string& name, bool selected) const {
    if (auto* option = Find<ui::COptionUI>(name)) option->Selected(selected, false);
}

// The others are cleared before the chosen one is set. With a count of 4, value 2 clears options
// 1, 2 and 4 and then selects option 3; value 7 clears all four and selects nothing.
void PageContext::SelectNumberedOption(const char* format, int count, int value) const {
    for (int n = 0; n < count; ++n)
        if (n != value) SelectOption(Numbered(format, n + 1), false);
    if (value >= 0 && value < count) SelectOption(Numbered(format, value + 1), true);
}

void PageContext::BindSectionSwitch(const NotifyBinder& bind, const char* check,
                                    const char* container) const {
    const std::string target = container;
    bind(ui::kNotifyCheckClick, check,
         [this, target](ui::TNotifyUI& msg) { SetVisible(target, msg.wParam != 0); });
}

// On false `out` is left untouched.
bool PageContext::CopyCurrent(model::ProfileSettings& out) const {
    device::DeviceState& state = hub_.State();
    std::lock_guard lock(state.mutex);
    if (state.current == nullptr) return false;
    out = *state.current;
    return true;
}

// Any answer other than 1 counts as a no.
bool PageContext::Ask(const char* titleKey, const char* textKey) const {
    const int answer = messageBox_ ? messageBox_(mainWindow_, titleKey, textKey, {})
                                   : ui::CMsgWnd::Ask(mainWindow_, titleKey, textKey);
    return answer == 1;
}

void PageContext::Tell(const char* titleKey, const char* textKey, const std::string& detail) const {
    if (messageBox_) {
        messageBox_(mainWindow_, titleKey, textKey, detail);
    } else {
        ui::CMsgWnd::Ask(mainWindow_, titleKey, textKey, detail);
    }
}

// Posted, so the apply starts from the message loop after the calling handler has returned.
void PageContext::RequestApply() const {
    os::PostMessage(mainWindow_, device::kMsgRequestApply, 0, 0);
}

// All callers share one timer, so a later call replaces the delay of an earlier one.
void PageContext::RequestApplyAfter(std::uint32_t ms) const {
    os::KillTimer(mainWindow_, device::kTimerApplyDebounce);
    os::SetTimer(mainWindow_, device::kTimerApplyDebounce, ms);
}

// A refused edit ends without a message, and only kCurrent lets the caller go on to update the
// page.
bool PageContext::AfterDialog(device::DeviceHub::ProfileEdit done) const {
    switch (done) {
        case device::DeviceHub::ProfileEdit::kGone:
            Tell("warning_title_text", "profile_gone_text");
            return false;
        case device::DeviceHub::ProfileEdit::kRefused:
            return false;
        case device::DeviceHub::ProfileEdit::kOther:
            // It waits in the store until it is selected, when all of it is written.
            hub_.SaveSoon();
            return false;
        case device::DeviceHub::ProfileEdit::kCurrent:
            return true;
    }
    return false;
}

// A missing button or window gives the same false as a cancelled dialog.
bool PageContext::PickColour(const std::string& buttonName, model::Colour start,
                             model::Colour& chosen) const {
    const ui::CControlUI* button = Find(buttonName);
    const ui::CWindowWnd* window = ui::CWindowWnd::FromHandle(mainWindow_);
    if (button == nullptr || window == nullptr) return false;
    const ui::Rect page = window->GetWindowRect();
    const ui::Rect at = button->GetPos();
    // The button's position is relative to the window, so the window's corner is added. A window
    // at 300, 100 and a button with left 250 and bottom 80 put the dialog at 350, 180.
    return CDpiColorWnd::PickColour(mainWindow_, page.left + at.left - 200, page.top + at.bottom,
                                    start, chosen);
}

}  // namespace page
