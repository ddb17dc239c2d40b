// SPDX-License-Identifier: MIT
// The main window's tray icon: its menu and what the menu's commands do, its tooltip, and the
// desktop notices of the battery and of profile switches (see main_wnd.h).
#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "app/main_wnd.h"
#include "os/desktop_notices.h"
#include "os/text.h"
#include "ui/menu_element_ui.h"
#include "ui/menu_ui.h"
#include "ui/view.h"

namespace app {

namespace {

// The tray menu's profile items: this prefix and the profile's index.
constexpr std::string_view kTrayProfilePrefix = "tray_profile_";
constexpr char kTrayBatteryItem[] = "tray_battery";
constexpr int kTrayItemHeight = 26;
constexpr std::uint32_t kTrayMenuAlignment = ui::eMenuAlignment_Left | ui::eMenuAlignment_Top;
constexpr int kTrayMenuLift = 50;

}  // namespace

namespace {

// A language's text with its one "%d" or "%s" replaced.
std::string WithArgument(std::string text, const char* mark, const std::string& argument) {
    if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, 2, argument);
    return text;
}

}  // namespace

void CMainWnd::OnBatteryReport(device::BatteryReport report, int level) {
    // Decided also while notices are off, so that switching them on tells nothing stale.
    const BatteryNotices::Notice notice = batteryNotices_.OnReport(report, level);
    ui::CResourceManager* texts = ui::CResourceManager::GetInstance();
    switch (notice) {
        case BatteryNotices::Notice::kNone:
            return;
        case BatteryNotices::Notice::kLow:
        case BatteryNotices::Notice::kCritical:
            SendNotice(
                "battery_low_title_text", {},
                WithArgument(texts->GetText("battery_low_body_text"), "%d", std::to_string(level)),
                notice == BatteryNotices::Notice::kCritical);
            return;
        case BatteryNotices::Notice::kFull:
            SendNotice("battery_full_title_text", {}, texts->GetText("battery_full_body_text"),
                       false);
            return;
    }
}

void CMainWnd::NoticeProfileSwitched(const std::string& profile, const std::string& application) {
    if (profileSwitchNotices_)
        SendNotice("profile_switched_title_text", application, profile, false);
}

void CMainWnd::SendNotice(const char* summaryKey, const std::string& summaryArgument,
                          const std::string& body, bool urgent) {
    if (values_.notifications == 0) return;
    const std::string summary = WithArgument(
        ui::CResourceManager::GetInstance()->GetText(summaryKey), "%s", summaryArgument);
    os::CurrentDesktopNotices().Show({summary, body, urgent});
}

void CMainWnd::OnMenuCommand(const ui::MenuCmd& cmd) {
    const std::string& name = cmd.szName;
    const std::u16string wide = os::Utf8ToUtf16(name);
    if (os::EqualsIgnoreCase(wide, u"configuration")) {
        ShowFromTray();
    } else if (name.starts_with(kTrayProfilePrefix)) {
        const char* first = name.data() + kTrayProfilePrefix.size();
        const char* last = name.data() + name.size();
        std::size_t index = 0;
        const auto [end, error] = std::from_chars(first, last, index);
        // Choosing the current one again writes nothing, as in the list.
        if (error == std::errc{} && end == last && index < hub_.Profiles().size() &&
            index != hub_.CurrentIndex())
            page_.ChooseProfile(index);
    } else if (os::EqualsIgnoreCase(wide, u"exit")) {
        DestroyWindow();
    } else {
        // A prefix of "rv_5" as long as the shorter of the two, so "rv" and "" go too.
        static constexpr std::string_view kPrefix = "rv_5";
        const std::size_t n = std::min(name.size(), kPrefix.size());
        if (name.compare(0, n, kPrefix.substr(0, n)) == 0) page_.AssignButtonFunction(name);
    }
}

void CMainWnd::OpenTrayMenu() {
    trayMenu_.reset();
    auto menu = std::make_unique<ui::CMenuWnd>();
    // Where the tray asked for it, else above the pointer.
    ui::Point at = ui::GetView().GetCursorPos();
    at.y -= kTrayMenuLift;
    if (const std::optional<ui::Point> asked = tray_.TakeMenuPoint()) at = *asked;
    if (!menu->Init(nullptr, "traymenu.xml", at, &m_pm, nullptr, kTrayMenuAlignment)) return;
    // The skin holds what is always there; the battery and the profiles go before it.
    if (ui::CMenuUI* root = menu->GetMenuUI()) {
        int index = 0;
        for (const ui::TrayMenuItem& entry : TrayMenuItems()) {
            if (root->FindItem(entry.name) != nullptr) continue;
            auto* item = new ui::CMenuElementUI;
            item->SetName(entry.name);
            item->SetText(entry.text);
            item->SetAttribute("height", std::to_string(kTrayItemHeight));
            if (entry.separatorBefore && index > 0) item->SetAttribute("separator", "true");
            item->SetEnabled(entry.enabled);
            item->SetChecked(entry.checked);
            root->AddAt(item, index++);
        }
    }
    menu->ResizeMenu();
    trayMenu_ = std::move(menu);
}

std::string CMainWnd::BatteryText() const {
    ui::CResourceManager* resources = ui::CResourceManager::GetInstance();
    // "Battery:" and its value; a full-width colon carries its own space.
    const std::string label = resources->GetText("tray_battery_text");
    const std::string gap = label.ends_with("\uFF1A") ? "" : " ";
    switch (page_.BatteryShown()) {
        case page::LinkDisplay::Battery::kPercent:
            return label + gap + std::to_string(page_.BatteryPercentShown()) + "%";
        case page::LinkDisplay::Battery::kCharging:
            return label + gap + resources->GetText("charging_text");
        case page::LinkDisplay::Battery::kNone:
            break;
    }
    return resources->GetText("tray_battery_none_text");
}

std::vector<ui::TrayMenuItem> CMainWnd::TrayMenuItems() const {
    ui::CResourceManager* resources = ui::CResourceManager::GetInstance();
    std::vector<ui::TrayMenuItem> items;
    items.push_back({kTrayBatteryItem, BatteryText(), false, false, false, false});
    const model::ProfileList& profiles = hub_.Profiles();
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        items.push_back({std::string(kTrayProfilePrefix) + std::to_string(i),
                         os::Utf16ToUtf8(profiles[i]->Name()), true, true, i == hub_.CurrentIndex(),
                         i == 0});
    }
    items.push_back(
        {"configuration", resources->GetText("tray_configuration_text"), true, false, false, true});
    items.push_back({"exit", resources->GetText("tray_exit_text"), true, false, false, false});
    return items;
}

bool CMainWnd::UpdateTrayTip() {
    const std::string tip =
        ui::CResourceManager::GetInstance()->GetText("mouse_name_text") + "\n" + BatteryText();
    if (tip == tray_.GetTooltipText()) return false;
    // The view reads the menu afresh with it.
    tray_.SetTooltipText(tip);
    return true;
}

void CMainWnd::UpdateTray() {
    if (!UpdateTrayTip()) tray_.MenuChanged();
}

}  // namespace app
