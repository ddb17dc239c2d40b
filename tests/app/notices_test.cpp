// SPDX-License-Identifier: MIT
// The desktop's notices end to end: the main window hears the emulated mouse's battery through
// the receiver's listener and tells a notification server of the test's own, on a private
// session bus, through the program's D-Bus notices. Without a server nothing is sent and
// nothing fails.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "os/desktop_notices.h"
#include "tests/app/app_fixture.h"
#include "tests/emu/private_bus.h"
#include "ui/check_box_ui.h"
#include "ui/qt/dbus_notices.h"

extern char** environ;

namespace {

using emu::Transport;

// A private session bus for the whole run, named by DBUS_SESSION_BUS_ADDRESS before Qt first
// asks for it.
class SessionBus : public ::testing::Environment {
  public:
    void SetUp() override {
        address_ = tests::StartPrivateBus();
        if (address_.empty()) return;
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
        app_ = std::make_unique<QCoreApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }
    static bool Up() { return !address_.empty(); }

  private:
    static inline std::string address_;
    std::unique_ptr<QCoreApplication> app_;
    int argc_ = 1;
    char name_[6] = "varok";
    char* argv_[2] = {name_, nullptr};
};

const auto* const g_bus = ::testing::AddGlobalTestEnvironment(new SessionBus);

// The test's notification server as a process; its lines are the notices it received.
class NotificationServer {
  public:
    ~NotificationServer() {
        if (pid_ <= 0) return;
        ::close(in_);  // it ends when its input closes
        ::waitpid(pid_, nullptr, 0);
        ::close(out_);
    }
    bool Start() {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        char program[] = VAROK_NOTIFICATION_SERVER;
        char* argv[] = {program, nullptr};
        const bool spawned = posix_spawn(&pid_, program, &actions, nullptr, argv, environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
        if (!spawned) pid_ = -1;
        return spawned && NextLine(std::chrono::seconds(10)) == "ready";
    }
    // The next line it printed, without its end; empty when none came in time.
    std::string NextLine(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
            char chunk[256];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            if (n <= 0) return {};
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
};

class NoticesEndToEnd : public app_test::AppFixture {
  protected:
    void SetUp() override {
        if (!SessionBus::Up()) GTEST_SKIP() << "no dbus-daemon";
        AppFixture::SetUp();
        os::SetDesktopNotices(&notices_);
    }
    void TearDown() override {
        os::SetDesktopNotices(nullptr);
        AppFixture::TearDown();
    }
    // The window with the mouse linked through its receiver, its battery at 80 %.
    app::CMainWnd& StartLinked() {
        mouse.Plug(Transport::kReceiver, 0);
        app::CMainWnd::Options o = Options();
        o.device.worker = true;
        o.device.clock = nullptr;
        o.deviceNotices = true;
        app::CMainWnd& wnd = Start(std::move(o));
        Battery(80);
        EXPECT_TRUE(WaitFor([&] { return wnd.Hub().AnyLink(); }));
        return wnd;
    }
    // The mouse reports `level`, and the window has heard it.
    void Battery(int level) {
        mouse.SetBattery(level, false);
        EXPECT_TRUE(WaitFor([&] { return window_->Hub().BatteryLevel() == level; })) << level;
    }
    bool WaitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            loop_->RunUntilIdle();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static std::string Notice(const char* summaryKey, const std::string& body, int urgency) {
        return ui::CResourceManager::GetInstance()->GetText(summaryKey) + "\t" + body + "\t" +
               std::to_string(urgency);
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    ui::qt::DBusNotices notices_;
};

TEST_F(NoticesEndToEnd, ALowBatteryIsToldOnceAndNotAtAllWithTheBoxUnticked) {
    NotificationServer server;
    ASSERT_TRUE(server.Start());
    StartLinked();
    auto* box = Find<ui::CCheckBoxUI>("check_notifications");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->GetCheck()) << "on by default";

    Battery(10);
    EXPECT_EQ(
        server.NextLine(std::chrono::seconds(10)),
        Notice("battery_low_title_text", "10 % left. Connect the cable to charge the mouse.", 1));
    // Once per discharge: the mouse's next reports of a low level are no news.
    Battery(9);

    // Unticked: a new discharge past the mark tells nothing, and the choice is kept.
    box->Activate();
    loop_->RunUntilIdle();
    EXPECT_NE(ReadConfig().find("Notifications=0"), std::string::npos);
    Battery(80);
    Battery(12);

    // Ticked again, the next notice is the first the server gets after the one above: the
    // messages of one sender arrive in order.
    box->Activate();
    loop_->RunUntilIdle();
    Battery(80);
    Battery(4);
    EXPECT_EQ(
        server.NextLine(std::chrono::seconds(10)),
        Notice("battery_low_title_text", "4 % left. Connect the cable to charge the mouse.", 2));
}

TEST_F(NoticesEndToEnd, WithoutAServerNothingIsSentAndNothingFails) {
    app::CMainWnd& wnd = StartLinked();
    Battery(10);
    EXPECT_EQ(CountTraces("no notification server"), 1);
    EXPECT_TRUE(wnd.IsWindow());
}

}  // namespace
