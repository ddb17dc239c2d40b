// SPDX-License-Identifier: MIT
// The device page in a host window that stands in for the main window, on a virtual clock,
// with a Data folder of its own and the emulated mouse behind the driver library.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "device/link_messages.h"
#include "emu/emulated_mouse.h"
#include "os/clock.h"
#include "page/rv_5_page.h"
#include "tests/os/temp_folder.h"
#include "ui/manual_event_loop.h"
#include "ui/resource_manager.h"
#include "ui/window_impl_base.h"

namespace testing_support {

// The page's skin in a window of its own, standing in for the main window: it adds the page
// as its virtual window and keeps the messages the page posts to it.
class PageHost : public ui::WindowImplBase {
  public:
    explicit PageHost(page::CRV_5_Page& page) : page_(page) {}
    const char* GetWindowClassName() const override { return "PageHost"; }
    std::vector<std::uint32_t> messages;

  protected:
    std::string GetSkinFile() override { return "RV/RV_5/rv_5_page.xml"; }
    void InitWindow() override {
        AddVirtualWnd(page::kPageVirtualWnd, &page_);
        page_.SetMainWindow(GetHWND());
        page_.SetPaintManager(&m_pm);
        page_.Initialise();
    }
    os::LResult HandleCustomMessage(std::uint32_t message, os::WParam wParam, os::LParam,
                                    bool& handled) override {
        if (message >= ui::kMsgUser) messages.push_back(message);
        if (message == ui::kMsgTimer && wParam >= device::kTimerReceiverWatchdog &&
            wParam <= device::kTimerCableSettle)
            if (!page_.OnTimer(wParam)) page_.Hub().OnTimer(wParam);
        handled = false;
        return 0;
    }

  private:
    page::CRV_5_Page& page_;
};

class PageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        emu::EmulatedMouse::Instance().Reset();
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        ui::CResourceManager::GetInstance()->Reset();
        ui::CResourceManager::GetInstance()->LoadLanguage("lan/EN.xml");
    }
    void TearDown() override {
        host_.reset();
        page_.reset();
        hub_.reset();
        loop_.RunUntilIdle();
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
        emu::EmulatedMouse::Instance().Reset();
    }
    std::string DataFolder() const { return folder_ / "Data/"; }

    page::CRV_5_Page& Make(device::DeviceHub::ProfileWriter writeProfiles = {}) {
        host_.reset();
        page_.reset();
        device::DeviceHub::Options options;
        options.dataFolder = DataFolder();
        options.driverFolder = VAROK_APP_DIR;
        options.clock = &clock_;
        options.writeProfiles = std::move(writeProfiles);
        hub_ = std::make_unique<device::DeviceHub>(std::move(options));
        page_ = std::make_unique<page::CRV_5_Page>(*hub_);
        // The message box answers as the test says and keeps what it was asked.
        page_->SetMessageBox([this](os::WindowHandle, const std::string&, const std::string& text,
                                    const std::string& detail) {
            boxes_.push_back(text);
            details_.push_back(detail);
            return boxAnswer_;
        });
        host_ = std::make_unique<PageHost>(*page_);
        host_->Create(0, {}, ui::kWsPopup, 0, 0, 0, 800, 572);
        return *page_;
    }
    page::CRV_5_Page& Started(device::DeviceHub::ProfileWriter writeProfiles = {}) {
        page::CRV_5_Page& p = Make(std::move(writeProfiles));
        p.StartPage();
        loop_.RunUntilIdle();
        return p;
    }
    // A copy of the current record.
    model::ProfileSettings Current() {
        std::lock_guard lock(hub_->State().mutex);
        return *hub_->State().current;
    }
    // The apply requests the page has posted since the last call.
    int Applies() {
        loop_.RunUntilIdle();
        const int n = static_cast<int>(
            std::count(host_->messages.begin(), host_->messages.end(), device::kMsgRequestApply));
        host_->messages.clear();
        return n;
    }
    template <class T = ui::CControlUI>
    T* Find(const std::string& name) const {
        return host_->GetPaintManager()->FindControl<T>(name);
    }
    // Runs the loop until the worker has made the saves asked for so far (they are its, not
    // the UI thread's).
    void WaitForSaves() {
        bool done = false;
        hub_->SaveSoon([&](bool) { done = true; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done && std::chrono::steady_clock::now() < deadline) {
            loop_.RunUntilIdle();
            if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(done) << "no save ended";
    }
    void SetLightMode(int mode) {
        std::lock_guard lock(hub_->State().mutex);
        hub_->State().current->lightMode = mode;
    }

    testing_support::TempFolder folder_;
    os::VirtualClock clock_;
    ui::CManualEventLoop loop_{clock_};
    std::unique_ptr<device::DeviceHub> hub_;
    std::unique_ptr<page::CRV_5_Page> page_;
    std::unique_ptr<PageHost> host_;
    std::vector<std::string> boxes_;    // the text keys of the message boxes shown
    std::vector<std::string> details_;  // and the detail of each
    int boxAnswer_ = 1;
};

}  // namespace testing_support
