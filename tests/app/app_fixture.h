// SPDX-License-Identifier: MIT
// Shared pieces of the application tests: the window library on a manual loop and a virtual
// clock, the real skins, the emulated mouse behind hidapi and udev, and a main window whose
// settings, autostart folder and Data folder live in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/main_wnd.h"
#include "app/program.h"
#include "emu/emulated_mouse.h"
#include "os/clock.h"
#include "os/product.h"
#include "os/trace.h"
#include "tests/app/window_options.h"
#include "tests/os/scoped_env.h"
#include "tests/os/temp_folder.h"
#include "ui/manual_event_loop.h"
#include "ui/menu_wnd.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/view.h"

namespace app_test {

// A headless view that keeps which menu windows are open, and lets a test see the moment a
// tray icon goes.
struct MenuCountingView : ui::IView {
    std::set<const ui::CWindowWnd*> menus;
    std::function<void()> trayRemoved;
    void OnMenuPopup(ui::CMenuWnd* menu) override { menus.insert(menu); }
    void OnWindowDestroyed(ui::CWindowWnd* window) override { menus.erase(window); }
    void OnTrayRemoved(ui::CTrayIcon*) override {
        if (trayRemoved) trayRemoved();
    }
};

class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        emu::EmulatedMouse::Instance().Reset();
        loop_ = std::make_unique<ui::CManualEventLoop>(clock_);
        ui::SetView(&view_);
        ui::CResourceManager::GetInstance()->Reset();
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        ui::CPaintManagerUI::SetInstancePath(VAROK_APP_DIR);
        os::SetTraceSink([this](const std::string& line) { traces_.push_back(line); });
    }
    void TearDown() override {
        window_.reset();
        loop_->RunUntilIdle();
        os::SetTraceSink(nullptr);
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
        ui::SetView(nullptr);
        loop_.reset();
        emu::EmulatedMouse::Instance().Reset();
    }

    std::string ConfigIni() const { return folder_ / "Data/CONFIG.ini"; }
    std::string AutostartFolder() const { return folder_ / "autostart/"; }
    std::string AutostartEntry() const {
        return AutostartFolder() + std::string(os::kProductString) + ".desktop";
    }
    void WriteConfig(const std::string& text) const {
        std::filesystem::create_directories(folder_ / "Data");
        std::ofstream(ConfigIni()) << text;
    }
    std::string ReadConfig() const {
        std::ifstream in(ConfigIni());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    app::CMainWnd::Options Options() {
        app::CMainWnd::Options o = app_test::WindowOptions(folder_);
        o.device.clock = &clock_;
        // The worker's read-backs would advance this clock beside the test; the page's and
        // the end-to-end tests cover the worker.
        o.device.worker = false;
        o.trayAvailable = [this] { return trayAvailable_; };
        o.openUrl = [this](const std::string& url) {
            opened_.push_back(url);
            return urlOpens_;
        };
        return o;
    }

    app::CMainWnd& Start() { return Start(Options()); }
    app::CMainWnd& Start(app::CMainWnd::Options options,
                         std::uint32_t style = app::kMainWindowStyle) {
        window_ = std::make_unique<app::CMainWnd>(std::move(options));
        window_->Create(0, {}, style, 0, 0, 0, app::kMainWindowWidth, app::kMainWindowHeight);
        loop_->RunUntilIdle();
        return *window_;
    }

    template <class T = ui::CControlUI>
    T* Find(const std::string& name) const {
        return window_->GetPaintManager()->FindControl<T>(name);
    }
    int CountTraces(const std::string& text) const {
        int n = 0;
        for (const std::string& line : traces_) n += line.find(text) != std::string::npos;
        return n;
    }

    // The machine's language must not choose the texts the tests see.
    testing_support::ScopedEnv locale_ = testing_support::DesktopLanguageEnv("C.UTF-8");
    testing_support::TempFolder folder_;
    os::VirtualClock clock_;
    std::unique_ptr<ui::CManualEventLoop> loop_;
    MenuCountingView view_;
    std::unique_ptr<app::CMainWnd> window_;
    std::vector<std::string> traces_;
    std::vector<std::string> opened_;
    bool urlOpens_ = true;  // what the opener says of each address
    bool trayAvailable_ = true;
};

}  // namespace app_test
