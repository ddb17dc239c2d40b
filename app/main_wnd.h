// SPDX-License-Identifier: MIT
// The main window: the program's only frame window, built from "main.xml". It owns the device
// hub and the device page, the tray icon and tray menu, the hook library, the device notices
// and the DPI display, and it is the switchboard of the program: every custom message of the page,
// the hub's worker thread, the driver library, the About window and a second copy of the program
// ends here and is handled or passed on (device matters to the hub, never to the page's
// insides), and so do the store commands of varokctl (StoreRequestServer), carried out on the
// hub's stores.
//
// Life: created by the program with Create (the skin is built and InitWindow runs inside it;
// the stores, links, icons and device notices start once the view reports the window's first
// frame, or when a store command needs them earlier), destroyed from the tray menu's "exit", by
// "exit_btn" where there is no tray, or by an end signal (OnDestroy saves the profiles and posts
// the quit message); the object is deleted after the message loop, which takes the page out of
// the pump, stops the receiver listeners and the device notices, destroys the page (which stops
// the hub) and the hub, and removes the tray icon.
//
// Threads: UI thread only; other threads reach the window only through posted messages.
//
// The members live by concern: main_wnd.cpp builds, starts and ends the window and takes its
// controls' notifications, main_wnd_events.cpp its custom messages, timers, device notices,
// end signal and store commands, main_wnd_tray.cpp the tray menu, the tooltip and the desktop
// notices.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/battery_notices.h"
#include "app/dpi_msg.h"
#include "app/main_wnd_messages.h"
#include "app/openrgb_server.h"
#include "device/device_hub.h"
#include "os/app_settings.h"
#include "os/device_notifier.h"
#include "os/keyboard_layout_follower.h"
#include "os/mouse_bus.h"
#include "os/single_instance.h"
#include "page/rv_5_page.h"
#include "platform/hook_library.h"
#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/menu_wnd.h"
#include "ui/option_ui.h"
#include "ui/resource_manager.h"
#include "ui/tab_layout_ui.h"
#include "ui/tray_icon.h"
#include "ui/window_impl_base.h"

namespace app {

inline constexpr int kDeviceTabCount = 20;
inline constexpr int kDeviceTab = 5;  // the tab button and page of this mouse

// The project's home page as the build was configured (VAROK_HOMEPAGE); empty when it has
// none.
std::string HomePage();

class CMainWnd : public ui::WindowImplBase, public ui::IQueryControlText {
  public:
    struct Options {
        os::AppSettings::Paths settings = os::AppSettings::DefaultPaths();
        std::string hookFolder;  // where the hook library is; empty: the application folder
        device::DeviceHub::Options device;
        bool deviceNotices = true;  // start the udev monitor
        // Follow the X server's keyboard layout (os::KeyboardLayoutFollower); tests that
        // choose a layout themselves leave it.
        bool followKeyboardLayout = true;
        // Whether the desktop shows tray icons now; without a tray "exit_btn" quits the
        // program, as a hidden window could not be brought back. Asked again whenever the
        // view says the tray came or went (ui::kMsgTrayAvailability). Empty: the view's answer.
        std::function<bool()> trayAvailable;
        // The project's web page ("btn_website"), as the build was configured; empty: there is
        // none, and the button is hidden. How it is opened: true when the opener started;
        // empty opener: xdg-open. A page that cannot be opened is told in a message box.
        std::string website = HomePage();
        std::function<bool(const std::string&)> openUrl;
        // Whether a device of the mouse is present but cannot be opened (no udev rule gives
        // the user access). Empty: asked of hidapi.
        std::function<bool()> deviceBlocked;
        // Whether the Data folder beside the program was passed over. Empty:
        // os::DataFolderFellBack().
        std::function<bool()> dataFolderFellBack;
        // A start at login ("-auto"): the window is created hidden and stays in the tray; while
        // there is none it waits up to kWaitForTrayMs for one, and shows itself when none came.
        bool startHidden = false;
        // The OpenRGB server's port when CONFIG.ini names none; 0 in tests: one the system
        // chooses.
        std::uint16_t openRgbPort = kOpenRgbDefaultPort;
    };

    CMainWnd();
    explicit CMainWnd(Options options);
    ~CMainWnd() override;

    const char* GetWindowClassName() const override;

    // The language of lanId: loaded, shown in every window and in "combo_lan" (without a
    // notification), the page's captions rebuilt, and lanId stored in CONFIG.ini.
    void ApplyLanguage(int lanId);
    // The autostart choice of "check_startup" and of message 1294.
    void ChangeStartup(int value);
    // The choice of "check_notifications": 1 the desktop's notices are sent, 0 none.
    void ChangeNotifications(int value);
    // For the switch of profiles by application: tells the desktop that `application` switched
    // to `profile`, when notices are on and this kind is wanted (off unless asked for).
    void NoticeProfileSwitched(const std::string& profile, const std::string& application);
    void SetProfileSwitchNotices(bool wanted) { profileSwitchNotices_ = wanted; }
    void ShowFromTray();
    // Message 1281: as ShowFromTray, with what the later start was launched with.
    void ShowForLaterStart(const os::Activation& activation);
    void SwitchDeviceTab();
    // Message 1291: the DPI display shows the text of (wParam, lParam) for two seconds from
    // now, in the display that is open or in a new one; nothing while Feedback is 0.
    void ShowDpiOsd(os::WParam wParam, os::LParam lParam);

    page::CRV_5_Page& Page() { return page_; }
    device::DeviceHub& Hub() { return hub_; }
    const os::AppSettingValues& Settings() const { return values_; }
    ui::CTrayIcon& TrayIcon() { return tray_; }
    ui::CMenuWnd* TrayMenu() const { return trayMenu_.get(); }
    os::DeviceNotifier& DeviceNotices() { return notifier_; }
    const platform::HookLibrary& Hooks() const { return hooks_; }
    // Opened by "about_btn" while its modal run lasts; nullptr otherwise.
    ui::CWindowWnd* AboutWindow() const { return about_; }
    // The open DPI display; nullptr when none is shown.
    CDPIMsg* DpiDisplay() const { return dpiOsd_; }
    // The port the OpenRGB server listens on; 0 while it does not.
    std::uint16_t OpenRgbPort() const { return openRgb_ ? openRgb_->Port() : 0; }

    const char* QueryControlText(const std::string& key, const std::string& type) override;

  protected:
    std::string GetSkinFile() override { return "main.xml"; }
    void InitWindow() override;
    void OnClick(ui::TNotifyUI& msg) override;
    void Notify(ui::TNotifyUI& msg) override;
    os::LResult HandleCustomMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam,
                                    bool& handled) override;
    os::LResult OnDestroy(bool& handled) override;
    // The hub's animation runs only while the window can be seen.
    void OnShowStateChanged() override;

  private:
    // The rest of the start, once the first frame is on the screen: icons, hook library,
    // the page's stores and links, device notices, receivers. Once; also run by anything that
    // needs the stores before then.
    void StartAfterFirstFrame();
    void LoadAppSettings();
    // Selects the item of the language in force in "combo_lan", raising no notification.
    void ShowLanguageInCombo();
    void OnMenuCommand(const ui::MenuCmd& cmd);
    void OpenTrayMenu();
    // The tray menu as a tray that draws it shows it: the battery, the profiles with the
    // current one ticked, "configuration" and "exit".
    std::vector<ui::TrayMenuItem> TrayMenuItems() const;
    // The battery as the page shows it, in the language in force.
    std::string BatteryText() const;
    // The tooltip and the menu of the tray icon after a change of what they show.
    void UpdateTray();
    // The tooltip, and with it the menu; false when it says what it said.
    bool UpdateTrayTip();
    void OnDeviceChange(os::WParam event, os::LParam id);
    void OnTimer(std::uintptr_t id);
    void OpenAbout();
    bool TrayAvailable() const;
    // The tooltip of "exit_btn" says what it does now: hide to the tray, or quit.
    void ShowCloseAction();
    // The desktop's tray came or went while the program runs.
    void OnTrayAvailability();
    // A battery report of the mouse: a desktop notice where one is due and notices are on.
    void OnBatteryReport(device::BatteryReport report, int level);
    void SendNotice(const char* summaryKey, const std::string& summaryArgument,
                    const std::string& body, bool urgent);
    // A start at login that found no tray: the wait for one ends, the window shown or not.
    void EndWaitForTray(bool show);
    // Tells the user once per run how to get access to a mouse that cannot be opened.
    void CheckDeviceAccess();
    // A store command of varokctl (kMsgLocalRequest): answered at once, or once the apply that
    // carries its change has ended.
    void ServeLocalRequest(os::WParam ticket);
    // The end of an end signal: the innermost open dialog is cancelled, and the window goes
    // once no dialog's loop runs any more (or after kEndInOrderTries rounds).
    void EndInOrder();
    // What other programs of the session see of the mouse (os::MouseBus), sent where the
    // window learns of a change: the battery, the links, a DPI press, the current profile.
    void PublishToBus();
    os::MouseBusState BusState();
    // The session bus's commands, bounded and answered as varokctl's are.
    os::MouseBusAnswer BusSelectProfile(int index);
    os::MouseBusAnswer BusSetDpi(int stage, int dpi);
    // Starts or stops the OpenRGB server; a port taken is said beside its check box.
    void SwitchOpenRgbServer(bool on);

    Options options_;
    os::AppSettings settings_;
    os::AppSettingValues values_;
    // Declared before the page so that it goes after it: the icon is removed last.
    ui::CTrayIcon tray_;
    // Before the page, which edits its profiles and stops it when it goes.
    device::DeviceHub hub_;
    page::CRV_5_Page page_;
    platform::HookLibrary hooks_;
    os::KeyboardLayoutFollower keyboardLayout_;
    os::DeviceNotifier notifier_;
    std::unique_ptr<ui::CMenuWnd> trayMenu_;
    ui::CWindowWnd* about_ = nullptr;
    // Deletes itself; forgotten here when it goes.
    CDPIMsg* dpiOsd_ = nullptr;
    bool accessNoticeShown_ = false;
    bool startedAfterFrame_ = false;
    bool waitingForTray_ = false;
    BatteryNotices batteryNotices_;
    bool profileSwitchNotices_ = false;
    int endRounds_ = -1;                      // rounds of EndInOrder; -1 before an end signal
    std::unique_ptr<OpenRgbServer> openRgb_;  // while switched on

    ui::CControlUI* exitBtn_ = nullptr;
    ui::CControlUI* minBtn_ = nullptr;
    ui::CControlUI* aboutBtn_ = nullptr;
    ui::CControlUI* websiteBtn_ = nullptr;
    ui::CComboUI* comboLan_ = nullptr;
    ui::CCheckBoxUI* checkStartup_ = nullptr;
    ui::CCheckBoxUI* checkNotifications_ = nullptr;
    ui::CCheckBoxUI* checkOpenRgb_ = nullptr;
    ui::CTabLayoutUI* deviceTabs_ = nullptr;
    ui::COptionUI* tabButtons_[kDeviceTabCount] = {};
};

}  // namespace app
