// SPDX-License-Identifier: MIT
#include "app/main_wnd.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "app/about_wnd.h"
#include "app/store_request_server.h"
#include "device/link_messages.h"
#include "device/mouse_interfaces.h"
#include "device/mouse_probe.h"
#include "device/route_table.h"
#include "device/setting_change.h"
#include "device/store_request.h"
#include "os/app_folders.h"
#include "os/desktop_notices.h"
#include "os/end_signals.h"
#include "os/file_dialog.h"
#include "os/product.h"
#include "os/shell.h"
#include "os/single_instance.h"
#include "os/text.h"
#include "os/trace.h"
#include "platform/hook_entry_points.h"
#include "ui/event_loop.h"
#include "ui/menu_element_ui.h"
#include "ui/menu_ui.h"
#include "ui/msg_wnd.h"
#include "ui/view.h"

namespace app {

namespace {

constexpr char kIcon[] = "icon.png";
// The symbolic icon that packaging installs, for trays that draw icons in the panel's colours.
constexpr char kTrayIconName[] = "org.varok.Varok-symbolic";
// The tray menu's profile items: this prefix and the profile's index.
constexpr std::string_view kTrayProfilePrefix = "tray_profile_";
constexpr char kTrayBatteryItem[] = "tray_battery";
constexpr int kTrayItemHeight = 26;
constexpr std::uint32_t kTrayMenuAlignment = ui::eMenuAlignment_Left | ui::eMenuAlignment_Top;
constexpr int kTrayMenuLift = 50;

}  // namespace

std::string HomePage() {
    return VAROK_HOMEPAGE;
}

CMainWnd::CMainWnd() : CMainWnd(Options{}) {}

CMainWnd::CMainWnd(Options options)
    : options_(std::move(options)),
      settings_(options_.settings),
      hub_(options_.device),
      page_(hub_) {}

CMainWnd::~CMainWnd() {
    // Deleted while its window exists: destroy it here, while OnDestroy can still run on the
    // whole object and remove the hooks before the library goes.
    if (IsWindow()) DestroyWindow();
    RemoveVirtualWnd(page::kPageVirtualWnd);
    // The worker's last apply hears the receiver's acknowledgements only while the listeners
    // read: it ends first.
    hub_.StopWorker();
    // No reader reads from here on, and all have been joined, before the page they report
    // to goes.
    hub_.StopListeners();
    notifier_.Stop();
    trayMenu_.reset();
    if (ui::CResourceManager::GetInstance() != nullptr)
        ui::CResourceManager::GetInstance()->SetTextQueryInterface(nullptr);
    // Then the members: `page_`, which stops the hub (worker ended, driver library closed and
    // unloaded), `hub_` with the stores, and after them `tray_`, whose destruction removes the
    // icon.
}

const char* CMainWnd::GetWindowClassName() const {
    return os::kProductString;
}

const char* CMainWnd::QueryControlText(const std::string&, const std::string&) {
    return nullptr;
}

void CMainWnd::InitWindow() {
    hub_.SetBatteryHook([this](device::BatteryReport report, int level) {
        OnBatteryReport(report, level);
        PublishToBus();
    });
    AddVirtualWnd(page::kPageVirtualWnd, &page_);
    page_.SetMainWindow(GetHWND());
    page_.SetHookLibrary(&hooks_.EntryPoints());
    page_.SetPaintManager(&m_pm);
    page_.Initialise();
    // Not shown yet: the window shows after this, when its style says so.
    hub_.SetWindowShown(false);

    ui::CResourceManager::GetInstance()->SetTextQueryInterface(this);

    LoadAppSettings();

    SetWindowText(ui::CResourceManager::GetInstance()->GetText("mouse_name_text"));

    exitBtn_ = m_pm.FindControl("exit_btn");
    minBtn_ = m_pm.FindControl("min_btn");
    aboutBtn_ = m_pm.FindControl("about_btn");
    websiteBtn_ = m_pm.FindControl("btn_website");
    if (websiteBtn_ != nullptr && options_.website.empty()) websiteBtn_->SetVisible(false);
    ShowCloseAction();
    comboLan_ = m_pm.FindControl<ui::CComboUI>("combo_lan");
    checkStartup_ = m_pm.FindControl<ui::CCheckBoxUI>("check_startup");
    checkNotifications_ = m_pm.FindControl<ui::CCheckBoxUI>("check_notifications");
    checkOpenRgb_ = m_pm.FindControl<ui::CCheckBoxUI>("check_openrgb");
    deviceTabs_ = m_pm.FindControl<ui::CTabLayoutUI>("device_tab_switch");
    for (int k = 1; k <= kDeviceTabCount; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "option_device_%d", k);
        tabButtons_[k - 1] = m_pm.FindControl<ui::COptionUI>(name);
    }

    ShowLanguageInCombo();
    if (checkStartup_ != nullptr) checkStartup_->SetCheck(values_.startup != 0);
    if (checkNotifications_ != nullptr) checkNotifications_->SetCheck(values_.notifications != 0);
    if (checkOpenRgb_ != nullptr) checkOpenRgb_->SetCheck(values_.openRgbServer);
    // In case no first frame is reported (a window that never gets painted, or one that starts
    // hidden).
    m_pm.SetTimer(kTimerStartAfterShow, kStartAfterShowMs);
    // At login the panel starts beside the program: its tray may come a few seconds later.
    if (options_.startHidden && !TrayAvailable()) {
        waitingForTray_ = true;
        m_pm.SetTimer(kTimerWaitForTray, kWaitForTrayMs);
    }
}

void CMainWnd::EndWaitForTray(bool show) {
    if (!waitingForTray_) return;
    waitingForTray_ = false;
    m_pm.KillTimer(kTimerWaitForTray);
    if (show) ShowWindow(true);
}

void CMainWnd::StartAfterFirstFrame() {
    if (startedAfterFrame_) return;
    startedAfterFrame_ = true;
    m_pm.KillTimer(kTimerStartAfterShow);
    // Nothing of this shows in the window's first frame, so none of it holds that frame up:
    // the icons' images, the hook library, the stores (which take long when large; the page
    // shows their values as soon as they are in), the links, the device notices.
    SetIcon(kIcon);
    tray_.SetIconName(kTrayIconName);
    tray_.SetMenuSource([this] { return TrayMenuItems(); });
    // The battery and the current profile, in the tooltip and the menu.
    page_.SetShownHook([this] {
        UpdateTray();
        PublishToBus();
    });
    tray_.CreateTrayIcon(GetHWND(), kIcon,
                         ui::CResourceManager::GetInstance()->GetText("mouse_name_text"),
                         ui::kMsgTrayIcon);
    hooks_.LoadFrom(options_.hookFolder.empty() ? os::GetAppFolder() : options_.hookFolder);
    // Captured keys are stored by their position on the layout in force when they are typed,
    // which the user may switch while the program runs.
    if (options_.followKeyboardLayout) keyboardLayout_.Start();

    page_.StartPage();
    UpdateTray();
    // Once the stores are in: what the bus serves from its first call is the real state.
    PublishToBus();
    os::CurrentMouseBus().Serve({[this](int index) { return BusSelectProfile(index); },
                                 [this](int stage, int dpi) { return BusSetDpi(stage, dpi); }});
    if (hub_.LastLoad().AnyUnreadable()) PostMessage(kMsgStoreUnreadable, 0, 0);
    if (options_.dataFolderFellBack ? options_.dataFolderFellBack() : os::DataFolderFellBack())
        PostMessage(kMsgDataFolderFellBack, 0, 0);

    if (options_.deviceNotices && !notifier_.Start(GetHWND()))
        os::Trace("no device notifications\n");

    hub_.SetReceiverTabHook([this] {
        if (ui::COptionUI* tab = tabButtons_[kDeviceTab - 1]) tab->SetVisible(true);
    });
    if (device::InitHidapi()) {
        hub_.OpenReceiverListener();
        hub_.OpenReceiver4kListeners();
    }
    PostMessage(kMsgCheckAccess, 0, 0);
    if (values_.openRgbServer) SwitchOpenRgbServer(true);
}

os::MouseBusState CMainWnd::BusState() {
    os::MouseBusState s;
    for (const auto& profile : hub_.Profiles())
        s.profiles.push_back(os::Utf16ToUtf8(profile->Name()));
    if (hub_.CurrentIndex() < hub_.Profiles().size())
        s.currentProfile = static_cast<int>(hub_.CurrentIndex());
    // As the window shows it: while the mouse charges its level is not known.
    s.battery = page_.BatteryShown() == page::LinkDisplay::Battery::kPercent
                    ? page_.BatteryPercentShown()
                    : -1;
    s.charging = page_.BatteryShown() == page::LinkDisplay::Battery::kCharging;
    const device::LinkFlags& links = hub_.Links();
    // By the keys of `varokctl status --json`, which tells the links by the window's indicators.
    static constexpr std::pair<device::Indicator, const char*> kRouteNames[] = {
        {device::Indicator::kWired, "cable"},
        {device::Indicator::kWireless, "2.4ghz"},
        {device::Indicator::kWireless4k, "4k"},
        {device::Indicator::kBluetooth, "bluetooth"},
    };
    for (const auto& [indicator, name] : kRouteNames) {
        if (device::IndicatorUp(links, indicator)) s.routes.emplace_back(name);
    }
    device::DeviceState& state = hub_.State();
    std::lock_guard lock(state.mutex);
    if (state.current != nullptr) {
        const auto stage = static_cast<std::size_t>(state.current->dpiStage);
        if (stage < model::kDpiStageCount) {
            s.dpiStage = static_cast<int>(stage) + 1;
            s.dpi = model::DpiFromStep(state.current->dpiX[stage]);
        }
    }
    return s;
}

void CMainWnd::PublishToBus() {
    if (startedAfterFrame_) os::CurrentMouseBus().Publish(BusState());
}

os::MouseBusAnswer CMainWnd::BusSelectProfile(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= hub_.Profiles().size())
        return {os::MouseBusError::kNoSuchProfile, "there is no profile " + std::to_string(index)};
    if (!hub_.Links().AnyRouteUp())
        return {os::MouseBusError::kNoMouse, "the mouse is not connected"};
    // Choosing the current one again writes nothing, as in the list.
    if (static_cast<std::size_t>(index) != hub_.CurrentIndex())
        page_.ChooseProfile(static_cast<std::size_t>(index));
    return {};
}

os::MouseBusAnswer CMainWnd::BusSetDpi(int stage, int dpi) {
    constexpr int kLowDpi = 50;
    constexpr int kHighDpi = 26000;
    constexpr int kStages = static_cast<int>(model::kDpiStageCount);
    if (stage < 1 || stage > kStages)
        return {os::MouseBusError::kOutOfRange,
                "the stage is 1 to " + std::to_string(kStages) + ", not " + std::to_string(stage)};
    // The steps of the record: another number would not be what the mouse then shows.
    if (dpi < kLowDpi || dpi > kHighDpi || model::DpiFromStep(model::StepFromDpi(dpi)) != dpi)
        return {os::MouseBusError::kOutOfRange,
                "dpi takes 50 to 26000 DPI, in steps of 50 up to 10000 and of 100 above, not " +
                    std::to_string(dpi)};
    if (!hub_.Links().AnyRouteUp())
        return {os::MouseBusError::kNoMouse, "the mouse is not connected"};
    device::SettingChange change;
    change.setting = device::Setting::kDpi;
    change.stage = stage - 1;
    change.value = model::StepFromDpi(dpi);
    device::DeviceState& state = hub_.State();
    {
        std::lock_guard lock(state.mutex);
        if (state.current == nullptr || !change.FitsIn(*state.current))
            return {os::MouseBusError::kOutOfRange, "the current profile does not take that value"};
        change.ApplyTo(*state.current);
    }
    // As a change through varokctl's socket: saved, shown, and written by the apply the page
    // asks for.
    hub_.SaveProfiles();
    page_.ProfilesChanged();
    UpdateTray();
    PublishToBus();
    return {};
}

void CMainWnd::SwitchOpenRgbServer(bool on) {
    openRgb_.reset();
    bool taken = false;
    if (on) {
        // The pace of the applies is kept on the clock of the window's timers.
        ui::IEventLoop* loop = ui::GetEventLoop();
        os::Clock& clock = loop != nullptr ? loop->Queue().GetClock() : os::ProcessClock();
        openRgb_ = std::make_unique<OpenRgbServer>(hub_, GetHWND(), clock,
                                                   [this] { page_.ProfilesChanged(); });
        const int port = values_.openRgbPort != 0 ? values_.openRgbPort : options_.openRgbPort;
        const os::LoopbackServer::Outcome outcome =
            openRgb_->Start(static_cast<std::uint16_t>(port));
        taken = outcome == os::LoopbackServer::Outcome::kPortTaken;
        if (outcome != os::LoopbackServer::Outcome::kListening) openRgb_.reset();
    }
    if (ui::CControlUI* text = m_pm.FindControl("openrgb_port_taken")) text->SetVisible(taken);
}

void CMainWnd::CheckDeviceAccess() {
    if (accessNoticeShown_) return;
    const bool blocked =
        options_.deviceBlocked ? options_.deviceBlocked() : device::AnyDeviceBlocked();
    if (!blocked) return;
    accessNoticeShown_ = true;
    os::Trace("device found but not opened\n");
    ui::CMsgWnd::Ask(GetHWND(), "warning_title_text", "device_access_text");
}

void CMainWnd::LoadAppSettings() {
    values_ = settings_.LoadAppSettings();
    ui::CResourceManager* resources = ui::CResourceManager::GetInstance();
    resources->LoadLanguage(os::LanguageFileFor(values_.lanId));
    // The skin was built before the language was known; show its texts in that language.
    resources->ReloadText();
}

void CMainWnd::ApplyLanguage(int lanId) {
    values_.lanId = lanId;
    ui::CResourceManager* resources = ui::CResourceManager::GetInstance();
    resources->LoadLanguage(os::LanguageFileFor(lanId));
    resources->ReloadText();
    // A choice made in the About window shows here as well.
    ShowLanguageInCombo();
    m_pm.Invalidate();
    m_pm.UpdateNow();
    page_.RefreshPage();
    UpdateTray();
    settings_.WriteLanguageSetting(lanId);
}

void CMainWnd::ShowLanguageInCombo() {
    // The language in force, not the stored id: with none saved the desktop's, with an unknown
    // one English, and each shows as such.
    if (comboLan_ != nullptr)
        comboLan_->SelectItem(os::LanguageInUse(values_.lanId) - 1, false, false);
}

void CMainWnd::ChangeStartup(int value) {
    if (value == 1) {
        values_.startup = 1;
        settings_.WriteStartupSetting(1);
        settings_.EnableAutostart();
    } else {
        values_.startup = 0;
        settings_.WriteStartupSetting(0);
        settings_.DisableAutostart();
    }
    // The choice may come from the About window: the main window's box says it as well.
    if (checkStartup_ != nullptr) checkStartup_->SetCheck(values_.startup != 0);
}

void CMainWnd::OnShowStateChanged() {
    hub_.SetWindowShown(IsVisible() && !IsMinimized());
}

void CMainWnd::ChangeNotifications(int value) {
    values_.notifications = value != 0 ? 1 : 0;
    settings_.WriteNotificationsSetting(values_.notifications);
    if (checkNotifications_ != nullptr) checkNotifications_->SetCheck(values_.notifications != 0);
}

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

void CMainWnd::ShowFromTray() {
    ShowForLaterStart({});
}

void CMainWnd::ShowForLaterStart(const os::Activation& activation) {
    EndWaitForTray(false);
    ShowWindow(true);
    if (IsMinimized()) SendMessage(ui::kMsgSysCommand, ui::kScRestore, 0);
    if (activation.token.empty() && activation.startupId.empty()) {
        SetForeground();
    } else {
        SetForeground(activation.token, activation.startupId);
    }
}

void CMainWnd::SwitchDeviceTab() {
    ui::COptionUI* tab = tabButtons_[kDeviceTab - 1];
    if (hub_.AnyLink()) {
        if (tab != nullptr) {
            tab->SetVisible(true);
            tab->Selected(true, false);
        }
        if (deviceTabs_ != nullptr) deviceTabs_->SelectItem(kDeviceTab, false);
    } else {
        if (tab != nullptr) {
            tab->SetVisible(false);
            if (tab->IsSelected()) tab->Selected(false, true);
        }
        if (deviceTabs_ != nullptr) deviceTabs_->SelectItem(0, false);
    }
}

void CMainWnd::ShowDpiOsd(os::WParam wParam, os::LParam lParam) {
    // The About window's feedback box: only a box the user unticked hides the display (a
    // setting never stored counts as ticked, as the box shows it).
    if (values_.feedback == 0) return;
    std::string text = CDPIMsg::DpiText(wParam, lParam);
    m_pm.SetTimer(kTimerDpiDisplay, kDpiDisplayMs);
    if (dpiOsd_ != nullptr) {
        dpiOsd_->SetText(std::move(text));
        return;
    }
    dpiOsd_ = CDPIMsg::Open(GetHWND(), std::move(text), [this](CDPIMsg* gone) {
        // Gone by another way than timer 52 (its owner's end, say): forget it.
        if (dpiOsd_ == gone) dpiOsd_ = nullptr;
    });
}

void CMainWnd::OnClick(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender == nullptr) return;
    if (sender == exitBtn_) {
        if (TrayAvailable()) {
            ShowWindow(false);
        } else {
            // Without a tray there is nowhere to hide: the program ends, as by the tray's "exit".
            DestroyWindow();
        }
    } else if (sender == minBtn_) {
        SendMessage(ui::kMsgSysCommand, ui::kScMinimize, 0);
    } else if (sender == websiteBtn_) {
        // Without a shell, and not waited for: the browser may take its time or stay open.
        const bool started = options_.openUrl ? options_.openUrl(options_.website)
                                              : os::StartDetached({"xdg-open", options_.website});
        if (!started) ui::CMsgWnd::Ask(GetHWND(), "warning_title_text", "website_failed_text");
    } else if (sender == aboutBtn_) {
        OpenAbout();
    }
}

bool CMainWnd::TrayAvailable() const {
    return options_.trayAvailable ? options_.trayAvailable() : ui::GetView().IsTrayAvailable();
}

void CMainWnd::ShowCloseAction() {
    // A hidden window could not be brought back without a tray: there "exit_btn" quits.
    if (exitBtn_ != nullptr) exitBtn_->SetToolTip(TrayAvailable() ? "hide_text" : "quit_text");
}

void CMainWnd::OnTrayAvailability() {
    ShowCloseAction();
    if (waitingForTray_) {
        // The tray came: the window stays in it. Until then a hidden window is no loss.
        if (TrayAvailable()) EndWaitForTray(false);
        return;
    }
    // The tray went with the window in it: the window comes back where it can be reached, in
    // the task bar, rather than staying out of every reach.
    if (!TrayAvailable() && !IsVisible()) {
        ShowWindow(true, false);
        SendMessage(ui::kMsgSysCommand, ui::kScMinimize, 0);
    }
}

void CMainWnd::OpenAbout() {
    CAboutWnd about(values_.lanId, values_.startup, values_.feedback, GetHWND());
    about.Create(GetHWND(), {}, ui::kUiWndStyleDialog, ui::kWsExToolWindow, 0, 0, 800, 800);
    if (!about.IsWindow()) return;
    about.CenterWindow();
    // In front of its owner, also where no window manager stacks dialogs over their owners.
    about.SetForeground();
    about_ = &about;
    about.ShowModal();
    about_ = nullptr;
    // A modal run that ended without its window closing (the loop could not go on) leaves it.
    if (about.IsWindow()) about.DestroyWindow();
}

void CMainWnd::Notify(ui::TNotifyUI& msg) {
    if (!msg.sVirtualWnd.empty()) {
        NotifyPump(msg);
        return;
    }
    ui::CControlUI* sender = msg.pSender;
    if (msg.sType == ui::kNotifyClick) {
        OnClick(msg);
    } else if (msg.sType == ui::kNotifySelectChanged) {
        for (int k = 1; k <= kDeviceTabCount; ++k) {
            ui::COptionUI* tab = tabButtons_[k - 1];
            // Only a selection shows a page: a tab button that is being deselected (the link
            // went down) must not bring its page back.
            if (tab != nullptr && sender == tab && tab->IsSelected() && deviceTabs_ != nullptr)
                deviceTabs_->SelectItem(k, false);
        }
    } else if (msg.sType == ui::kNotifyItemSelect) {
        if (sender != nullptr && sender == comboLan_) ApplyLanguage(comboLan_->GetCurSel() + 1);
    } else if (msg.sType == ui::kNotifyCheckClick) {
        if (sender != nullptr && sender == checkStartup_)
            ChangeStartup(checkStartup_->GetCheck() ? 1 : 0);
        if (sender != nullptr && sender == checkNotifications_)
            ChangeNotifications(checkNotifications_->GetCheck() ? 1 : 0);
        if (sender != nullptr && sender == checkOpenRgb_) {
            values_.openRgbServer = checkOpenRgb_->GetCheck();
            settings_.WriteOpenRgbServerSetting(values_.openRgbServer);
            SwitchOpenRgbServer(values_.openRgbServer);
        }
    }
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

void CMainWnd::OnDeviceChange(os::WParam event, os::LParam id) {
    std::optional<os::DeviceBroadcast> broadcast = notifier_.TakeBroadcast(id);
    const bool isInterface =
        broadcast.has_value() && broadcast->deviceType == os::kDbtDevTypDeviceInterface;
    const std::string name = isInterface ? os::UpperCase(broadcast->name) : std::string();
    hub_.OnDeviceInterfaceChange(static_cast<std::uint32_t>(event), name);
    if (event == os::kDbtDevNodesChanged) {
        os::Trace("Succuss\n");
    } else if (event == os::kDbtDeviceArrival) {
        os::Trace("DBT_DEVICEARRIVAL.\n");
        if (!isInterface) return;
        os::Trace("%s\n", name.c_str());
        if (name.empty()) return;
        const device::InterfaceMatch match = device::MatchInterfaceName(name);
        if (match.maker && !accessNoticeShown_) m_pm.SetTimer(kTimerCheckAccess, kReopenDelayMs);
        if (match.receiver) m_pm.SetTimer(kTimerReopenReceiver, kReopenDelayMs);
        if (match.receiver4kArrival) m_pm.SetTimer(kTimerReopenReceiver4k, kReopenDelayMs);
    } else if (event == os::kDbtDeviceRemoveComplete) {
        if (isInterface && !name.empty()) hub_.OnReceiverRemoved(name);
    }
}

void CMainWnd::OnTimer(std::uintptr_t id) {
    if (id == kTimerDpiDisplay) {
        m_pm.KillTimer(id);
        if (CDPIMsg* display = std::exchange(dpiOsd_, nullptr)) display->Close();
    } else if (id == kTimerReopenReceiver) {
        m_pm.KillTimer(id);
        hub_.OpenReceiverListener();
    } else if (id == kTimerReopenReceiver4k) {
        m_pm.KillTimer(id);
        hub_.OpenReceiver4kListeners();
    } else if (id == kTimerStartAfterShow) {
        StartAfterFirstFrame();
    } else if (id == kTimerWaitForTray) {
        // No tray came: the window shows, as it is the only way to reach the program.
        EndWaitForTray(!TrayAvailable());
    } else if (id == kTimerEndInOrder) {
        EndInOrder();
    } else if (id == kTimerCheckAccess) {
        m_pm.KillTimer(id);
        CheckDeviceAccess();
    } else if (openRgb_ && openRgb_->OnTimer(id)) {
    } else if (id >= device::kTimerReceiverWatchdog && id <= device::kTimerCableSettle) {
        if (!page_.OnTimer(id)) hub_.OnTimer(id);
    }
}

os::LResult CMainWnd::HandleCustomMessage(std::uint32_t message, os::WParam wParam,
                                          os::LParam lParam, bool& handled) {
    handled = true;
    switch (message) {
        case ui::kMsgTrayIcon:
            if (lParam == ui::kMsgLButtonUp) {
                ShowFromTray();
            } else if (lParam == ui::kMsgRButtonUp) {
                OpenTrayMenu();
            }
            return 0;
        case ui::kMsgMenuClick:
            if (std::unique_ptr<ui::MenuCmd> cmd = ui::CMenuWnd::TakeMenuCmd(wParam))
                OnMenuCommand(*cmd);
            return 0;
        case ui::kMsgTrayAvailability:
            OnTrayAvailability();
            return 0;
        case os::kMsgShowRunningCopy: {
            os::Activation activation;
            os::SingleInstance::TakeActivation(wParam, activation);
            ShowForLaterStart(activation);
            return 0;
        }
        case os::kMsgEndSignal:
            // A logout or a kill: end as the tray's "exit" does, with the unapplied edits kept.
            os::Trace("end signal %d\n", static_cast<int>(wParam));
            // A session manager kills a program that does not end soon: the apply under way
            // stops, and what it did not write is written by the next one.
            hub_.CutWorkShort();
            if (endRounds_ < 0) {
                endRounds_ = 0;
                EndInOrder();
            }
            return 0;
        case device::kMsgLinkChanged:
            SwitchDeviceTab();
            PublishToBus();
            return 0;
        case device::kMsgDpiDisplay:
            ShowDpiOsd(wParam, lParam);
            PublishToBus();
            return 0;
        case kMsgApplyLanguage:
            ApplyLanguage(static_cast<int>(wParam));
            return 0;
        case kMsgStartupChoice:
            ChangeStartup(static_cast<int>(wParam));
            return 0;
        case kMsgFeedbackChoice:
            values_.feedback = static_cast<int>(wParam);
            settings_.WriteFeedbackSetting(wParam == 1 ? 1 : 0);
            return 0;
        case device::kMsgDriverEvent:
        case device::kMsgDriverAttach:
            hub_.OnDriverMessage(message, wParam, lParam);
            return 0;
        case device::kMsgRequestApply:
            hub_.RequestWorker(wParam, lParam);
            return 0;
        case device::kMsgLinkReady:
            return 0;
        case kMsgCheckAccess:
            CheckDeviceAccess();
            return 0;
        case kMsgStoreUnreadable:
            ui::CMsgWnd::Ask(GetHWND(), "warning_title_text", "store_unreadable_text");
            return 0;
        case kMsgDataFolderFellBack:
            ui::CMsgWnd::Ask(GetHWND(), "warning_title_text", "data_folder_fallback_text");
            return 0;
        case ui::kMsgFirstFrame:
            StartAfterFirstFrame();
            return 0;
        case os::kMsgLocalRequest:
            // A store command needs the stores: in before it is served, however early.
            StartAfterFirstFrame();
            ServeLocalRequest(wParam);
            return 0;
        case os::kMsgDeviceChange:
            OnDeviceChange(wParam, lParam);
            return 0;
        case kMsgOpenRgbChanges:
            if (openRgb_) openRgb_->OnChanges();
            return 0;
        case os::kMsgTimer:
            OnTimer(wParam);
            handled = false;
            return 0;
        default:
            break;
    }
    if (std::find(std::begin(kConsumedMessages), std::end(kConsumedMessages), message) !=
        std::end(kConsumedMessages))
        return 0;
    handled = false;
    return 0;
}

void CMainWnd::EndInOrder() {
    // A window destroyed under a dialog's loop takes the dialog's owner with it while the
    // dialog still runs; each loop returns first, the innermost first.
    bool open = os::CurrentFileDialog().CancelOpen();
    if (!open) {
        if (ui::CWindowWnd* modal = ui::CWindowWnd::CurrentModal();
            modal != nullptr && modal != this) {
            modal->Close(0);
            open = true;
        }
    }
    const ui::IEventLoop* loop = ui::GetEventLoop();
    if (loop != nullptr && loop->ModalDepth() > 0) open = true;
    if (open && ++endRounds_ <= kEndInOrderTries) {
        m_pm.SetTimer(kTimerEndInOrder, kEndInOrderMs);
        return;
    }
    if (open) os::Trace("a dialog did not close at the end signal\n");
    m_pm.KillTimer(kTimerEndInOrder);
    DestroyWindow();
}

void CMainWnd::ServeLocalRequest(os::WParam ticket) {
    os::LocalRequest request;
    if (!os::SingleInstance::TakeRequest(ticket, request)) return;
    StoreRequestServer::Served served = StoreRequestServer::Serve(hub_, request);
    if (served.afterApply) {
        // Before the apply is asked for, so that it is the one waited for.
        hub_.AfterNextApply([ticket, reply = std::move(served.reply)](bool reachedMouse) mutable {
            if (!reachedMouse) reply.status = device::kStoreNotWritten;
            os::SingleInstance::Answer(ticket, std::move(reply));
        });
    } else {
        os::SingleInstance::Answer(ticket, std::move(served.reply));
    }
    // As after an import of the page's own: the new current profile is shown and written to
    // the mouse.
    if (served.changed) {
        page_.ProfilesChanged();
        UpdateTray();
    }
}

os::LResult CMainWnd::OnDestroy(bool& handled) {
    // Every way out (the tray's "exit", an end signal, the window closed) keeps the edits that
    // no apply has saved yet: the debounced one, a name, a notification of the mouse.
    openRgb_.reset();
    os::CurrentMouseBus().Withdraw();
    hub_.SaveProfiles();
    // At once rather than by a posted close, which the ending loop might never handle.
    if (CDPIMsg* display = std::exchange(dpiOsd_, nullptr)) display->DestroyWindow();
    const platform::HookEntryPoints& hooks = hooks_.EntryPoints();
    if (hooks.removemousehook) hooks.removemousehook();
    if (hooks.removehook) hooks.removehook();
    hooks_.Unload();
    keyboardLayout_.Stop();
    ui::PostQuitMessage(0);
    return WindowImplBase::OnDestroy(handled);
}

}  // namespace app
