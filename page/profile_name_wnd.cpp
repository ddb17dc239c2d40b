// SPDX-License-Identifier: MIT
#include "page/profile_name_wnd.h"

#include <string_view>
#include <utility>

#include "macro/unique_name.h"
#include "os/text.h"
#include "ui/msg_wnd.h"

namespace page {

namespace {

constexpr char kWarningTitle[] = "warning_title_text";
constexpr char kWarnEmpty[] = "warn_name_1_text";
constexpr char kWarnTaken[] = "warn_name_2_text";

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u3000';
}

// The name as it would be stored: a list item shows no blanks at its ends, so two names that
// differ only there would look like one. The edit counts characters in code points while
// the record counts UTF-16 units, so a name with characters outside the BMP can still be too
// long for the field here.
std::u16string StoredName(std::string_view typed) {
    const std::u16string text = os::Utf8ToUtf16(typed);
    std::u16string_view name = text;
    while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
    name = macro::TruncateName(name, kProfileNameChars);
    while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
    return std::u16string(name);
}

}  // namespace

CRV_5_ProfileName::CRV_5_ProfileName(std::string titleKey, const model::ProfileList& profiles)
    : titleKey_(std::move(titleKey)), profiles_(profiles) {}

void CRV_5_ProfileName::InitWindow() {
    ok_ = m_pm.FindControl("btn_ok");
    cancel_ = m_pm.FindControl("btn_cancel");
    exit_ = m_pm.FindControl("btn_exit");
    title_ = m_pm.FindControl("title_string");
    edit_ = m_pm.FindControl<ui::CEditUI>("edit_name");
    if (title_ != nullptr) title_->SetText(titleKey_);
    // The name can be typed at once.
    if (edit_ != nullptr) edit_->SetFocus();
}

void CRV_5_ProfileName::Notify(ui::TNotifyUI& msg) {
    // Enter in the field is OK.
    if (msg.sType == ui::kNotifyReturn && msg.pSender != nullptr && msg.pSender == edit_) {
        OnOk();
        return;
    }
    WindowImplBase::Notify(msg);
}

void CRV_5_ProfileName::OnClick(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender == nullptr) return;
    if (sender == ok_) {
        OnOk();
        return;
    }
    if (sender == cancel_ || sender == exit_) {
        Close(0);
        return;
    }
    WindowImplBase::OnClick(msg);
}

void CRV_5_ProfileName::OnOk() {
    const std::u16string name = StoredName(edit_ != nullptr ? edit_->GetTextKey() : "");
    if (name.empty()) {
        ui::CMsgWnd::Ask(GetHWND(), kWarningTitle, kWarnEmpty);
        return;
    }
    if (model::NameExists(profiles_, name)) {
        ui::CMsgWnd::Ask(GetHWND(), kWarningTitle, kWarnTaken);
        return;
    }
    name_ = name;
    accepted_ = true;
    Close(1);
}

bool AskProfileName(os::WindowHandle owner, const char* titleKey,
                    const model::ProfileList& profiles, std::u16string& name) {
    CRV_5_ProfileName dialog(titleKey != nullptr ? titleKey : "", profiles);
    // Only a name that passed the checks counts, whatever else ended the run with 1.
    if (dialog.RunDialog(owner, {}) != 1 || !dialog.IsAccepted()) return false;
    name = dialog.GetName();
    return true;
}

}  // namespace page
