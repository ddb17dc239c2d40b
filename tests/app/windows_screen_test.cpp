// SPDX-License-Identifier: MIT
// The program's windows other than the device page, made by their own classes, as the user sees
// them in every language on Qt's offscreen platform: the main window without a mouse, the
// About window, the message box with every message the program gives, the DPI display, the
// profile name dialog and the DPI colour dialog. Each is written to the build tree at 100 % and
// at 200 % and has to pass the layout check at both (no text that does not fit or that wraps
// inside a word or a file name, no control outside its parent).
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMenu>

#include <filesystem>
#include <memory>
#include <string>

#include "app/about_wnd.h"
#include "app/dpi_msg.h"
#include "app/main_wnd.h"
#include "app/program.h"
#include "emu/emulated_mouse.h"
#include "model/profile_store.h"
#include "os/product.h"
#include "page/dpi_color_wnd.h"
#include "page/profile_name_wnd.h"
#include "tests/app/window_options.h"
#include "tests/os/temp_folder.h"
#include "tests/ui_qt/layout_problems.h"
#include "ui/edit_ui.h"
#include "ui/msg_wnd.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/offscreen_session.h"
#include "ui/qt/qt_view.h"
#include "ui/resource_manager.h"

namespace {

struct Language {
    const char* name;  // of its file under res/lan/, and of the shots
    int lanId;         // as CONFIG.ini stores it
};

class WindowScreens : public ::testing::TestWithParam<Language> {
  protected:
    void SetUp() override {
        emu::EmulatedMouse::Instance().Reset();
        ui::CResourceManager::GetInstance()->Reset();
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        std::filesystem::create_directories(VAROK_SHOT_DIR);
        ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage(std::string("lan/") +
                                                                      GetParam().name + ".xml"));
    }
    void TearDown() override {
        session_.Settle();
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
        emu::EmulatedMouse::Instance().Reset();
    }

    // Writes the shown window at both scales and checks its layout at both.
    void Shoot(ui::CWindowWnd& w, const std::string& name) {
        session_.Settle();
        ui::CPaintManagerUI* pm = w.GetPaintManager();
        ASSERT_NE(pm, nullptr);
        ASSERT_NE(pm->GetRoot(), nullptr) << name;
        pm->UpdateNow();
        const std::string base = std::string(VAROK_SHOT_DIR) + name + "_" + GetParam().name;
        ASSERT_TRUE(session_.Render(w, base + ".png")) << base;
        ASSERT_TRUE(session_.Render(w, base + "@2x.png", 2.0)) << base;
        for (const double scale : {1.0, 2.0}) {
            for (const std::string& p : testing_support::LayoutProblems(pm->GetRoot(), scale))
                ADD_FAILURE() << name << " (" << GetParam().name << ", " << scale * 100
                              << " %): " << p;
        }
        const QImage shot(QString::fromStdString(base + ".png"));
        EXPECT_EQ(shot.width(), w.GetWindowRect().Width());
        EXPECT_EQ(shot.height(), w.GetWindowRect().Height());
    }
    // Makes a dialog the way its callers do, shows it without its modal loop and shoots it.
    void ShootDialog(ui::WindowImplBase& w, const std::string& name) {
        ASSERT_NE(w.Create(0, "", ui::kWsPopup, ui::kWsExToolWindow, 0, 0, 800, 800), 0u);
        ASSERT_TRUE(w.IsSkinLoaded()) << name;
        w.CenterWindow();
        w.ShowWindow(true);
        Shoot(w, name);
        w.DestroyWindow();
        session_.Settle();
    }

    testing_support::TempFolder folder_;
    ui::qt::OffscreenSession session_;
};

TEST_P(WindowScreens, MainWindowWithoutAMouse) {
    std::filesystem::create_directories(folder_ / "Data");
    testing_support::WriteText(folder_ / "Data/CONFIG.ini",
                               "[SETTING]\nlanId=" + std::to_string(GetParam().lanId) + "\n");
    app::CMainWnd::Options o = app_test::WindowOptions(folder_);
    o.trayAvailable = [] { return false; };
    o.openUrl = [](const std::string&) { return true; };
    app::CMainWnd window(std::move(o));
    window.Create(0, {}, app::kMainWindowStyle, 0, 0, 0, app::kMainWindowWidth,
                  app::kMainWindowHeight);
    session_.Settle();
    EXPECT_EQ(ui::CResourceManager::GetInstance()->GetLanguageFile(),
              std::string("lan/") + GetParam().name + ".xml");
    Shoot(window, "real_main_no_mouse");
    window.DestroyWindow();
    session_.Settle();
}

// The tray menu as the program opens it, with the battery and the profiles before the skin's
// items.
TEST_P(WindowScreens, TrayMenu) {
    std::filesystem::create_directories(folder_ / "Data");
    testing_support::WriteText(folder_ / "Data/CONFIG.ini",
                               "[SETTING]\nlanId=" + std::to_string(GetParam().lanId) + "\n");
    model::ProfileList list = app_test::NamedProfiles({u"Office", u"Arena night 1600 DPI"});
    ASSERT_TRUE(model::ProfileStore(folder_ / "Data/").SaveStore(list, model::StoreHeader{}));
    emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
    app::CMainWnd::Options o = app_test::WindowOptions(folder_);
    o.trayAvailable = [] { return true; };
    app::CMainWnd window(std::move(o));
    window.Create(0, {}, app::kMainWindowStyle, 0, 0, 0, app::kMainWindowWidth,
                  app::kMainWindowHeight);
    session_.Settle();
    ASSERT_TRUE(window.TrayIcon().IsCreated());
    window.TrayIcon().OnMouseEvent(ui::kMsgRButtonUp);
    session_.Settle();
    ASSERT_NE(window.TrayMenu(), nullptr);
    QMenu* shown = session_.View().MenuOf(window.TrayMenu());
    ASSERT_NE(shown, nullptr);
    QStringList texts;
    for (const QAction* a : shown->actions()) texts << a->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Arena night 1600 DPI")))
        << texts.join(", ").toStdString();
    const std::string base = std::string(VAROK_SHOT_DIR) + "real_tray_menu_" + GetParam().name;
    ASSERT_TRUE(session_.Render(*window.TrayMenu(), base + ".png"));
    ASSERT_TRUE(session_.Render(*window.TrayMenu(), base + "@2x.png", 2.0));
    window.DestroyWindow();
    session_.Settle();
}

TEST_P(WindowScreens, AboutWindow) {
    app::CAboutWnd about(GetParam().lanId, 1, -1, 0);
    ShootDialog(about, "real_about");
}

TEST_P(WindowScreens, MessageBoxWithEveryMessage) {
    for (const char* key : {"delete_profile_text",
                            "one_profile_text",
                            "restore_text",
                            "one_click_text",
                            "profile_gone_text",
                            "warn_name_1_text",
                            "warn_name_2_text",
                            "delete_macro_text",
                            "import_failed_text",
                            "import_refused_text",
                            "export_failed_text",
                            "macro_file_read_error_text",
                            "macro_file_invalid_text",
                            "macro_file_write_error_text",
                            "device_access_text",
                            "data_folder_fallback_text",
                            "store_unreadable_text",
                            "data_folder_busy_text",
                            "macro_too_long_text",
                            "website_failed_text",
                            "mouse_settings_missing_text"}) {
        SCOPED_TRACE(key);
        ui::CMsgWnd box;
        box.SetTitle("warning_title_text");
        box.SetMessage(key);
        ShootDialog(box, std::string("real_msg_") + key);
    }
}

// The longest list of buttons sent back to their factory function the page names: four
// profiles, each name cut at 20 characters, each with its twelve buttons, and the mark of more.
TEST_P(WindowScreens, MessageBoxWithTheLongestDetail) {
    const std::string buttons = ui::CResourceManager::GetInstance()->GetText("buttons_text") +
                                " 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12";
    std::string detail;
    for (const char* name : {"WWWWWWWWWWWWWWWWWWWW\u2026",
                             "\u6211\u7684\u914d\u7f6e\u6587\u4ef6\u6211\u7684"
                             "\u914d\u7f6e\u6587\u4ef6\u6211\u7684\u914d\u7f6e\u6587\u4ef6"
                             "\u6211\u7684\u2026",
                             "Profile 3", "Profile 4"})
        detail += std::string(name) + ": " + buttons + "\n";
    detail += "\u2026";
    ui::CMsgWnd box;
    box.SetTitle("warning_title_text");
    box.SetMessage("macro_buttons_reset_text");
    box.SetDetail(detail);
    ShootDialog(box, "real_msg_macro_buttons_reset_text");
}

TEST_P(WindowScreens, DpiDisplay) {
    bool gone = false;
    app::CDPIMsg* display = app::CDPIMsg::Open(0, app::CDPIMsg::DpiText(4, 320),
                                               [&gone](app::CDPIMsg*) { gone = true; });
    ASSERT_NE(display, nullptr);
    Shoot(*display, "real_dpimsg");
    display->DestroyWindow();
    session_.Settle();
    EXPECT_TRUE(gone);
}

TEST_P(WindowScreens, ProfileNameDialog) {
    model::ProfileList profiles;
    for (const char* key : {"profile_name_1_text", "profile_name_2_text"}) {
        SCOPED_TRACE(key);
        page::CRV_5_ProfileName dialog(key, profiles);
        ASSERT_NE(dialog.Create(0, "", ui::kWsPopup, ui::kWsExToolWindow, 0, 0, 800, 800), 0u);
        auto* edit = dialog.GetPaintManager()->FindControl<ui::CEditUI>("edit_name");
        ASSERT_NE(edit, nullptr);
        edit->SetText(ui::CResourceManager::GetInstance()->GetText("add_profile_text") + "12");
        dialog.CenterWindow();
        dialog.ShowWindow(true);
        Shoot(dialog, std::string("real_profilename_") + key);
        dialog.DestroyWindow();
        session_.Settle();
    }
}

TEST_P(WindowScreens, DpiColourDialog) {
    page::CDpiColorWnd dialog;
    dialog.SetColor(0xFF1EB40A);
    dialog.SetPosition(300, 300);
    ASSERT_NE(dialog.Create(0, "", ui::kWsPopup, ui::kWsExToolWindow, 300, 300,
                            page::CDpiColorWnd::kWidth, page::CDpiColorWnd::kHeight),
              0u);
    dialog.ShowWindow(true);
    Shoot(dialog, "real_colour");
    dialog.DestroyWindow();
    session_.Settle();
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowScreens,
                         ::testing::Values(Language{"EN", 2}, Language{"PL", 3}, Language{"CN", 1},
                                           Language{"YUENAN", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
