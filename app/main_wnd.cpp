// SPDX-License-Identifier: MIT
#include "app/main_wnd.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "app/about_wnd.h"
#include "device/mouse_probe.h"
#include "os/app_folders.h"
#include "os/product.h"
#include "os/shell.h"
#include "os/trace.h"
#include "platform/hook_entry_points.h"
#include "ui/event_loop.h"
#include "ui/msg_wnd.h"
#include "ui/view.h"

namespace app {

namespace {

constexpr char kIcon[] = "icon.png";
// The symbolic icon that packaging installs, for trays that draw icons in the panel's colours.
constexpr char kTrayIconName[] = "org.varok.Varok-symbolic";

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
