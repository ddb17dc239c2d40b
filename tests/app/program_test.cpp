// SPDX-License-Identifier: MIT
#include <filesystem>
#include <thread>

#include "app/program.h"
#include "os/data_folder_lock.h"
#include "os/end_signals.h"
#include "os/file_dialog.h"
#include "tests/app/app_fixture.h"

namespace app_test {
namespace {

class ProgramTest : public AppFixture {
  protected:
    app::CProgram::Options ProgramOptions() {
        app::CProgram::Options o;
        o.instanceFolder = folder_ / "run/";
        std::filesystem::create_directories(o.instanceFolder);
        o.skinFolder = VAROK_RES_DIR;
        o.main = Options();
        return o;
    }
    static std::size_t ThreadCount() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry :
             std::filesystem::directory_iterator("/proc/self/task"))
            ++n;
        return n;
    }
};

// Found through the runtime folder, or through the Data folder's lock when the second start
// was given another runtime folder (another session, su, cron): two programs on one Data
// folder would each save over what the other saved.
TEST_F(ProgramTest, SecondStartShowsTheFirstCopyAndEndsWithOne) {
    for (const char* runtime : {"run/", "other-run/"}) {
        SCOPED_TRACE(runtime);
        app::CProgram::Options first = ProgramOptions();
        app::CMainWnd* wnd = nullptr;
        int secondCode = -1;
        std::uint64_t waited = 0;
        first.started = [&](app::CMainWnd& w) {
            wnd = &w;
            w.Minimize();
            w.ShowWindow(false);
            // The second copy runs to its end here, while the first copy's loop has yet to run.
            app::CProgram::Options second = ProgramOptions();
            second.instanceFolder = folder_ / runtime;
            std::filesystem::create_directories(second.instanceFolder);
            const std::uint64_t before = clock_.NowMs();
            secondCode = app::CProgram(second).Run(" -auto");
            waited = clock_.NowMs() - before;
        };
        int round = 0;
        loop_->SetIdleHandler([&](int) {
            ++round;
            if (round == 1) {
                EXPECT_TRUE(wnd->IsVisible());
                EXPECT_FALSE(wnd->IsMinimized());
                wnd->TrayIcon().OnMouseEvent(ui::kMsgRButtonUp);
                return true;
            }
            if (round == 2 && wnd->TrayMenu() != nullptr) return wnd->TrayMenu()->ClickItem("exit");
            return false;
        });
        EXPECT_EQ(app::CProgram(first).Run({}), 0);
        EXPECT_EQ(secondCode, 1);
        EXPECT_EQ(waited, 0u) << "a program that holds the folder is told at once";
        EXPECT_GE(round, 2);
    }
}

// Held by something that is no program (varokctl in the middle of a change) for longer than
// the wait, or no lock can be made there: the program says so and does not run on it.
TEST_F(ProgramTest, AStartThatCannotOwnItsDataFolderSaysSoAndEndsWithThree) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "cannot be locked");
        app::CProgram::Options options = ProgramOptions();
        options.main.device.dataFolder = folder_ / (held ? "Data/" : "file/");
        testing_support::WriteText(folder_ / "file", "in the way");
        os::DataFolderLock tool(folder_ / "Data/");
        ASSERT_EQ(tool.TryLock(), os::DataFolderLock::Result::kLocked);
        bool windowMade = false;
        options.started = [&](app::CMainWnd&) { windowMade = true; };
        std::vector<std::string> shown;
        loop_->SetIdleHandler([&](int) {
            for (ui::CPaintManagerUI* pm : ui::CPaintManagerUI::GetPaintManagers()) {
                ui::CWindowWnd* w = ui::CWindowWnd::FromHandle(pm->GetPaintWindow());
                if (w != nullptr && std::string(w->GetWindowClassName()) == "MsgWnd") {
                    // In the language of the settings file, English without one.
                    EXPECT_EQ(
                        pm->FindControl("warning")->GetText(),
                        ui::CResourceManager::GetInstance()->GetText("data_folder_busy_text"));
                    shown.push_back(pm->FindControl("warning")->GetText());
                    return pm->FindControl("btn_ok")->Activate();
                }
            }
            return false;
        });
        const std::uint64_t before = clock_.NowMs();
        EXPECT_EQ(app::CProgram(options).Run({}), 3);
        EXPECT_FALSE(windowMade);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("Data folder"), std::string::npos) << shown[0];
        // Waited for the tool to let go, on this clock; nothing to wait for without a lock.
        EXPECT_EQ(clock_.NowMs() - before >= 5000, held);
    }
}

TEST_F(ProgramTest, QuitFromTheTrayEndsWithZeroAndNoThreadLeft) {
    // A sanitizer starts a thread of its own with the first thread of the process; let it
    // exist before counting.
    std::thread([] {}).join();
    const std::size_t before = ThreadCount();
    app::CProgram::Options options = ProgramOptions();
    options.main.deviceNotices = true;  // the udev monitor's thread must end as well
    app::CMainWnd* wnd = nullptr;
    bool threadsRan = false;
    options.started = [&](app::CMainWnd& w) {
        wnd = &w;
        EXPECT_EQ(w.GetWindowRect().Width(), app::kMainWindowWidth);
        EXPECT_EQ(w.GetWindowRect().Height(), app::kMainWindowHeight);
        EXPECT_TRUE(w.IsVisible());
    };
    int round = 0;
    loop_->SetIdleHandler([&](int) {
        ++round;
        if (round == 1) {
            // The notices start once the first frame is out.
            threadsRan = ThreadCount() > before;
            EXPECT_TRUE(wnd->DeviceNotices().IsRunning());
            return wnd->TrayIcon().OnMouseEvent(ui::kMsgRButtonUp);
        }
        if (round == 2 && wnd->TrayMenu() != nullptr) return wnd->TrayMenu()->ClickItem("exit");
        return false;
    });
    EXPECT_EQ(app::CProgram(options).Run({}), 0);
    EXPECT_TRUE(threadsRan);
    EXPECT_EQ(ThreadCount(), before);
}

// A runtime folder too deep for the socket's address: the program runs (the Data folder's
// lock still keeps other writers out), and says that nothing can reach it.
TEST_F(ProgramTest, AProgramWithoutASocketSaysSo) {
    app::CProgram::Options options = ProgramOptions();
    options.instanceFolder = folder_ / (std::string(120, 'r') + "/");
    std::filesystem::create_directories(options.instanceFolder);
    app::CMainWnd* wnd = nullptr;
    options.started = [&](app::CMainWnd& w) { wnd = &w; };
    int round = 0;
    loop_->SetIdleHandler([&](int) {
        ++round;
        if (round == 1) return wnd->TrayIcon().OnMouseEvent(ui::kMsgRButtonUp);
        if (round == 2 && wnd->TrayMenu() != nullptr) return wnd->TrayMenu()->ClickItem("exit");
        return false;
    });
    EXPECT_EQ(app::CProgram(options).Run({}), 0);
    EXPECT_EQ(CountTraces("no socket: " + options.instanceFolder), 1);
}

// A file dialog that runs a loop of its own, as Qt's does, until it is cancelled.
class LoopingFileDialog final : public os::FileDialog {
  public:
    std::optional<std::string> Run(const os::FileDialogRequest&) override {
        cancelled_ = false;
        ++running_;
        if (onOpen) onOpen();
        ui::GetEventLoop()->RunModal([this] { return cancelled_; });
        --running_;
        if (onReturn) onReturn();
        return std::nullopt;
    }
    bool CancelOpen() override {
        cancelled_ = true;
        return running_ > 0;
    }
    std::function<void()> onOpen, onReturn;

  private:
    bool cancelled_ = false;
    int running_ = 0;
};

// An end signal while a dialog runs its loop (a file dialog, the About window) closes the
// dialog first: the main window goes only once that loop has returned, then the program ends.
TEST_F(ProgramTest, AnEndSignalClosesTheOpenDialogsFirst) {
    for (const bool about : {false, true}) {
        SCOPED_TRACE(about ? "About window" : "file dialog");
        LoopingFileDialog files;
        os::SetFileDialog(&files);
        app::CProgram::Options options = ProgramOptions();
        app::CMainWnd* wnd = nullptr;
        options.started = [&](app::CMainWnd& w) { wnd = &w; };
        bool opened = false;
        bool windowAtReturn = false;
        files.onOpen = [&] { os::PostMessage(wnd->GetHWND(), os::kMsgEndSignal, 15, 0); };
        files.onReturn = [&] { windowAtReturn = wnd->IsWindow(); };
        loop_->SetIdleHandler([&](int) {
            if (opened) return false;
            opened = true;
            if (about) {
                os::PostMessage(wnd->GetHWND(), os::kMsgEndSignal, 15, 0);
                ui::CControlUI* button = wnd->GetPaintManager()->FindControl("about_btn");
                EXPECT_NE(button, nullptr);
                if (button != nullptr) button->Activate();
                windowAtReturn = wnd->IsWindow();
            } else {
                os::CurrentFileDialog().Run(os::OpenFileRequest(wnd->GetHWND(), {}));
            }
            return true;
        });
        EXPECT_EQ(app::CProgram(options).Run({}), 0);
        EXPECT_TRUE(opened);
        EXPECT_TRUE(windowAtReturn) << "the window outlived the dialog's loop";
        os::SetFileDialog(nullptr);
    }
}

// The autostart entry's "-auto" starts the window hidden, where a tray holds it; any other
// start opens it.
TEST_F(ProgramTest, OnlyAStartAtLoginStartsHidden) {
    struct Case {
        const char* arguments;
        bool visible;
    };
    for (const Case& c : {Case{" -auto", false}, Case{"", true}, Case{" -autox", true},
                          Case{" --x -auto", false}}) {
        SCOPED_TRACE(c.arguments);
        app::CProgram::Options options = ProgramOptions();
        bool visible = !c.visible;
        options.started = [&](app::CMainWnd& wnd) {
            visible = wnd.IsVisible();
            wnd.DestroyWindow();
        };
        EXPECT_EQ(app::CProgram(options).Run(c.arguments), 0);
        EXPECT_EQ(visible, c.visible);
    }
}

TEST_F(ProgramTest, MissingSkinsEndTheProgramInsteadOfRunningUnseen) {
    app::CProgram::Options options = ProgramOptions();
    options.skinFolder = folder_ / "no-res/";
    EXPECT_EQ(app::CProgram(options).Run({}), 2);
}

}  // namespace
}  // namespace app_test
