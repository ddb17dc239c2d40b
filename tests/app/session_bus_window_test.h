// SPDX-License-Identifier: MIT
// The fixture of the tests that meet the main window over the private session bus: the
// resources, the offscreen session, the window on the emulated mouse with its worker, and the
// wait; a test adds its own bus peers and lets them go in ReleaseBus.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "app/main_wnd.h"
#include "emu/emulated_mouse.h"
#include "os/clock.h"
#include "tests/app/session_bus_app.h"
#include "tests/app/window_options.h"
#include "tests/os/temp_folder.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/offscreen_session.h"
#include "ui/resource_manager.h"

namespace app_test {

class SessionBusWindowTest : public ::testing::Test {
  protected:
    // A test's own SetUp calls this first and returns when IsSkipped().
    void SetUp() override {
        if (!SessionBusApp::Up()) GTEST_SKIP() << "no dbus-daemon";
        emu::EmulatedMouse::Instance().Reset();
        ui::CResourceManager::GetInstance()->Reset();
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        ui::CPaintManagerUI::SetInstancePath(VAROK_APP_DIR);
        ui::CResourceManager::GetInstance()->LoadLanguage("lan/EN.xml");
        session_ = std::make_unique<ui::qt::OffscreenSession>();
    }
    void TearDown() override {
        if (session_ == nullptr) return;
        if (window_ != nullptr && window_->IsWindow()) window_->DestroyWindow();
        session_->Settle();
        window_.reset();
        session_.reset();
        ReleaseBus();
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
        emu::EmulatedMouse::Instance().Reset();
    }
    // The test's own services and connections, once the window is gone.
    virtual void ReleaseBus() {}

    app::CMainWnd& Start() {
        app::CMainWnd::Options o = WindowOptions(folder_);
        o.device.clock = &clock_;
        o.device.worker = true;
        window_ = std::make_unique<app::CMainWnd>(std::move(o));
        window_->Create(0, {}, app::kMainWindowStyle | ui::kWsVisible, 0, 0, 0,
                        app::kMainWindowWidth, app::kMainWindowHeight);
        session_->Settle();
        return *window_;
    }

    bool RunUntil(const std::function<bool()>& done) { return RunQtUntil(*session_, done); }

    testing_support::TempFolder folder_;
    os::VirtualClock clock_;
    std::unique_ptr<ui::qt::OffscreenSession> session_;
    std::unique_ptr<app::CMainWnd> window_;
};

}  // namespace app_test
