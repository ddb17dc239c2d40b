// SPDX-License-Identifier: MIT
// The running program as the one writer of its Data folder: varokctl's import goes through
// it, and a store it cannot read is never saved over.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <thread>

#include "app/program.h"
#include "model/button_functions.h"
#include "os/data_folder_lock.h"
#include "tests/app/app_fixture.h"
#include "tests/os/unreadable_file.h"
#include "ui/list_ui.h"
#include "ui/msg_wnd.h"

// Runs the program inside the test process while real varokctl child processes work on the same
// Data folder, then compares three views: the child's exit status and output, the program's hub,
// and the store on disk. The started callback launches the first child before the loop runs. From
// then on the idle handler dispatches the program's messages until the child has ended, and only
// then advances a round counter that checks the result and starts the next child or quits through
// the tray. The last test needs no child: it opens the main window on a store that cannot be read.
extern char** environ;

namespace app_test {
namespace {

// Carries no data and is addressed to window 0; it exists so that a queue wait returns once the
// child has ended, even if the child posted nothing to the program.
constexpr std::uint32_t kMsgChildEnded = os::kMsgUser + 0x3FF;

// Handles one child at a time: watcher_, childEnded_ and childStatus_ describe the latest start,
// so a test reads the status only after ServeWhileVarokctlRuns has returned false and before it
// starts the next child.
class StoreOwnerTest : public AppFixture {
  protected:
    app::CProgram::Options ProgramOptions() {
        app::CProgram::Options o;
        o.instanceFolder = folder_ / "run/";
        std::filesystem::create_directories(o.instanceFolder);
        o.skinFolder = VAROK_RES_DIR;
        o.main = Options();
        return o;
    }
    // Exports a factory profile whose sixth button holds a one-action macro, so that an import has
    // to bring over a macro as well as a profile; the first test expects both in the hub.
    std::string WriteProfile(std::u16string_view name) {
        model::ProfileSettings p;
        p.ResetToFactory();
        p.SetName(name);
        p.buttons[5].function = model::kFunctionMacro;
        model::SetFixedText(p.buttons[5].macroName, u"Reload");
        p.buttons[5].macroActionCount = 1;
        const std::string path = folder_ / "fps.pro";
        EXPECT_TRUE(model::ProfileStore::ExportProfileToFile(p, path));
        return path;
    }
    // Starts varokctl on the program's Data folder and its runtime folder (or `runtime`);
    // when it ends, the UI queue is woken.
    void StartVarokctl(const std::vector<std::string>& args, const std::string& runtime = "run/") {
        // Assigning to a std::thread that is still joinable terminates the process, so the
        // previous watcher is joined first. The flag is cleared only after that join, or the old
        // watcher could set it again for the new child.
        if (watcher_.joinable()) watcher_.join();
        childEnded_ = false;
        std::filesystem::create_directories(folder_ / runtime);
        std::vector<std::string> env = {"VAROK_DATA_DIR=" + (folder_ / "Data/"),
                                        "XDG_RUNTIME_DIR=" + (folder_ / runtime)};
        // The inherited environment is copied without its own values for the two folders. With a
        // duplicate name, which entry the child sees would depend on its lookup; rfind at position
        // 0 is a prefix test.
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("VAROK_DATA_DIR=", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0)
                env.push_back(entry);
        }
        std::vector<std::string> argv = {VAROKCTL_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        // The pointer arrays are built only once argv and env are complete: a later push_back
        // could reallocate the strings and leave the pointers dangling. Both arrays end with a
        // null pointer, as posix_spawn requires.
        std::vector<char*> cargv, cenv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // Output goes to files that are truncated on each start, so a round reads just what its
        // own child wrote and can compare whole texts. A new start therefore discards the previous
        // child's output.
        posix_spawn_file_actions_addopen(&files, 1, (folder_ / "out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, (folder_ / "err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = -1;
        // posix_spawn returns the error number itself rather than setting errno, hence the
        // comparison with 0.
        ASSERT_EQ(posix_spawn(&child, VAROKCTL_PATH, &files, nullptr, cargv.data(), cenv.data()),
                  0);
        posix_spawn_file_actions_destroy(&files);
        os::MessageQueue& queue = loop_->Queue();
        // Waiting on a separate thread leaves the UI thread free to answer the child's request; a
        // waitpid there would leave the child waiting for a program that cannot reply.
        watcher_ = std::thread([this, child, &queue] {
            ::waitpid(child, &childStatus_, 0);
            // The order matters twice. The status is written before the atomic flag, so whoever
            // sees the flag set can read the plain int. The message follows the flag, or the UI
            // thread could consume the wake-up, find the flag still clear and wait again with
            // nothing left to wake it.
            childEnded_ = true;
            queue.Post(os::Message{0, kMsgChildEnded, 0, 0});
        });
    }
    // The idle handler's part while varokctl runs: wait for what its request posts and hand
    // it to the window. True while it runs.
    bool ServeWhileVarokctlRuns() {
        // Checked before the wait, since a child that has already ended will post nothing more.
        // The wake-up message may then still be queued; a later call takes it out, returns true
        // and simply checks the flag again.
        if (childEnded_) return false;
        os::Message m;
        if (loop_->Queue().Get(m)) os::DispatchMessage(m);
        return true;
    }
    void TearDown() override {
        // The watcher posts to the loop's queue and writes members of this fixture, so it has to
        // finish before the base class tears down. Destroying a joinable thread would also
        // terminate the test program.
        if (watcher_.joinable()) watcher_.join();
        AppFixture::TearDown();
    }
    // The header of the profile store on disk, and its list when asked for.
    model::StoreHeader OnDisk(model::ProfileList* list = nullptr) {
        // Reads through a fresh ProfileStore, so the result is what was written to the files and
        // not what the hub holds in memory.
        model::ProfileList read;
        model::StoreHeader header;
        EXPECT_TRUE(model::ProfileStore(folder_ / "Data/").ReadStore(read, header));
        if (list != nullptr) *list = std::move(read);
        return header;
    }
    // The first line on standard error when a change was stored but no mouse was there to take it.
    // The tests append the command's own second line and expect exit status 1.
    static constexpr char kNoRoute[] =
        "varokctl: no route reaches the mouse: no cable, receiver or Bluetooth link (or its "
        "device cannot be opened: see varokctl status)\n";

    std::thread watcher_;
    std::atomic<bool> childEnded_{false};
    // The raw value from waitpid, to be decoded with WIFEXITED and WEXITSTATUS; it is not an exit
    // code by itself.
    int childStatus_ = -1;
};

TEST_F(StoreOwnerTest, AnImportByVarokctlGoesThroughTheProgramAndNoLaterSaveUndoesIt) {
    const std::string file = WriteProfile(u"FPS");
    app::CProgram::Options options = ProgramOptions();
    app::CMainWnd* wnd = nullptr;
    options.started = [&](app::CMainWnd& w) {
        wnd = &w;
        // The program owns its Data folder while it runs.
        EXPECT_EQ(os::DataFolderLock(folder_ / "Data/").TryLock(),
                  os::DataFolderLock::Result::kHeld);
        StartVarokctl({"import", file});
    };
    int round = 0;
    loop_->SetIdleHandler([&](int) {
        // Returning true keeps the idle handler being called, so rounds count only the calls made
        // with no child running. Round 1 is thus the first look after the import has ended.
        if (ServeWhileVarokctlRuns()) return true;
        ++round;
        if (round == 1) {
            EXPECT_TRUE(WIFEXITED(childStatus_) && WEXITSTATUS(childStatus_) == 0)
                << testing_support::ReadText(folder_ / "err");
            EXPECT_EQ(testing_support::ReadText(folder_ / "out"), "1\tFPS\t1 macros\n");
            // The program has it: its list, its selection, its macros.
            device::DeviceHub& hub = wnd->Hub();
            // The program began with one profile; the imported one is appended at index 1 and
            // becomes the current one.
            EXPECT_EQ(hub.Profiles().size(), 2u);
            EXPECT_EQ(hub.CurrentIndex(), 1u);
            EXPECT_EQ(hub.Macros().Size(), 1u);
            // And the window shows it in the list, selected.
            auto* list = wnd->GetPaintManager()->FindControl<ui::CListUI>("rv_5_list_profile");
            EXPECT_EQ(list->GetCount(), 2);
            EXPECT_EQ(list->GetCurSel(), 1);
            if (list->GetCount() == 2) {
                EXPECT_EQ(list->GetItemAt(1)->GetText(), "FPS");
            }
            // A later save of the program keeps it.
            EXPECT_TRUE(hub.SaveProfiles());
            model::ProfileList onDisk;
            model::StoreHeader header;
            EXPECT_TRUE(model::ProfileStore(folder_ / "Data/").ReadStore(onDisk, header));
            EXPECT_EQ(onDisk.size(), 2u);
            // EXPECT_EQ does not stop the handler on failure, so the size is tested again before
            // indexing.
            if (onDisk.size() == 2u) {
                EXPECT_EQ(onDisk[1]->Name(), u"FPS");
            }
            return wnd->TrayIcon().OnMouseEvent(ui::kMsgRButtonUp);
        }
        if (round == 2 && wnd->TrayMenu() != nullptr) return wnd->TrayMenu()->ClickItem("exit");
        return false;
    });
    EXPECT_EQ(app::CProgram(options).Run({}), 0);
    // Guards against a run that ends early: the checks sit inside the handler and would otherwise
    // be skipped without a failure.
    EXPECT_GE(round, 2);
}

// A varokctl of another session (another runtime folder) finds the program through what it
// wrote into the Data folder's lock, rather than waiting for a folder that stays in use.
TEST_F(StoreOwnerTest, AVarokctlOfAnotherRuntimeFolderFindsTheProgramThroughTheDataFolder) {
    const std::string file = WriteProfile(u"FPS");
    app::CProgram::Options options = ProgramOptions();
    app::CMainWnd* wnd = nullptr;
    options.started = [&](app::CMainWnd& w) {
        wnd = &w;
        StartVarokctl({"import", file}, "other-run/");
    };
    int round = 0;
    loop_->SetIdleHandler([&](int) {
        if (ServeWhileVarokctlRuns()) return true;
        ++round;
        if (round == 1) {
            EXPECT_TRUE(WIFEXITED(childStatus_) && WEXITSTATUS(childStatus_) == 0)
                << testing_support::ReadText(folder_ / "err");
            // Looks at the hub, not the disk: two profiles here mean that the import reached the
            // running program although the two runtime folders differ.
            EXPECT_EQ(wnd->Hub().Profiles().size(), 2u);
            return wnd->TrayIcon().OnMouseEvent(ui::kMsgRButtonUp);
        }
        if (round == 2 && wnd->TrayMenu() != nullptr) return wnd->TrayMenu()->ClickItem("exit");
        return false;
    });
    EXPECT_EQ(app::CProgram(options).Run({}), 0);
    EXPECT_GE(round, 2);
}

TEST_F(StoreOwnerTest, ASelectionTheStatusAndASettingByVarokctlAreTheProgramsOwn) {
    {
        model::ProfileList two;
        for (std::u16string_view name : {u"A", u"B"}) {
            two.push_back(std::make_unique<model::ProfileSettings>());
            two.back()->ResetToFactory();
            two.back()->SetName(name);
        }
        // Stored before the program starts, so that it loads A at index 0 and B at index 1. The
        // default header leaves A current, which round 1 relies on.
        ASSERT_TRUE(model::ProfileStore(folder_ / "Data/").SaveStore(two, {}));
    }
    app::CProgram::Options options = ProgramOptions();
    app::CMainWnd* wnd = nullptr;
    options.started = [&](app::CMainWnd& w) {
        wnd = &w;
        StartVarokctl({"select", "5"});
    };
    int round = 0;
    // Each round checks the command started in the round before, then starts the next and returns
    // true. The exit statuses expected are 0 for success, 1 for a change saved but not on the
    // mouse, and 2 for a refusal that changes nothing.
    loop_->SetIdleHandler([&](int) {
        if (ServeWhileVarokctlRuns()) return true;
        ++round;
        auto* list = wnd->GetPaintManager()->FindControl<ui::CListUI>("rv_5_list_profile");
        if (round == 1) {
            // The program's list has no profile 5: nothing changes.
            EXPECT_TRUE(WIFEXITED(childStatus_) && WEXITSTATUS(childStatus_) == 2);
            EXPECT_EQ(testing_support::ReadText(folder_ / "err"),
                      "varokctl: the running program has no profile 5\n");
            EXPECT_EQ(wnd->Hub().CurrentIndex(), 0u);
            StartVarokctl({"select", "1"});
            return true;
        }
        if (round == 2) {
            // No mouse: saved before the answer, which ends as it does without the program.
            EXPECT_TRUE(WIFEXITED(childStatus_) && WEXITSTATUS(childStatus_) == 1);
            EXPECT_EQ(testing_support::ReadText(folder_ / "err"),
                      std::string(kNoRoute) +
                          "varokctl: profile 1 is current in the store but not on the mouse\n");
            EXPECT_EQ(testing_support::ReadText(folder_ / "out"), "");
            // Read from disk without asking the program to save: the selection must already be
            // there when varokctl has its answer.
            EXPECT_EQ(OnDisk().SelectedIndex(2), 1u);
            EXPECT_EQ(wnd->Hub().CurrentIndex(), 1u);
            EXPECT_EQ(list->GetCurSel(), 1);
            StartVarokctl({"status", "--json"});
            return true;
        }
        if (round == 3) {
            // The program's own view, the selection just made among it.
            EXPECT_TRUE(WIFEXITED(childStatus_) && WEXITSTATUS(childStatus_) == 0)
                << testing_support::ReadText(folder_ / "err");
            const std::string out = testing_support::ReadText(folder_ / "out");
            EXPECT_TRUE(out.starts_with("{\"program\": true, ")) << out;
            EXPECT_TRUE(out.ends_with("\"profile\": {\"index\": 1, \"name\": \"B\"}}\n")) << out;
            StartVarokctl({"set", "brightness", "4"});
            return true;
        }
        if (round == 4) {
            EXPECT_TRUE(WIFEXITED(childStatus_) && WEXITSTATUS(childStatus_) == 1);
            EXPECT_EQ(testing_support::ReadText(folder_ / "err"),
                      std::string(kNoRoute) +
                          "varokctl: the change is saved in profile 1 but not on the mouse\n");
            EXPECT_EQ(wnd->Hub().Profiles()[1]->lightBrightness, 4);
            model::ProfileList onDisk;
            OnDisk(&onDisk);
            EXPECT_EQ(onDisk.size(), 2u);
            if (onDisk.size() == 2u) {
                EXPECT_EQ(onDisk[1]->lightBrightness, 4) << "saved before the answer";
            }
            // The factory's stages are 1-6: the program refuses stage 8 and changes nothing.
            StartVarokctl({"set", "stage", "8"});
            return true;
        }
        if (round == 5) {
            EXPECT_TRUE(WIFEXITED(childStatus_) && WEXITSTATUS(childStatus_) == 2);
            EXPECT_EQ(testing_support::ReadText(folder_ / "err"),
                      "varokctl: stage 8 is not enabled in the current profile\n");
            // dpiStage counts from zero, so 1 is the second stage, the value the profile had
            // before the refused command.
            EXPECT_EQ(wnd->Hub().Profiles()[1]->dpiStage, 1);
            StartVarokctl({"set", "key", "2", "ctrl+shift+s"});
            return true;
        }
        if (round == 6) {
            EXPECT_TRUE(WIFEXITED(childStatus_) && WEXITSTATUS(childStatus_) == 1)
                << testing_support::ReadText(folder_ / "err");
            // Buttons are numbered from 1 on the command line and from 0 in the profile, so key 2
            // is buttons[1]. Ctrl and shift end up together in keyModifiers as 0x03, and the
            // letter in the low byte of keyCode; the mask leaves the higher bits out of the
            // comparison.
            const model::ButtonSlot& slot = wnd->Hub().Profiles()[1]->buttons[1];
            EXPECT_EQ(slot.function, model::kFunctionKeyCombo);
            EXPECT_EQ(slot.keyModifiers, 0x03);
            EXPECT_EQ(slot.keyCode & 0xFF, 0x16u);
            // Button 1 holds the profile's only left click: the program refuses to take it.
            StartVarokctl({"set", "button", "1", "off"});
            return true;
        }
        if (round == 7) {
            EXPECT_TRUE(WIFEXITED(childStatus_) && WEXITSTATUS(childStatus_) == 2);
            EXPECT_EQ(testing_support::ReadText(folder_ / "err"),
                      "varokctl: button 1 holds the last left click of the current profile; "
                      "give another button the left click first\n");
            EXPECT_EQ(wnd->Hub().Profiles()[1]->buttons[0].function, model::kFunctionLeftClick);
            return wnd->TrayIcon().OnMouseEvent(ui::kMsgRButtonUp);
        }
        if (round == 8 && wnd->TrayMenu() != nullptr) return wnd->TrayMenu()->ClickItem("exit");
        return false;
    });
    EXPECT_EQ(app::CProgram(options).Run({}), 0);
    EXPECT_GE(round, 8);
}

TEST_F(StoreOwnerTest, AStoreThatCannotBeReadIsToldAndNeverSavedOver) {
    std::filesystem::create_directories(folder_ / "Data/rv_5");
    const std::string store = folder_ / "Data/rv_5/pro.data";
    {
        // Twelve profiles make an overwrite plain to see: the window falls back to a list of one,
        // and saving that would lose the rest.
        model::ProfileList twelve;
        for (int i = 0; i < 12; ++i) {
            twelve.push_back(std::make_unique<model::ProfileSettings>());
            twelve.back()->ResetToFactory();
        }
        ASSERT_TRUE(model::ProfileStore(folder_ / "Data/").SaveStore(twelve, {}));
    }
    const auto before = testing_support::ReadBytes(store);
    std::vector<std::string> shown;
    // Installed before Start because the message box appears while the window is being started;
    // the handler presses its button so that Start can return. Each box is recorded, which lets
    // the test require exactly one.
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
    app::CMainWnd* wnd = nullptr;
    {
        // The file is unreadable only during the start. By the time SaveProfiles is called it can
        // be read again, so the refusal must come from the failed load and not from the state of
        // the file.
        testing_support::UnreadableFile unreadable(store);
        wnd = &Start();
    }
    // The handler refers to the local list of shown texts, so it is removed before that list goes
    // out of scope.
    loop_->SetIdleHandler(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], ui::CResourceManager::GetInstance()->GetText("store_unreadable_text"));
    // The page works on what it has, and nothing of it replaces the store.
    EXPECT_EQ(wnd->Hub().Profiles().size(), 1u);
    EXPECT_FALSE(wnd->Hub().SaveProfiles());
    EXPECT_EQ(testing_support::ReadBytes(store), before);
}

}  // namespace
}  // namespace app_test
