// SPDX-License-Identifier: MIT
// The main window as the user sees it, on Qt's offscreen platform: with the emulated cable
// attached the device page shows with its cable indicator lit, without a link the page of no
// mouse shows; both are written as screenshots to the build tree.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <memory>

#include "app/main_wnd.h"
#include "app/program.h"
#include "emu/emulated_mouse.h"
#include "os/product.h"
#include "tests/app/window_options.h"
#include "tests/os/temp_folder.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/control_widget.h"
#include "ui/qt/offscreen_session.h"
#include "ui/qt/qt_view.h"
#include "ui/resource_manager.h"
#include "ui/tab_layout_ui.h"

namespace {

// Each test sets the emulated mouse's links, calls Show(), and only then uses Shown() or Shoot(),
// which both dereference window_. The mouse and the resource manager are singletons, so they are
// reset before and after every test to keep one test's link or texts out of the next.
class MainWndScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        emu::EmulatedMouse::Instance().Reset();
        ui::CResourceManager::GetInstance()->Reset();
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        std::filesystem::create_directories(VAROK_SHOT_DIR);
    }
    // The native window goes first, while its object still exists to handle the messages this
    // causes; only after the second Settle() are the paint manager and resources torn down.
    void TearDown() override {
        if (window_ != nullptr && window_->IsWindow()) window_->DestroyWindow();
        session_.Settle();
        window_.reset();
        session_.Settle();
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
        emu::EmulatedMouse::Instance().Reset();
    }

    app::CMainWnd& Show() {
        app::CMainWnd::Options o = app_test::WindowOptions(folder_);
        o.trayAvailable = [] { return false; };
        window_ = std::make_unique<app::CMainWnd>(std::move(o));
        window_->Create(0, {}, app::kMainWindowStyle, 0, 0, 0, app::kMainWindowWidth,
                        app::kMainWindowHeight);
        window_->CenterWindow();
        session_.Settle();
        return *window_;
    }
    // True only if the control exists, has a widget and neither it nor a parent below the window
    // is hidden. isVisibleTo() leaves the window's own visibility out. An unknown name gives
    // false, just like a hidden control.
    bool Shown(const char* name) {
        ui::CControlUI* control = window_->GetPaintManager()->FindControl(name);
        if (control == nullptr) return false;
        ui::qt::ControlWidget* widget = session_.View().WidgetOf(control);
        QWidget* top = session_.View().WindowWidgetOf(window_.get());
        return widget != nullptr && top != nullptr && widget->isVisibleTo(top);
    }
    // Reads the written file back, so an image that cannot be loaded fails the size checks with
    // width 0. A failed ASSERT leaves only this helper, not the calling test.
    void Shoot(const char* file) {
        const std::string path = std::string(VAROK_SHOT_DIR) + file;
        ASSERT_TRUE(session_.Render(*window_, path));
        const QImage shot(QString::fromStdString(path));
        EXPECT_EQ(shot.width(), app::kMainWindowWidth);
        EXPECT_EQ(shot.height(), app::kMainWindowHeight);
    }

    // Members are destroyed in reverse order: the window before the session that draws it, and the
    // folder its options refer to last.
    testing_support::TempFolder folder_;
    ui::qt::OffscreenSession session_;
    std::unique_ptr<app::CMainWnd> window_;
};

TEST_F(MainWndScreen, CableAttachedShowsTheDevicePageWithTheCableLit) {
    // Plugged before Show(), since the window looks for the cable as it starts.
    emu::EmulatedMouse::Instance().Plug(emu::Transport::kCable);
    app::CMainWnd& wnd = Show();
    EXPECT_EQ(
        wnd.GetPaintManager()->FindControl<ui::CTabLayoutUI>("device_tab_switch")->GetCurSel(),
        app::kDeviceTab);
    EXPECT_TRUE(Shown("option_device_5"));
    EXPECT_TRUE(Shown("rv_5_wired"));
    EXPECT_FALSE(Shown("rv_5_BLE"));
    EXPECT_TRUE(Shown("rv_5_list_profile"));
    Shoot("main_cable.png");
}

TEST_F(MainWndScreen, NoLinkShowsThePageOfNoMouse) {
    Show();
    EXPECT_FALSE(Shown("option_device_5"));
    EXPECT_FALSE(Shown("rv_5_list_profile"));
    EXPECT_TRUE(Shown("check_startup"));
    EXPECT_TRUE(Shown("check_notifications"));
    EXPECT_TRUE(Shown("check_openrgb"));
    Shoot("main_no_mouse.png");
}

}  // namespace
