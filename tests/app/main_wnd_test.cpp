// SPDX-License-Identifier: MIT
#include <dlfcn.h>

#include <fstream>

#include "app/main_wnd.h"
#include "device/link_messages.h"
#include "model/profile_store.h"
#include "os/desktop_notices.h"
#include "os/single_instance.h"
#include "tests/app/app_fixture.h"
#include "tests/os/scoped_env.h"
#include "ui/list_ui.h"
#include "ui/menu_element_ui.h"
#include "ui/menu_ui.h"
#include "ui/tab_layout_ui.h"

namespace app_test {
namespace {

using MainWndTest = AppFixture;

std::string LanguageText(const std::string& file, const std::string& key) {
    std::map<std::string, std::string> texts;
    ui::CResourceManager::ReadLanguageFile(std::string(VAROK_RES_DIR) + file, texts);
    return texts[key];
}

TEST_F(MainWndTest, StartsInTheSavedLanguage) {
    struct Case {
        const char* config;
        const char* file;
        int comboSelection;
    };
    // The combo shows the language in force, also where the stored id names none.
    const Case cases[] = {
        // Without a stored choice, the desktop's language.
        {"", "lan/PL.xml", 2},
        {"[SETTING]\nStartup=0\n", "lan/PL.xml", 2},
        {"[SETTING]\nlanId=3\n", "lan/PL.xml", 2},
        {"[SETTING]\nlanId=4\n", "lan/YUENAN.xml", 3},
        {"[SETTING]\nlanId=1\n", "lan/CN.xml", 0},
        {"[SETTING]\nlanId=2\n", "lan/EN.xml", 1},
        {"[SETTING]\nlanId=5\n", "lan/EN.xml", 1},
        {"[SETTING]\nlanId=9\n", "lan/EN.xml", 1},
        {"[SETTING]\nlanId=0\n", "lan/EN.xml", 1},
    };
    const auto env = testing_support::DesktopLanguageEnv("pl_PL.UTF-8");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        WriteConfig(c.config);
        app::CMainWnd& wnd = Start();
        EXPECT_EQ(ui::CResourceManager::GetInstance()->GetLanguageFile(), c.file);
        EXPECT_EQ(Find<ui::CComboUI>("combo_lan")->GetCurSel(), c.comboSelection);
        // Title and tray tooltip come from the language in force at start; the tooltip's
        // second line is the battery.
        const std::string name = LanguageText(c.file, "mouse_name_text");
        EXPECT_EQ(wnd.GetWindowText(), name);
        EXPECT_EQ(wnd.TrayIcon().GetTooltipText(),
                  name + "\n" + LanguageText(c.file, "tray_battery_none_text"));
        EXPECT_EQ(Find("title")->GetText(), name);
        window_.reset();
        // Only the user's choice is stored.
        EXPECT_EQ(ReadConfig().find("lanId") == std::string::npos,
                  std::string(c.config).find("lanId") == std::string::npos);
    }
}

TEST_F(MainWndTest, ComboChoiceAppliesAndStoresTheLanguage) {
    Start();
    Find<ui::CComboUI>("combo_lan")->SelectItem(2, false, true);
    loop_->RunUntilIdle();
    EXPECT_EQ(ui::CResourceManager::GetInstance()->GetLanguageFile(), "lan/PL.xml");
    EXPECT_EQ(Find("title")->GetText(), LanguageText("lan/PL.xml", "mouse_name_text"));
    EXPECT_NE(ReadConfig().find("lanId=3"), std::string::npos);
    // The title was set once at start and is not renewed.
    EXPECT_EQ(window_->GetWindowText(), "Varok Pro Gaming mouse");
}

TEST_F(MainWndTest, DeviceTabFollowsTheLinkAtStart) {
    struct Case {
        bool cablePlugged;
        int page;
        bool tabShown;
    };
    for (const Case c : {Case{false, 0, false}, Case{true, app::kDeviceTab, true}}) {
        SCOPED_TRACE(c.cablePlugged);
        if (c.cablePlugged) emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
        Start();
        EXPECT_EQ(Find<ui::CTabLayoutUI>("device_tab_switch")->GetCurSel(), c.page);
        auto* tab = Find<ui::COptionUI>("option_device_5");
        EXPECT_EQ(tab->IsVisible(), c.tabShown);
        EXPECT_EQ(tab->IsSelected(), c.tabShown);
        EXPECT_EQ(Find("rv_5_wired")->IsVisible(), c.cablePlugged);
        window_.reset();
        emu::EmulatedMouse::Instance().Reset();
    }
}

TEST_F(MainWndTest, CableMessagesSwitchTheDeviceTab) {
    app::CMainWnd& wnd = Start();
    auto* tabs = Find<ui::CTabLayoutUI>("device_tab_switch");
    auto* tab = Find<ui::COptionUI>("option_device_5");

    // Neither attached nor detached: the page changes nothing.
    wnd.PostMessage(device::kMsgDriverAttach, 7, 0);
    loop_->RunUntilIdle();
    EXPECT_EQ(wnd.Hub().Links().wiredLink, device::kWiredNeverSeen);
    EXPECT_EQ(tabs->GetCurSel(), 0);

    // An attach opens the device, which must be there: one that does not open is no route.
    emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
    wnd.PostMessage(device::kMsgDriverAttach, 1, 0);
    loop_->RunUntilIdle();
    EXPECT_EQ(tabs->GetCurSel(), 0);  // the cable settles first, on the window's timer
    loop_->AdvanceMs(device::kCableSettleMs);
    EXPECT_EQ(wnd.Hub().Links().wiredLink, device::kWiredAttached);
    EXPECT_EQ(tabs->GetCurSel(), app::kDeviceTab);
    EXPECT_TRUE(tab->IsVisible());
    EXPECT_TRUE(Find("rv_5_wired")->IsVisible());

    wnd.PostMessage(device::kMsgDriverAttach, 0, 0);
    loop_->RunUntilIdle();
    EXPECT_EQ(wnd.Hub().Links().wiredLink, device::kWiredDetached);
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_FALSE(tab->IsVisible());
    EXPECT_FALSE(tab->IsSelected());
    EXPECT_FALSE(Find("rv_5_wired")->IsVisible());
    emu::EmulatedMouse::Instance().Reset();
}

TEST_F(MainWndTest, DriverEventWordKeepsOnlyTheLowHalfOfLParam) {
    app::CMainWnd& wnd = Start();
    // DPI stage 3 (0x30) of a tagged DPI event; the high bits of lParam are noise.
    for (os::LParam lParam : {os::LParam{0x0030}, os::LParam{0x12340030}}) {
        {
            std::lock_guard lock(wnd.Hub().State().mutex);
            ASSERT_NE(wnd.Hub().State().current, nullptr);
            wnd.Hub().State().current->dpiStage = 0;
        }
        wnd.PostMessage(device::kMsgDriverEvent, 0x1067, lParam);
        loop_->RunUntilIdle();
        std::lock_guard lock(wnd.Hub().State().mutex);
        EXPECT_EQ(wnd.Hub().State().current->dpiStage, 2);
        EXPECT_TRUE(Find<ui::COptionUI>("rv_5_option_dpi_step_3")->IsSelected());
    }
}

// Every message of the switchboard is reported handled, whatever its parameters; timers and
// numbers that are not the window's go on to the library.
TEST_F(MainWndTest, TheSwitchboardReportsItsMessagesHandled) {
    struct Probe : app::CMainWnd {
        using app::CMainWnd::CMainWnd;
        bool Handled(std::uint32_t message, os::WParam wParam, os::LParam lParam) {
            bool handled = false;
            HandleCustomMessage(message, wParam, lParam, handled);
            return handled;
        }
    };
    window_ = std::make_unique<Probe>(Options());
    window_->Create(0, {}, app::kMainWindowStyle, 0, 0, 0, app::kMainWindowWidth,
                    app::kMainWindowHeight);
    loop_->RunUntilIdle();
    auto& probe = static_cast<Probe&>(*window_);
    struct Case {
        std::uint32_t message;
        os::WParam wParam;
        os::LParam lParam;
        bool handled;
    };
    const Case cases[] = {
        {ui::kMsgTrayIcon, 1, 0x0200, true},  // a mouse move on the icon: ignored, but handled
        {ui::kMsgMenuClick, 0, 0, true},      // no record
        {os::kMsgShowRunningCopy, 0, 0, true},
        {device::kMsgLinkChanged, 0, 0, true},
        {device::kMsgDpiDisplay, device::kDpiDisplayStep, 800, true},
        {app::kMsgApplyLanguage, 2, 0, true},
        {app::kMsgStartupChoice, 0, 0, true},
        {app::kMsgFeedbackChoice, 1, 0, true},
        {device::kMsgDriverEvent, 0, 0, true},
        {device::kMsgDriverAttach, 7, 0, true},
        {device::kMsgRequestApply, device::kRequestApply, 0, true},
        {device::kMsgLinkReady, 1, 0, true},
        {1034, 0x41, 0, true},
        {1292, 0, 0, true},
        {1617, 0, 0, true},
        {1618, 0, 0, true},
        {1623, 0, 0, true},
        {5121, 0, 0, true},
        {os::kMsgDeviceChange, os::kDbtDevNodesChanged, 0, true},
        {os::kMsgTimer, 999, 0, false},
        {os::kMsgTimer, device::kTimerApplyDebounce, 0, false},
        {1026, 0, 0, false},
        {1280, 0, 0, false},
        {device::kMsgWorkerRequest, 0, 0, false},
        {1624, 0, 0, false},
        {5120, 0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(probe.Handled(c.message, c.wParam, c.lParam), c.handled) << c.message;
        loop_->RunUntilIdle();
    }
    EXPECT_TRUE(probe.IsWindow());
}

TEST_F(MainWndTest, TwoRightClicksOnTheTrayLeaveOneMenu) {
    app::CMainWnd& wnd = Start();
    wnd.TrayIcon().OnMouseEvent(ui::kMsgRButtonUp);
    loop_->RunUntilIdle();
    ui::CMenuWnd* first = wnd.TrayMenu();
    ASSERT_NE(first, nullptr);
    wnd.TrayIcon().OnMouseEvent(ui::kMsgRButtonUp);
    loop_->RunUntilIdle();
    EXPECT_EQ(view_.menus.size(), 1u);
    ASSERT_NE(wnd.TrayMenu(), nullptr);
    EXPECT_TRUE(wnd.TrayMenu()->IsWindow());

    // "configuration" brings a hidden window back.
    wnd.ShowWindow(false);
    ASSERT_TRUE(wnd.TrayMenu()->ClickItem("configuration"));
    loop_->RunUntilIdle();
    EXPECT_TRUE(wnd.IsVisible());
    EXPECT_EQ(ui::CMenuWnd::PendingMenuCmdCount(), 0u);
}

// The tray menu lists the profiles with the current one ticked, and the battery, which cannot
// be chosen. A profile chosen in the window's own menu or in the menu a tray draws becomes
// current, as by a click in the list.
TEST_F(MainWndTest, TrayMenuChoosesAProfile) {
    model::ProfileList list = NamedProfiles({u"Office", u"Arena", u"Night"});
    ASSERT_TRUE(model::ProfileStore(folder_ / "Data/").SaveStore(list, model::StoreHeader{}));
    app::CMainWnd& wnd = Start();
    wnd.TrayIcon().OnMouseEvent(ui::kMsgRButtonUp);
    loop_->RunUntilIdle();
    ASSERT_NE(wnd.TrayMenu(), nullptr);
    ui::CMenuUI* menu = wnd.TrayMenu()->GetMenuUI();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->FindItem("tray_profile_2"), nullptr);
    EXPECT_EQ(menu->FindItem("tray_profile_1")->GetText(), "Arena");
    EXPECT_TRUE(menu->FindItem("tray_profile_0")->IsChecked());
    EXPECT_FALSE(menu->FindItem("tray_profile_1")->IsChecked());
    EXPECT_FALSE(wnd.TrayMenu()->ClickItem("tray_battery"));

    ASSERT_TRUE(wnd.TrayMenu()->ClickItem("tray_profile_2"));
    loop_->RunUntilIdle();
    EXPECT_EQ(wnd.Hub().CurrentIndex(), 2u);
    EXPECT_EQ(Find<ui::CListUI>("rv_5_list_profile")->GetCurSel(), 2);

    EXPECT_FALSE(wnd.TrayIcon().OnMenuItem("tray_battery"));
    EXPECT_FALSE(wnd.TrayIcon().OnMenuItem("tray_profile_9"));
    ASSERT_TRUE(wnd.TrayIcon().OnMenuItem("tray_profile_1"));
    loop_->RunUntilIdle();
    EXPECT_EQ(wnd.Hub().CurrentIndex(), 1u);
    for (const ui::TrayMenuItem& item : wnd.TrayIcon().MenuItems()) {
        if (item.radio) {
            EXPECT_EQ(item.checked, item.name == "tray_profile_1") << item.name;
        }
    }
    EXPECT_EQ(ui::CMenuWnd::PendingMenuCmdCount(), 0u);
}

// The tray's "exit" ends the program as an end signal does: an edit that no apply has saved
// yet (the debounce still running) is in pro.data afterwards.
TEST_F(MainWndTest, QuitFromTheTrayMenuSavesAndDestroysTheWindow) {
    app::CMainWnd& wnd = Start();
    {
        std::lock_guard lock(wnd.Hub().State().mutex);
        wnd.Hub().State().current->lightColor = 0x00123456;
    }
    wnd.TrayIcon().OnMouseEvent(ui::kMsgRButtonUp);
    loop_->RunUntilIdle();
    ASSERT_NE(wnd.TrayMenu(), nullptr);
    ASSERT_TRUE(wnd.TrayMenu()->ClickItem("exit"));
    loop_->RunUntilIdle();
    EXPECT_FALSE(wnd.IsWindow());
    EXPECT_TRUE(loop_->QuitSeen());
    EXPECT_EQ(loop_->QuitCode(), 0);
    model::ProfileList saved;
    model::StoreHeader header;
    ASSERT_TRUE(model::ProfileStore(folder_ / "Data/").ReadStore(saved, header));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0]->lightColor, 0x00123456u);
}

TEST_F(MainWndTest, MenuCommandsByItemName) {
    struct Case {
        const char* item;
        bool ends;
        bool toPage;
    };
    const Case cases[] = {
        {"exit", true, false},
        {"Exit", true, false},
        {"rv", false, true},
        {"rv_5_btn_key_1", false, true},
        {"RV_5_btn_key_1", false, false},  // the prefix test is by exact characters
        {"configurations", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const std::string skin = folder_ / "menu.xml";
        std::ofstream(skin) << "<Menu width=\"180\"><MenuElement name=\"" << c.item
                            << "\" text=\"x\" height=\"26\"/></Menu>";
        app::CMainWnd& wnd = Start();
        traces_.clear();
        ui::CMenuWnd menu;
        ASSERT_TRUE(menu.Init(nullptr, skin, {100, 100}, wnd.GetPaintManager()));
        ASSERT_TRUE(menu.ClickItem(c.item));
        loop_->RunUntilIdle();
        EXPECT_EQ(!wnd.IsWindow(), c.ends);
        EXPECT_EQ(CountTraces("AssignButtonFunction " + std::string(c.item)), c.toPage ? 1 : 0);
        EXPECT_EQ(ui::CMenuWnd::PendingMenuCmdCount(), 0u);
        window_.reset();
    }
}

TEST_F(MainWndTest, ExitButtonHidesWhereATrayIsShownAndQuitsWhereNone) {
    auto text = [](const char* key) { return ui::CResourceManager::GetInstance()->GetText(key); };
    {
        trayAvailable_ = true;
        app::CMainWnd& wnd = Start();
        EXPECT_EQ(Find("exit_btn")->GetToolTip(), text("hide_text"));
        ASSERT_TRUE(Find("exit_btn")->Activate());
        loop_->RunUntilIdle();
        EXPECT_FALSE(wnd.IsVisible());
        EXPECT_TRUE(wnd.IsWindow());
        EXPECT_FALSE(loop_->QuitSeen());
        window_.reset();
    }
    loop_ = std::make_unique<ui::CManualEventLoop>(clock_);
    trayAvailable_ = false;
    app::CMainWnd& wnd = Start();
    EXPECT_EQ(Find("exit_btn")->GetToolTip(), text("quit_text"));
    // Without a tray the program ends as by the tray's "exit": the window goes and the loop is
    // told to end.
    ASSERT_TRUE(Find("exit_btn")->Activate());
    loop_->RunUntilIdle();
    EXPECT_FALSE(wnd.IsWindow());
    EXPECT_TRUE(loop_->QuitSeen());
}

// The tray comes and goes while the program runs: the close button's action and tooltip
// follow, and a window hidden in a tray that went comes back to the task bar.
TEST_F(MainWndTest, CloseButtonFollowsTheTrayWhileTheProgramRuns) {
    trayAvailable_ = false;
    app::CMainWnd& wnd = Start();
    auto tooltip = [&] { return Find("exit_btn")->GetToolTip(); };
    auto text = [](const char* key) { return ui::CResourceManager::GetInstance()->GetText(key); };
    EXPECT_EQ(tooltip(), text("quit_text"));

    trayAvailable_ = true;
    ASSERT_TRUE(wnd.TrayIcon().OnTrayAvailability(true));
    loop_->RunUntilIdle();
    EXPECT_EQ(tooltip(), text("hide_text"));
    ASSERT_TRUE(Find("exit_btn")->Activate());
    loop_->RunUntilIdle();
    EXPECT_FALSE(wnd.IsVisible());
    ASSERT_TRUE(wnd.IsWindow());

    trayAvailable_ = false;
    ASSERT_TRUE(wnd.TrayIcon().OnTrayAvailability(false));
    loop_->RunUntilIdle();
    EXPECT_EQ(tooltip(), text("quit_text"));
    EXPECT_TRUE(wnd.IsVisible());
    EXPECT_TRUE(wnd.IsMinimized());
    EXPECT_FALSE(loop_->QuitSeen());
    ASSERT_TRUE(Find("exit_btn")->Activate());
    loop_->RunUntilIdle();
    EXPECT_FALSE(wnd.IsWindow());
    EXPECT_TRUE(loop_->QuitSeen());
}

// A start at login stays in the tray, waiting for the panel that starts beside it; without
// a tray the window shows once the wait is over, the only way left to reach the program.
TEST_F(MainWndTest, AStartAtLoginWaitsHiddenForATray) {
    struct Case {
        const char* name;
        int trayAtMs;  // -1: no tray comes
        bool shownAtEnd;
    };
    const Case cases[] = {
        {"a tray at the start", 0, false},
        {"a tray after 3 s", 3000, false},
        {"a tray after 9.9 s", 9900, false},
        {"no tray", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trayAvailable_ = c.trayAtMs == 0;
        app::CMainWnd::Options options = Options();
        options.startHidden = true;
        const std::uint64_t start = clock_.NowMs();
        app::CMainWnd& wnd = Start(std::move(options), app::kMainWindowStyle & ~ui::kWsVisible);
        EXPECT_FALSE(wnd.IsVisible());
        if (c.trayAtMs > 0) {
            loop_->AdvanceMs(static_cast<std::uint64_t>(c.trayAtMs) - (clock_.NowMs() - start));
            ASSERT_FALSE(wnd.IsVisible()) << "shown before the tray came";
            trayAvailable_ = true;
            wnd.TrayIcon().OnTrayAvailability(true);
            loop_->RunUntilIdle();
        }
        loop_->AdvanceMs(
            app::kWaitForTrayMs - 100 -
            std::min<std::uint64_t>(clock_.NowMs() - start, app::kWaitForTrayMs - 100));
        EXPECT_FALSE(wnd.IsVisible());
        loop_->AdvanceMs(2000);
        EXPECT_EQ(wnd.IsVisible(), c.shownAtEnd);
        EXPECT_EQ(Find("exit_btn")->GetToolTip(), ui::CResourceManager::GetInstance()->GetText(
                                                      c.trayAtMs >= 0 ? "hide_text" : "quit_text"));
        window_.reset();
        loop_->RunUntilIdle();
    }
}

// A second start during the wait shows the window at once, and the wait's end does not hide
// it again.
TEST_F(MainWndTest, ASecondStartEndsTheWaitForATray) {
    trayAvailable_ = false;
    app::CMainWnd::Options options = Options();
    options.startHidden = true;
    app::CMainWnd& wnd = Start(std::move(options), app::kMainWindowStyle & ~ui::kWsVisible);
    loop_->AdvanceMs(2000);
    wnd.PostMessage(os::kMsgShowRunningCopy, 0, 0);
    loop_->RunUntilIdle();
    EXPECT_TRUE(wnd.IsVisible());
    // A tray that goes (or is reported absent) meanwhile leaves the shown window as it is.
    wnd.TrayIcon().OnTrayAvailability(false);
    loop_->AdvanceMs(app::kWaitForTrayMs);
    EXPECT_TRUE(wnd.IsVisible());
    EXPECT_FALSE(wnd.IsMinimized());
}

// The switch of a profile by an application is told only where asked for, and like every
// notice not at all with "check_notifications" unticked.
TEST_F(MainWndTest, AProfileSwitchedByAnApplicationIsToldOnlyWhenWanted) {
    struct Recorder : os::DesktopNotices {
        std::vector<os::DesktopNotice> shown;
        void Show(const os::DesktopNotice& n) override { shown.push_back(n); }
    } notices;
    os::SetDesktopNotices(&notices);
    app::CMainWnd& wnd = Start();
    wnd.NoticeProfileSwitched("Shooter", "game");
    EXPECT_TRUE(notices.shown.empty()) << "off unless asked for";
    wnd.SetProfileSwitchNotices(true);
    wnd.NoticeProfileSwitched("Shooter", "game");
    ASSERT_EQ(notices.shown.size(), 1u);
    EXPECT_EQ(notices.shown[0].summary, "Profile switched for game");
    EXPECT_EQ(notices.shown[0].body, "Shooter");
    ASSERT_TRUE(Find("check_notifications")->Activate());
    loop_->RunUntilIdle();
    EXPECT_EQ(wnd.Settings().notifications, 0);
    wnd.NoticeProfileSwitched("Shooter", "game");
    EXPECT_EQ(notices.shown.size(), 1u);
    os::SetDesktopNotices(nullptr);
}

TEST_F(MainWndTest, RunningCopyMessageAndTrayClickBringTheWindowBack) {
    app::CMainWnd& wnd = Start();
    for (std::uint32_t message : {os::kMsgShowRunningCopy, ui::kMsgTrayIcon}) {
        wnd.Minimize();
        wnd.ShowWindow(false);
        if (message == ui::kMsgTrayIcon) {
            wnd.TrayIcon().OnMouseEvent(ui::kMsgLButtonUp);
        } else {
            wnd.PostMessage(message, 0, 0);
        }
        loop_->RunUntilIdle();
        EXPECT_TRUE(wnd.IsVisible());
        EXPECT_FALSE(wnd.IsMinimized());
    }
}

TEST_F(MainWndTest, MinimiseButton) {
    app::CMainWnd& wnd = Start();
    ASSERT_TRUE(Find("min_btn")->Activate());
    loop_->RunUntilIdle();
    EXPECT_TRUE(wnd.IsMinimized());
}

// The Website button is there only where the build names a home page (there is none today),
// and a page that cannot be opened is told rather than nothing happening.
TEST_F(MainWndTest, WithoutAHomePageTheWebsiteButtonIsHidden) {
    ASSERT_EQ(app::CMainWnd::Options{}.website, app::HomePage());
    app::CMainWnd::Options o = Options();
    o.website.clear();
    Start(std::move(o));
    EXPECT_FALSE(Find("btn_website")->IsVisible());
}

TEST_F(MainWndTest, TheWebsiteButtonOpensTheHomePageOrSaysWhyNot) {
    std::vector<std::string> shown;
    loop_->SetIdleHandler([&](int depth) {
        if (depth != 1) return false;
        for (ui::CPaintManagerUI* pm : ui::CPaintManagerUI::GetPaintManagers()) {
            ui::CWindowWnd* w = ui::CWindowWnd::FromHandle(pm->GetPaintWindow());
            if (w != nullptr && std::string(w->GetWindowClassName()) == "MsgWnd") {
                shown.push_back(pm->FindControl("warning")->GetText());
                return pm->FindControl("btn_ok")->Activate();
            }
        }
        return false;
    });
    app::CMainWnd::Options o = Options();
    o.website = "https://home.test/";
    Start(std::move(o));
    ASSERT_TRUE(Find("btn_website")->IsVisible());
    ASSERT_TRUE(Find("btn_website")->Activate());
    loop_->RunUntilIdle();
    EXPECT_EQ(opened_, std::vector<std::string>{"https://home.test/"});
    EXPECT_TRUE(shown.empty());
    // No xdg-open, or it could not be started.
    urlOpens_ = false;
    ASSERT_TRUE(Find("btn_website")->Activate());
    loop_->RunUntilIdle();
    EXPECT_EQ(opened_.size(), 2u);
    EXPECT_EQ(shown, std::vector<std::string>{
                         ui::CResourceManager::GetInstance()->GetText("website_failed_text")});
}

TEST_F(MainWndTest, ReceiverArrivalsReopenTheListenersOnceAfterASecond) {
    struct Case {
        std::vector<const char*> names;  // arrivals, 500 ms apart
        int reopen24;
        int reopen4k;
    };
    const Case cases[] = {
        {{"\\\\?\\HID#VID_1D57&PID_FA60&MI_01&HIDRAW&HIDRAW3&0000",
          "\\\\?\\hid#vid_1d57&pid_fa60&mi_00&hidraw&hidraw2&0000"},
         1,
         0},
        {{"HID#VID_1D57&PID_FA65&MI_00&HIDRAW&HIDRAW4&0000"}, 0, 0},
        {{"USB#VID_331A&PID_5043#1-4"}, 0, 1},
        {{"HID#VID_1D57&PID_2267&MI_00&HIDRAW&HIDRAW1&0000"}, 0, 0},
    };
    for (const Case& c : cases) {
        app::CMainWnd& wnd = Start();
        traces_.clear();
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            if (i > 0) loop_->AdvanceMs(500);
            ASSERT_TRUE(wnd.DeviceNotices().Deliver(wnd.GetHWND(), os::kDbtDeviceArrival,
                                                    {os::kDbtDevTypDeviceInterface, c.names[i]}));
            loop_->RunUntilIdle();
        }
        loop_->AdvanceMs(999);
        EXPECT_EQ(CountTraces("OpenListener 2.4G"), 0);
        EXPECT_EQ(CountTraces("OpenListener 4K"), 0);
        loop_->AdvanceMs(1);
        loop_->AdvanceMs(5000);
        EXPECT_EQ(CountTraces("OpenListener 2.4G"), c.reopen24) << c.names[0];
        EXPECT_EQ(CountTraces("OpenListener 4K"), c.reopen4k) << c.names[0];
        EXPECT_EQ(wnd.DeviceNotices().PendingCount(), 0u);
        window_.reset();
    }
}

TEST_F(MainWndTest, BluetoothArrivalAndRemovalReachThePage) {
    app::CMainWnd& wnd = Start();
    const std::string name = os::DeviceInterfaceName({true, 0x045E, 0x0267, 0, "hidraw7"});
    wnd.DeviceNotices().Deliver(wnd.GetHWND(), os::kDbtDeviceArrival,
                                {os::kDbtDevTypDeviceInterface, name});
    loop_->RunUntilIdle();
    EXPECT_EQ(wnd.Hub().Links().bleLink, 1);
    EXPECT_EQ(Find<ui::CTabLayoutUI>("device_tab_switch")->GetCurSel(), app::kDeviceTab);
    wnd.DeviceNotices().Deliver(wnd.GetHWND(), os::kDbtDeviceRemoveComplete,
                                {os::kDbtDevTypDeviceInterface, name});
    loop_->RunUntilIdle();
    EXPECT_EQ(wnd.Hub().Links().bleLink, 0);
    EXPECT_EQ(Find<ui::CTabLayoutUI>("device_tab_switch")->GetCurSel(), 0);
}

TEST_F(MainWndTest, DestroyRemovesTheHooksAndUnloadsTheLibrary) {
    // Our own handle keeps the library (and its log) loaded after the window unloads it.
    const std::string path = std::string(VAROK_PARTIAL_HOOK_DIR) + platform::kHookLibraryFile;
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto log = reinterpret_cast<const char* (*)()>(dlsym(lib, "partial_hook_log"));
    auto clear = reinterpret_cast<void (*)()>(dlsym(lib, "partial_hook_clear"));
    ASSERT_TRUE(log && clear);

    // The tray's "exit" destroys the window; a window object deleted with its window still
    // there must go the same way.
    for (bool deleteObject : {false, true}) {
        SCOPED_TRACE(deleteObject);
        clear();
        app::CMainWnd::Options options = Options();
        options.hookFolder = VAROK_PARTIAL_HOOK_DIR;
        app::CMainWnd& wnd = Start(options);
        const platform::HookEntryPoints& hooks = wnd.Hooks().EntryPoints();
        EXPECT_NE(hooks.installhook, nullptr);
        EXPECT_NE(hooks.removehook, nullptr);
        EXPECT_NE(hooks.removemousehook, nullptr);
        EXPECT_EQ(hooks.installmousehook, nullptr);
        EXPECT_EQ(hooks.enablemousehook, nullptr);
        EXPECT_EQ(hooks.enablehook, nullptr);
        EXPECT_EQ(hooks.mousewheelenable, nullptr);
        // The page hands the same table to the editors.
        EXPECT_EQ(wnd.Page().HookLibrary(), &hooks);

        if (deleteObject) {
            window_.reset();
        } else {
            wnd.DestroyWindow();
            EXPECT_FALSE(wnd.Hooks().IsLoaded());
            EXPECT_EQ(wnd.Hooks().EntryPoints().removehook, nullptr);
        }
        EXPECT_STREQ(log(), "removemousehook;removehook;");
        loop_->RunUntilIdle();
        EXPECT_TRUE(loop_->QuitSeen());
        window_.reset();
    }
    dlclose(lib);
}

// After the loop the window object goes in a fixed order: the device page (which closes the
// cable device) before the tray icon, so the icon is the last thing of the program to leave.
TEST_F(MainWndTest, DeletionDestroysThePageBeforeTheTrayIconGoes) {
    emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
    app::CMainWnd& wnd = Start();
    ASSERT_EQ(wnd.Hub().Links().wiredLink, device::kWiredAttached);
    ASSERT_GT(emu::EmulatedMouse::Instance().OpenHandleCount(), 0u);
    std::vector<std::size_t> handlesAtRemoval;
    view_.trayRemoved = [&] {
        handlesAtRemoval.push_back(emu::EmulatedMouse::Instance().OpenHandleCount());
    };
    wnd.DestroyWindow();
    loop_->RunUntilIdle();
    EXPECT_TRUE(handlesAtRemoval.empty()) << "the tray icon stays until the object goes";
    EXPECT_TRUE(wnd.TrayIcon().IsCreated());
    window_.reset();
    EXPECT_EQ(handlesAtRemoval, std::vector<std::size_t>{0});
    view_.trayRemoved = nullptr;
}

TEST_F(MainWndTest, WithoutHookLibraryNothingIsCalled) {
    app::CMainWnd& wnd = Start();
    EXPECT_FALSE(wnd.Hooks().IsLoaded());
    EXPECT_EQ(wnd.Hooks().EntryPoints().removehook, nullptr);
    wnd.DestroyWindow();
    loop_->RunUntilIdle();
    EXPECT_TRUE(loop_->QuitSeen());
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

TEST_F(MainWndTest, AMouseThatCannotBeOpenedIsExplainedOnce) {
    int probes = 0;
    bool blocked = true;
    app::CMainWnd::Options options = Options();
    options.deviceBlocked = [&] {
        ++probes;
        return blocked;
    };
    std::vector<std::string> shown;
    loop_->SetIdleHandler([&](int depth) {
        if (depth != 1) return false;
        for (ui::CPaintManagerUI* pm : ui::CPaintManagerUI::GetPaintManagers()) {
            ui::CWindowWnd* w = ui::CWindowWnd::FromHandle(pm->GetPaintWindow());
            if (w != nullptr && std::string(w->GetWindowClassName()) == "MsgWnd") {
                shown.push_back(pm->FindControl("warning")->GetText());
                return pm->FindControl("btn_ok")->Activate();
            }
        }
        return false;
    });
    app::CMainWnd& wnd = Start(options);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], ui::CResourceManager::GetInstance()->GetText("device_access_text"));

    // A later arrival of the mouse does not repeat it.
    wnd.DeviceNotices().Deliver(wnd.GetHWND(), os::kDbtDeviceArrival,
                                {os::kDbtDevTypDeviceInterface, "USB#VID_1D57&PID_2267#1-3"});
    loop_->RunUntilIdle();
    loop_->AdvanceMs(2000);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(probes, 1);
    loop_->SetIdleHandler(nullptr);
}

// Without the notice the settings would silently live elsewhere; every other test here runs
// without a fall-back and sees no such box.
TEST_F(MainWndTest, AFallBackOfTheDataFolderIsToldOnce) {
    app::CMainWnd::Options options = Options();
    options.deviceBlocked = [] { return false; };
    options.dataFolderFellBack = [] { return true; };
    std::vector<std::string> shown;
    loop_->SetIdleHandler([&](int depth) {
        if (depth != 1) return false;
        for (ui::CPaintManagerUI* pm : ui::CPaintManagerUI::GetPaintManagers()) {
            ui::CWindowWnd* w = ui::CWindowWnd::FromHandle(pm->GetPaintWindow());
            if (w != nullptr && std::string(w->GetWindowClassName()) == "MsgWnd") {
                shown.push_back(pm->FindControl("warning")->GetText());
                return pm->FindControl("btn_ok")->Activate();
            }
        }
        return false;
    });
    Start(options);
    loop_->AdvanceMs(2000);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], ui::CResourceManager::GetInstance()->GetText("data_folder_fallback_text"));
    loop_->SetIdleHandler(nullptr);
}

TEST_F(MainWndTest, AccessIsCheckedAgainASecondAfterTheMouseArrives) {
    int probes = 0;
    app::CMainWnd::Options options = Options();
    options.deviceBlocked = [&] {
        ++probes;
        return false;
    };
    app::CMainWnd& wnd = Start(options);
    EXPECT_EQ(probes, 1);
    wnd.DeviceNotices().Deliver(wnd.GetHWND(), os::kDbtDeviceArrival,
                                {os::kDbtDevTypDeviceInterface, "USB#VID_1D57&PID_2267#1-3"});
    loop_->RunUntilIdle();
    loop_->AdvanceMs(999);
    EXPECT_EQ(probes, 1);
    loop_->AdvanceMs(1);
    EXPECT_EQ(probes, 2);
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// The page's timers run on the main window's handle and reach the page through it: a battery
// report raises the 2.4 GHz link, and six seconds without another drop it again.
TEST_F(MainWndTest, ReceiverWatchdogOnTheWindowDropsTheLink) {
    app::CMainWnd& wnd = Start();
    auto* tabs = Find<ui::CTabLayoutUI>("device_tab_switch");
    // Battery event (type 0x40, tag 0x67), level 80 in the high byte, status 1.
    wnd.PostMessage(device::kMsgDriverEvent, 0x4067, (80 << 8) | 1);
    loop_->RunUntilIdle();
    EXPECT_EQ(wnd.Hub().Links().wirelessLink, 1);
    EXPECT_EQ(tabs->GetCurSel(), app::kDeviceTab);
    EXPECT_EQ(Find("rv_5_label_power")->GetText(), "80%");
    loop_->AdvanceMs(5999);
    EXPECT_EQ(wnd.Hub().Links().wirelessLink, 1);
    loop_->AdvanceMs(1);
    EXPECT_EQ(wnd.Hub().Links().wirelessLink, 0);
    EXPECT_EQ(tabs->GetCurSel(), 0);
}

}  // namespace
}  // namespace app_test
