// SPDX-License-Identifier: MIT
// Shared pieces of the window-library tests: a manual loop on a virtual clock, a skinned test
// window that records what reaches it, and a recorder of notifications.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "os/clock.h"
#include "ui/container_ui.h"
#include "ui/manual_event_loop.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/window_impl_base.h"

namespace ui_test {

struct Seen {
    std::string type;
    std::string sender;
    std::string virtualWnd;
    os::WParam wParam;
    os::LParam lParam;
};

// A notifier that keeps every notification of a window.
struct Recorder : ui::INotifyUI {
    std::vector<Seen> seen;
    void Notify(ui::TNotifyUI& msg) override {
        seen.push_back({msg.sType, msg.pSender != nullptr ? msg.pSender->GetName() : "",
                        msg.sVirtualWnd, msg.wParam, msg.lParam});
    }
    std::vector<std::string> Types() const {
        std::vector<std::string> t;
        for (const Seen& s : seen) t.push_back(s.type);
        return t;
    }
};

// A window on a test skin that records its custom messages and clicks.
class TestWindow : public ui::WindowImplBase {
  public:
    explicit TestWindow(std::string skin, std::string className = "TestWnd")
        : skin_(std::move(skin)), className_(std::move(className)) {}
    ~TestWindow() override = default;

    const char* GetWindowClassName() const override { return className_.c_str(); }
    std::string GetSkinFile() override { return skin_; }
    void InitWindow() override { ++inits; }
    void OnClick(ui::TNotifyUI& msg) override {
        clicks.push_back(msg.pSender->GetName());
        if (msg.pSender->GetName() == "btn_ok") Close(1);
        if (msg.pSender->GetName() == "btn_cancel") Close(0);
    }
    os::LResult HandleCustomMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam,
                                    bool& handled) override {
        // The first-frame notice every shown window gets is not what these tests look at.
        if ((message >= ui::kMsgUser && message != ui::kMsgFirstFrame) ||
            message == ui::kMsgTimer) {
            messages.push_back({message, wParam, lParam});
            handled = message != ui::kMsgTimer;
            if (handled) return static_cast<os::LResult>(wParam) * 2;
        }
        return 0;
    }
    os::LResult OnDestroy(bool& handled) override {
        ++destroys;
        if (quitOnDestroy) ui::PostQuitMessage(7);
        handled = false;
        return 0;
    }
    void OnFinalMessage(os::WindowHandle) override {
        ++finals;
        if (selfDelete) delete this;
    }
    template <class T = ui::CControlUI>
    T* Find(const std::string& name) {
        return m_pm.FindControl<T>(name);
    }
    // Binds a notification of this window's own map (the pump).
    void Bind(const std::string& type, Handler h) { BindNotify(type, std::move(h)); }

    struct Msg {
        std::uint32_t message;
        os::WParam wParam;
        os::LParam lParam;
    };
    std::vector<Msg> messages;
    std::vector<std::string> clicks;
    int inits = 0;
    int destroys = 0;
    int finals = 0;
    bool quitOnDestroy = false;
    bool selfDelete = false;

  private:
    std::string skin_;
    std::string className_;
};

class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        ui::CPaintManagerUI::SetResourcePath(VAROK_TEST_DATA "/ui/skins/");
        ui::CResourceManager::GetInstance()->Reset();
    }
    ~UiTest() override { ui::CResourceManager::GetInstance()->Reset(); }

    // A created main test window.
    std::unique_ptr<TestWindow> MakeMain() {
        auto w = std::make_unique<TestWindow>("test_main.xml", "MainTest");
        EXPECT_NE(w->Create(0, "main", ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 800, 572), 0u);
        return w;
    }

    os::VirtualClock clock;
    ui::CManualEventLoop loop{clock};
};

}  // namespace ui_test
