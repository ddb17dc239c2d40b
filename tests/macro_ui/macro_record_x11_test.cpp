// SPDX-License-Identifier: MIT
// Recording in the macro editor against the real hook library under a private X server: keys
// typed and buttons clicked with xdotool become the macro's steps, with the layout's usages and
// the gaps between the events as their delays, and the click that stops the recording is not
// among them. The editor runs headless on a manual loop; the library captures on its own thread
// and posts to the editor's window, so the test runs the editor's loop while xdotool types and
// waits (briefly, in real time) for what it typed to arrive. The editor measures the gaps on
// the steady clock.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "macro_ui/rv_5_macro_wnd.h"
#include "platform/hook_library.h"
#include "tests/macro_ui/dialog_fixture.h"
#include "tests/x11/private_x_server.h"
#include "ui/check_box_ui.h"
#include "ui/list_ui.h"

namespace {

using testing_support::OnPath;
using testing_support::RunToEnd;
using testing_support::Spawn;
using testing_support::XServer;

class RecordX11Test : public macro_test::DialogTest {
  protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool"))
            GTEST_SKIP()
                << "Xvfb or xdotool is not installed (scripts/setup-deps --tests installs them)";
        DialogTest::SetUp();
        ASSERT_TRUE(server_.Start()) << "Xvfb did not start";
        setenv("DISPLAY", server_.Name().c_str(), 1);
        ASSERT_TRUE(RunToEnd({"setxkbmap", "-display", server_.Name(), "-rules", "evdev", "-model",
                              "pc105", "-layout", "us"}));
        ASSERT_TRUE(library_.LoadFrom(VAROK_APP_DIR "/"));
        char pattern[] = "/tmp/varok-record-x11-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        store_ = std::make_unique<macro::MacroStore>(folder_ + "/");
    }
    void TearDown() override {
        if (editor_ != nullptr && editor_->IsWindow()) editor_->DestroyWindow();
        editor_.reset();
        library_.Unload();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
        unsetenv("DISPLAY");
        DialogTest::TearDown();
    }

    // Runs the editor's loop until `done` or `ms` have passed.
    bool PumpUntil(const std::function<bool()>& done, int ms = 3000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            loop_.RunUntilIdle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Runs xdotool with `args` while the editor's loop runs, as the program's UI thread takes
    // each event as it comes; true when it exited with 0.
    bool Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        const pid_t pid = Spawn(args, nullptr);
        if (pid <= 0) return false;
        int status = 0;
        for (;;) {
            loop_.RunUntilIdle();
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (done < 0) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    XServer server_;
    platform::HookLibrary library_;
    std::string folder_;
    std::unique_ptr<macro::MacroStore> store_;
    std::unique_ptr<macro::CRV_5_Macro> editor_;
};

TEST_F(RecordX11Test, TypedKeysAndAClickAwayFromTheButtonAreRecordedAndTheStoppingClickIsNot) {
    store_->AddMacro(u"Macro ");
    editor_ = std::make_unique<macro::CRV_5_Macro>();
    editor_->SetMacroStore(store_.get());
    editor_->SetHooks(library_.Table());
    ASSERT_NE(editor_->Create(owner_, {}, ui::kWsPopup, 0, 0, 0, 800, 800), 0u);
    ui::CPaintManagerUI& pm = *editor_->GetPaintManager();
    pm.FindControl<ui::CListUI>("rv_5_macro_list")->SelectItem(0, false, true);
    macro_test::Click(pm, "rv_5_record_delay_btn");
    auto* record = pm.FindControl<ui::CCheckBoxUI>("rv_5_macro_record_btn");
    ASSERT_NE(record, nullptr);

    // The click on the record button starts the recording; the cursor rests on it.
    record->DoMouseEnter();
    macro_test::Click(pm, "rv_5_macro_record_btn");
    ASSERT_TRUE(editor_->IsRecording());
    EXPECT_FALSE(editor_->IsCaptureLimited());
    // "Hi", with gaps the delays have to follow.
    ASSERT_TRUE(Xdotool({"keydown", "shift", "sleep", "0.2", "keydown", "h",     "sleep", "0.1",
                         "keyup",   "h",     "sleep", "0.1", "keyup",   "shift", "sleep", "0.3",
                         "keydown", "i",     "sleep", "0.1", "keyup",   "i"}));
    ASSERT_TRUE(PumpUntil([&] { return editor_->Steps().size() >= 6; }));
    // The cursor leaves the button and clicks elsewhere.
    record->DoMouseLeave();
    ASSERT_TRUE(Xdotool({"click", "1"}));
    ASSERT_TRUE(PumpUntil([&] { return editor_->Steps().size() >= 8; }));
    // Back on the button, the click that stops the recording. What the server reports comes
    // within microseconds; a reported click would be here well before the stop.
    record->DoMouseEnter();
    ASSERT_TRUE(Xdotool({"click", "1"}));
    PumpUntil([&] { return editor_->Steps().size() > 8; }, 300);
    macro_test::Click(pm, "rv_5_macro_record_btn");
    loop_.RunUntilIdle();
    ASSERT_FALSE(editor_->IsRecording());

    struct Want {
        std::uint8_t code;
        std::uint8_t kind;
        int minDelay;  // the gap the test left after the event, less some slack
        int maxDelay;
    };
    const Want want[] = {
        {0xE1, macro::kKindPress, 180, 2000},  {0x0B, macro::kKindPress, 80, 2000},
        {0x0B, macro::kKindRelease, 80, 2000}, {0xE1, macro::kKindRelease, 280, 2000},
        {0x0C, macro::kKindPress, 80, 2000},   {0x0C, macro::kKindRelease, 1, 25000},
        {0xF1, macro::kKindPress, 1, 25000},   {0xF1, macro::kKindRelease, 1, 1},
    };
    const std::span<const macro::MacroAction> steps = editor_->Steps();
    ASSERT_EQ(steps.size(), std::size(want));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        EXPECT_EQ(steps[i].code, want[i].code);
        EXPECT_EQ(steps[i].kind, want[i].kind);
        EXPECT_GE(steps[i].delay, want[i].minDelay);
        EXPECT_LE(steps[i].delay, want[i].maxDelay);
    }
    // What the editor shows is what the store saved.
    macro::MacroStore saved(folder_ + "/");
    ASSERT_TRUE(saved.ReadMacros());
    ASSERT_EQ(saved.Size(), 1u);
    EXPECT_TRUE(std::equal(steps.begin(), steps.end(), saved.At(0).actions.begin()));
}

}  // namespace
