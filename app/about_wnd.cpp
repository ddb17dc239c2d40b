// SPDX-License-Identifier: MIT
#include "app/about_wnd.h"

#include <cstdio>

#include "app/about_wnd_messages.h"
#include "os/app_settings.h"
#include "ui/resource_manager.h"

namespace app {

CAboutWnd::CAboutWnd(int lanId, int startup, int feedback, os::WindowHandle mainWindow)
    : lanId_(lanId),
      startup_(startup),
      feedback_(feedback),
      main_(mainWindow),
      version_(ProgramVersion()) {}

VersionInfo CAboutWnd::ProgramVersion() {
    VersionInfo v;
    v.ms = (static_cast<std::uint32_t>(VAROK_VERSION_MAJOR) << 16) |
           (static_cast<std::uint32_t>(VAROK_VERSION_MINOR) & 0xFFFF);
    v.ls = (static_cast<std::uint32_t>(VAROK_VERSION_PATCH) << 16) |
           (static_cast<std::uint32_t>(VAROK_VERSION_TWEAK) & 0xFFFF);
    v.present = true;
    return v;
}

std::string CAboutWnd::FormatVersion(std::uint32_t ms, std::uint32_t ls) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>((ms >> 16) & 0xFF),
                  static_cast<int>(ms & 0xFF), static_cast<int>((ls >> 16) & 0xFF),
                  static_cast<int>(ls & 0xFF));
    return text;
}

void CAboutWnd::InitWindow() {
    exit_ = m_pm.FindControl("exit");
    comboLan_ = m_pm.FindControl<ui::CComboUI>("combo_lan");
    checkStartup_ = m_pm.FindControl<ui::CCheckBoxUI>("check_startup");
    checkFeedback_ = m_pm.FindControl<ui::CCheckBoxUI>("check_window_feedback");
    versionLabel_ = m_pm.FindControl("version");

    // The language in force, as the main window's combo shows it.
    if (comboLan_ != nullptr) comboLan_->SelectItem(os::LanguageInUse(lanId_) - 1, false, false);
    if (checkStartup_ != nullptr) checkStartup_->SetCheck(startup_ != 0);
    if (checkFeedback_ != nullptr) checkFeedback_->SetCheck(feedback_ != 0);
    if (versionLabel_ != nullptr && version_.present)
        versionLabel_->SetText(FormatVersion(version_.ms, version_.ls));
}

void CAboutWnd::Notify(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender == nullptr) {
        WindowImplBase::Notify(msg);
        return;
    }
    if (msg.sType == ui::kNotifyClick && sender == exit_) {
        Close(0);
    } else if (msg.sType == ui::kNotifyItemSelect && sender == comboLan_) {
        const int n = comboLan_->GetCurSel() + 1;
        ui::CResourceManager* resources = ui::CResourceManager::GetInstance();
        // The main window's own map, which applies the choice right after: the texts shown
        // now are the ones that stay, in the language the item's label names.
        resources->LoadLanguage(os::LanguageFileFor(n));
        resources->ReloadText();
        m_pm.Invalidate();
        m_pm.UpdateNow();
        os::PostMessage(main_, kMsgApplyLanguage, static_cast<os::WParam>(n), 0);
    } else if (msg.sType == ui::kNotifyCheckClick && sender == checkStartup_) {
        os::PostMessage(main_, kMsgStartupChoice, checkStartup_->GetCheck() ? 1 : 0, 0);
    } else if (msg.sType == ui::kNotifyCheckClick && sender == checkFeedback_) {
        os::PostMessage(main_, kMsgFeedbackChoice, checkFeedback_->GetCheck() ? 1 : 0, 0);
    } else {
        WindowImplBase::Notify(msg);
    }
}

}  // namespace app
