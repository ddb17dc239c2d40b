// SPDX-License-Identifier: MIT
// Typing into the dialogs as a user does: keys from xdotool (XTest) go through a private X
// server to whichever window has the input focus, and from there through the real Qt view. The
// dialogs must have the focus in their field as they open, and take it back after a message box
// of theirs closes. Built twice: on a bare X server, and under the window manager named by
// VAROK_TEST_WINDOW_MANAGER, which the test starts on its server.
//
// The user waits, as a person would, until the dialog shows as the active window, then types;
// every step waits for what the one before it should have brought, and a dialog that never
// gets there is closed after 10 s, failing the test.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "macro/macro_store.h"
#include "macro_ui/select_macro_wnd.h"
#include "macro_ui/shortcut_wnd.h"
#include "model/profile_store.h"
#include "os/keyboard_layout.h"
#include "page/dpi_color_wnd.h"
#include "page/profile_name_wnd.h"
#include "platform/hook_library.h"
#include "tests/x11/private_x_server.h"
#include "ui/msg_wnd.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/offscreen_session.h"
#include "ui/qt/qt_view.h"
#include "ui/resource_manager.h"

namespace {

using testing_support::OnPath;
using testing_support::RunToEnd;
using testing_support::XServer;

#ifdef VAROK_TEST_WINDOW_MANAGER
constexpr const char* kWindowManager = VAROK_TEST_WINDOW_MANAGER;
#else
constexpr const char* kWindowManager = nullptr;
#endif

// Whether a window manager has announced itself on the server's root window.
bool WindowManagerRuns(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return false;
    }
    const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof(name) - 1, name), nullptr);
    bool found = false;
    if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        found = p != nullptr && xcb_get_property_value_length(p) > 0;
        free(p);
    }
    free(atom);
    xcb_disconnect(c);
    return found;
}

// One X server (with its window manager) and one QApplication on it for the whole run: xcb
// cannot be set up twice in a process.
class Desktop : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("setxkbmap")) return;
        if (kWindowManager != nullptr && !OnPath(kWindowManager)) return;
        auto server = std::make_unique<XServer>();
        if (!server->Start("1024x768x24")) return;
        setenv("DISPLAY", server->Name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        if (!RunToEnd({"setxkbmap", "-display", server->Name(), "-rules", "evdev", "-model",
                       "pc105", "-layout", "us"}))
            return;
        if (kWindowManager != nullptr && !StartWindowManager(server->Name())) return;
        server_ = std::move(server);
        app_ = std::make_unique<QApplication>(argc_, argv_);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        app_.reset();
        if (wm_ > 0) {
            kill(wm_, SIGTERM);
            waitpid(wm_, nullptr, 0);
        }
        server_.reset();
    }
    static const XServer* Server() { return server_.get(); }

  private:
    bool StartWindowManager(const std::string& display) {
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        wm_ = testing_support::Spawn({kWindowManager}, &quiet);
        posix_spawn_file_actions_destroy(&quiet);
        // Qt reads what the window manager supports once, when it connects.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (wm_ > 0 && !WindowManagerRuns(display)) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return wm_ > 0;
    }

    static inline std::unique_ptr<XServer> server_;
    std::unique_ptr<QApplication> app_;
    pid_t wm_ = -1;
    int argc_ = 1;
    char name_[6] = "varok";
    char* argv_[2] = {name_, nullptr};
};

const auto* const g_desktop = ::testing::AddGlobalTestEnvironment(new Desktop);

// Stands in for the main window that owns the dialogs.
class OwnerWindow : public ui::CWindowWnd {
  public:
    const char* GetWindowClassName() const override { return "OwnerWnd"; }
};

// One thing the user does once `ready` holds: the keys given to xdotool.
struct Step {
    std::function<bool()> ready;
    std::vector<std::string> keys;
};

class TypingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (Desktop::Server() == nullptr)
            GTEST_SKIP() << "Xvfb, xdotool, setxkbmap"
                         << (kWindowManager != nullptr ? std::string(" or ") + kWindowManager : "")
                         << " is not installed (scripts/setup-deps installs them)";
        ui::CResourceManager::GetInstance()->Reset();
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan/EN.xml"));
        os::KeyboardLayout::SetCurrent(os::KeyboardLayout::FromNames("us"));
        session_ = std::make_unique<ui::qt::OffscreenSession>();
        owner_.Create(0, {}, ui::kWsPopup | ui::kWsVisible, 0, 100, 100, 600, 400);
    }
    void TearDown() override {
        if (session_ == nullptr) return;
        owner_.DestroyWindow();
        session_->Settle();
        session_.reset();
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
        os::KeyboardLayout::SetCurrent(nullptr);
    }

    // Runs `dialog` (which runs a modal loop) while the user takes `steps` in turn. False when
    // a step was still waiting after 10 s; the open dialog is then closed.
    bool WithUser(const std::function<void()>& dialog, std::vector<Step> steps) {
        std::size_t next = 0;
        bool timedOut = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (next < steps.size() && steps[next].ready()) {
                std::vector<std::string> args = steps[next++].keys;
                args.insert(args.begin(), "xdotool");
                EXPECT_TRUE(RunToEnd(args)) << args[1];
            } else if (std::chrono::steady_clock::now() >= until) {
                timedOut = true;
                if (ui::CWindowWnd* open = ui::CWindowWnd::CurrentModal()) open->Close(0);
            }
        });
        user.start(20);
        dialog();
        user.stop();
        EXPECT_FALSE(timedOut) << "step " << next + 1 << " of " << steps.size()
                               << " waited in vain";
        return !timedOut;
    }

    // The open dialog is a T and shows as the active window: a user's keys go to it.
    template <class T>
    std::function<bool()> Active(std::function<bool(T&)> also = nullptr) {
        return [this, also] {
            auto* dialog = dynamic_cast<T*>(ui::CWindowWnd::CurrentModal());
            if (dialog == nullptr) return false;
            QWidget* w = session_->View().WindowWidgetOf(dialog);
            return w != nullptr && w->isVisible() && QApplication::activeWindow() == w &&
                   (also == nullptr || also(*dialog));
        };
    }

    std::unique_ptr<ui::qt::OffscreenSession> session_;
    OwnerWindow owner_;
};

TEST_F(TypingTest, ANameTypedIntoTheProfileNameDialogIsTaken) {
    struct Case {
        const char* name;
        bool emptyFirst;  // Enter on the empty field first, and the warning answered
    };
    for (const Case c : {Case{"at once", false}, Case{"after a refused empty name", true}}) {
        SCOPED_TRACE(c.name);
        const auto nameDialog = Active<page::CRV_5_ProfileName>();
        std::vector<Step> steps;
        if (c.emptyFirst) {
            steps.push_back({nameDialog, {"key", "Return"}});
            steps.push_back({Active<ui::CMsgWnd>(), {"key", "Return"}});
        }
        steps.push_back({nameDialog, {"type", "--delay", "20", "Bravo"}});
        steps.push_back({nameDialog, {"key", "Return"}});
        model::ProfileList profiles;
        bool ok = false;
        std::u16string name;
        EXPECT_TRUE(WithUser(
            [&] { ok = page::AskProfileName(owner_, "profile_name_1_text", profiles, name); },
            steps));
        EXPECT_TRUE(ok);
        EXPECT_EQ(name, u"Bravo");
        EXPECT_EQ(ui::CWindowWnd::CurrentModal(), nullptr);
    }
}

// The colour dialog and the macro picker open with the focus in their number field: digits
// typed through the server replace what it showed, and Enter is OK.
TEST_F(TypingTest, NumbersTypedIntoTheColourDialogAndThePickerAreTaken) {
    const std::vector<std::string> retype = {"key", "End", "BackSpace", "BackSpace", "BackSpace"};
    {
        SCOPED_TRACE("colour dialog");
        const auto dialog = Active<page::CDpiColorWnd>();
        model::Colour chosen = 0;
        bool ok = false;
        EXPECT_TRUE(WithUser(
            [&] { ok = page::CDpiColorWnd::PickColour(owner_, 200, 200, 0x000000FF, chosen); },
            {{dialog, retype},
             {dialog, {"type", "--delay", "20", "12"}},
             {dialog, {"key", "Return"}}}));
        EXPECT_TRUE(ok);
        EXPECT_EQ(chosen, 0x0000000Cu);  // red 12
    }
    {
        SCOPED_TRACE("macro picker");
        macro::MacroStore store("/nonexistent/varok-test/");
        macro::MacroRecord record;
        record.SetName(u"Macro 1");
        store.Append(record);
        macro::MacroChoice choice;
        choice.index = 0;
        choice.loopCount = 5;
        const auto dialog = Active<macro::CRV_5_SelectMacro>();
        bool ok = false;
        EXPECT_TRUE(WithUser([&] { ok = macro::PickMacro(owner_, store, choice); },
                             {{dialog, retype},
                              {dialog, {"type", "--delay", "20", "42"}},
                              {dialog, {"key", "Return"}}}));
        EXPECT_TRUE(ok);
        EXPECT_EQ(choice.loopCount, 42);
    }
}

// Only the keyboard: Enter starts listening in the key field, Ctrl+Shift+S is the combination,
// Tab leaves the field and the next Tab reaches OK, which Enter presses. Once with the keys
// reaching the editor's window, once with the hook library capturing them.
TEST_F(TypingTest, AKeyboardUserSetsAShortcutAndLeavesTheKeyField) {
    platform::HookLibrary library;
    ASSERT_TRUE(library.LoadFrom(VAROK_APP_DIR "/"));
    const platform::HookEntryPoints* const sources[] = {nullptr, library.Table()};
    for (const platform::HookEntryPoints* hooks : sources) {
        SCOPED_TRACE(hooks == nullptr ? "keys of the window" : "hook library");
        auto focusOn = [](const char* name) {
            return [name](macro::CShortcutWnd& editor) {
                const ui::CControlUI* focus = editor.GetPaintManager()->GetFocus();
                return focus != nullptr && focus->GetName() == name;
            };
        };
        using Editor = macro::CShortcutWnd;
        const std::vector<Step> steps = {
            {Active<Editor>([&](Editor& e) { return focusOn("edit_key")(e) && !e.IsListening(); }),
             {"key", "Return"}},
            {Active<Editor>([](Editor& e) { return e.IsListening(); }), {"key", "ctrl+shift+s"}},
            {Active<Editor>([](Editor& e) { return !e.IsListening() && e.GetKey() == 0x16; }),
             {"key", "Tab"}},
            {Active<Editor>(focusOn("btn_cancel")), {"key", "Tab"}},
            {Active<Editor>(focusOn("btn_ok")), {"key", "Return"}},
        };
        macro::ShortcutChoice choice{0x04, 0x04};
        bool ok = false;
        EXPECT_TRUE(WithUser([&] { ok = macro::EditShortcut(owner_, hooks, choice); }, steps));
        EXPECT_TRUE(ok);
        EXPECT_EQ(choice.modifiers, 0x03);
        EXPECT_EQ(choice.key, 0x16);
    }
    library.Unload();
}

}  // namespace
