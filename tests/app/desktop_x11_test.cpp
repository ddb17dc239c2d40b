// SPDX-License-Identifier: MIT
// The program's windows on a desktop: the real Qt view on the xcb platform of a private X
// server, with a tray manager that comes and goes as a panel's does. The main window's close
// button hides it while there is a tray (whose manager is asked to dock the icon) and quits
// the program where there is none, and follows the tray while the program runs. In the
// dialogs, Escape and Enter typed into the window (or its focused field) are Cancel and OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest/QTest>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/main_wnd.h"
#include "app/program.h"
#include "emu/emulated_mouse.h"
#include "macro/key_code_table.h"
#include "macro/macro_record.h"
#include "macro/macro_store.h"
#include "macro_ui/select_macro_wnd.h"
#include "model/profile_store.h"
#include "os/keyboard_layout.h"
#include "os/product.h"
#include "page/dpi_color_wnd.h"
#include "page/profile_name_wnd.h"
#include "tests/app/window_options.h"
#include "tests/os/temp_folder.h"
#include "tests/x11/fake_tray.h"
#include "tests/x11/private_x_server.h"
#include "ui/edit_ui.h"
#include "ui/msg_wnd.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/control_widget.h"
#include "ui/qt/desktop_identity.h"
#include "ui/qt/offscreen_session.h"
#include "ui/qt/qt_event_loop.h"
#include "ui/qt/qt_view.h"
#include "ui/resource_manager.h"

namespace {

using testing_support::FakeTray;
using testing_support::XServer;

// One X server and one QApplication on it for the whole run: xcb cannot be set up twice in a
// process.
class Desktop : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!testing_support::OnPath("Xvfb")) return;
        server_ = std::make_unique<XServer>();
        if (!server_->Start()) {
            server_.reset();
            return;
        }
        setenv("DISPLAY", server_->Name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        // As the program's entry makes it.
        app_ = std::make_unique<QApplication>(identity_.Argc(), identity_.Argv());
        ui::qt::DesktopIdentity::Apply();
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        app_.reset();
        server_.reset();
    }
    static const XServer* Server() { return server_.get(); }

  private:
    static inline std::unique_ptr<XServer> server_;
    char name_[6] = "varok";
    char* argv_[2] = {name_, nullptr};
    ui::qt::DesktopIdentity identity_{1, argv_};
    std::unique_ptr<QApplication> app_;
};

const auto* const g_desktop = ::testing::AddGlobalTestEnvironment(new Desktop);

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (Desktop::Server() == nullptr) GTEST_SKIP() << "no Xvfb";
        emu::EmulatedMouse::Instance().Reset();
        ui::CResourceManager::GetInstance()->Reset();
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        ui::CResourceManager::GetInstance()->LoadLanguage("lan/EN.xml");
        session_ = std::make_unique<ui::qt::OffscreenSession>();
    }
    void TearDown() override {
        if (session_ == nullptr) return;
        if (window_ != nullptr && window_->IsWindow()) window_->DestroyWindow();
        session_->Settle();
        window_.reset();
        session_.reset();
        ui::CPaintManagerUI::Term();
        ui::CResourceManager::GetInstance()->Reset();
        emu::EmulatedMouse::Instance().Reset();
    }

    // The main window as the program makes it; whether there is a tray is the view's answer.
    app::CMainWnd& Show() {
        Create();
        session_->Settle();
        return *window_;
    }
    // The window made, before Qt has run: its first frame, and the icon that follows it, are
    // still to come.
    app::CMainWnd& Create() {
        app::CMainWnd::Options o = app_test::WindowOptions(folder_);
        o.followKeyboardLayout = followKeyboardLayout_;
        window_ = std::make_unique<app::CMainWnd>(std::move(o));
        window_->Create(0, {}, app::kMainWindowStyle, 0, 0, 0, app::kMainWindowWidth,
                        app::kMainWindowHeight);
        return *window_;
    }

    // Lets Qt and the program run until `done` holds; false after 10 s.
    bool RunUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            session_->Settle();
        }
        return true;
    }

    ui::CControlUI* Find(const char* name) { return window_->GetPaintManager()->FindControl(name); }
    std::string CloseTip() { return Find("exit_btn")->GetToolTip(); }
    static std::string Text(const char* key) {
        return ui::CResourceManager::GetInstance()->GetText(key);
    }
    // The user's click on the close button, through its widget.
    void ClickClose() {
        ui::qt::ControlWidget* button = session_->View().WidgetOf(Find("exit_btn"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        session_->Settle();
    }
    // The code the program's loop ends with once it was told to end; -1 when it was not
    // within 10 s.
    int QuitCode() {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] { session_->Loop().Quit(-1); });
        watchdog.start(10000);
        return session_->Loop().Run();
    }

    static bool SetLayout(const std::string& layout) {
        return testing_support::RunToEnd({"setxkbmap", "-display", Desktop::Server()->Name(),
                                          "-rules", "evdev", "-model", "pc105", "-layout", layout});
    }

    testing_support::TempFolder folder_;
    bool followKeyboardLayout_ = false;
    std::unique_ptr<ui::qt::OffscreenSession> session_;
    std::unique_ptr<app::CMainWnd> window_;
};

// Docks and task switchers match the window to the desktop entry by its class.
TEST_F(DesktopTest, TheMainWindowBelongsToTheDesktopEntry) {
    if (!testing_support::OnPath("xprop")) GTEST_SKIP() << "no xprop";
    app::CMainWnd& wnd = Show();
    const QWidget* widget = session_->View().WindowWidgetOf(&wnd);
    ASSERT_NE(widget, nullptr);
    const std::string command =
        "xprop -id " + std::to_string(static_cast<unsigned long>(widget->winId())) + " WM_CLASS";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
        ::pclose(pipe);
    }
    EXPECT_EQ(out, "WM_CLASS(STRING) = \"org.varok.Varok\", \"varok\"\n");
}

// A later start launched with a startup id: the raised window carries it, and the launcher
// hears the end of that startup notification, its "remove" message in pieces of 20 bytes.
TEST_F(DesktopTest, ALaterStartEndsItsStartupNotification) {
    xcb_connection_t* c = xcb_connect(Desktop::Server()->Name().c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    };
    const xcb_atom_t begin = atom("_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom("_NET_STARTUP_INFO");
    xcb_flush(c);

    app::CMainWnd& wnd = Show();
    wnd.ShowWindow(false);
    const std::string id = "launcher-42-varok_TIME1234 \"x\"";
    wnd.ShowForLaterStart({"", id});
    std::string message;
    ASSERT_TRUE(RunUntil([&] {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == begin) message.clear();
                if (m->type == begin || m->type == more)
                    message.append(reinterpret_cast<const char*>(m->data.data8), 20);
            }
            std::free(e);
        }
        return message.find('\0') != std::string::npos;
    }));
    EXPECT_EQ(message.substr(0, message.find('\0')),
              "remove: ID=\"launcher-42-varok_TIME1234 \\\"x\\\"\"");
    EXPECT_TRUE(wnd.IsVisible());

    const QWidget* widget = session_->View().WindowWidgetOf(&wnd);
    const auto window = static_cast<xcb_window_t>(widget->winId());
    xcb_get_property_reply_t* p = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom("_NET_STARTUP_ID"), XCB_ATOM_ANY, 0, 256), nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(xcb_get_property_value(p)),
                          static_cast<std::size_t>(xcb_get_property_value_length(p))),
              id);
    std::free(p);
    xcb_disconnect(c);
}

TEST_F(DesktopTest, WithoutATrayTheCloseButtonQuitsTheProgram) {
    app::CMainWnd& wnd = Show();
    ASSERT_TRUE(RunUntil([&] { return CloseTip() == Text("quit_text"); }));
    ClickClose();
    EXPECT_FALSE(wnd.IsWindow());
    EXPECT_EQ(QuitCode(), 0);
}

TEST_F(DesktopTest, ATrayAtTheStartShowsTheIconAndTheCloseButtonHides) {
    FakeTray tray;
    ASSERT_TRUE(tray.Start(Desktop::Server()->Name()));
    app::CMainWnd& wnd = Show();
    ASSERT_TRUE(RunUntil([&] { return !tray.DockRequests().empty(); }));
    EXPECT_EQ(CloseTip(), Text("hide_text"));
    ClickClose();
    EXPECT_TRUE(wnd.IsWindow());
    EXPECT_FALSE(wnd.IsVisible());
    EXPECT_FALSE(session_->View().WindowWidgetOf(&wnd)->isVisible());
}

// A tray that comes while the window starts, after it chose its close action and before its
// icon is made, is used as well.
TEST_F(DesktopTest, ATrayThatComesBeforeTheIconIsMadeIsUsed) {
    Create();
    ASSERT_EQ(CloseTip(), Text("quit_text"));
    FakeTray tray;
    ASSERT_TRUE(tray.Start(Desktop::Server()->Name()));
    ASSERT_TRUE(RunUntil([&] { return !tray.DockRequests().empty(); }));
    EXPECT_TRUE(RunUntil([&] { return CloseTip() == Text("hide_text"); }));
}

// A panel that starts after the program, quits while the window is in its tray, and starts
// again.
TEST_F(DesktopTest, TheCloseButtonFollowsATrayThatComesAndGoes) {
    app::CMainWnd& wnd = Show();
    // (Qt may still believe in the tray of an earlier test until its end has been read.)
    ASSERT_TRUE(RunUntil([&] { return CloseTip() == Text("quit_text"); }));

    auto tray = std::make_unique<FakeTray>();
    ASSERT_TRUE(tray->Start(Desktop::Server()->Name()));
    ASSERT_TRUE(RunUntil([&] { return !tray->DockRequests().empty(); }))
        << "the icon never asked the new tray to dock it";
    ASSERT_TRUE(RunUntil([&] { return CloseTip() == Text("hide_text"); }));
    ClickClose();
    ASSERT_TRUE(wnd.IsWindow());
    EXPECT_FALSE(wnd.IsVisible());

    // Gone with the window in it: the window comes back, minimised, and the button quits.
    tray.reset();
    ASSERT_TRUE(RunUntil([&] { return CloseTip() == Text("quit_text"); }));
    EXPECT_TRUE(wnd.IsVisible());
    EXPECT_TRUE(wnd.IsMinimized());

    FakeTray again;
    ASSERT_TRUE(again.Start(Desktop::Server()->Name()));
    ASSERT_TRUE(RunUntil([&] { return !again.DockRequests().empty(); }));
    ASSERT_TRUE(RunUntil([&] { return CloseTip() == Text("hide_text"); }));

    again.Stop();
    ASSERT_TRUE(RunUntil([&] { return CloseTip() == Text("quit_text"); }));
    wnd.Restore();
    ClickClose();
    EXPECT_FALSE(wnd.IsWindow());
    EXPECT_EQ(QuitCode(), 0);
}

// Stands in for the main window that owns the dialogs.
class OwnerWindow : public ui::CWindowWnd {
  public:
    const char* GetWindowClassName() const override { return "OwnerWnd"; }
};

// Escape and Enter as Qt delivers them: to the dialog's window, or to its focused field.
// The user switches layouts while the program runs: the key that types A is stored by its
// place (the US Q key on "fr"), and shown as A, as on a program started on that layout.
TEST_F(DesktopTest, KeysAreStoredByTheirPlaceOnTheLayoutSwitchedTo) {
    if (!testing_support::OnPath("setxkbmap")) GTEST_SKIP() << "setxkbmap is not installed";
    ASSERT_TRUE(SetLayout("us"));
    followKeyboardLayout_ = true;
    Show();
    // A letter's text is the layout's, not a language text.
    const macro::TextLookup lookup = [](std::string_view) { return std::u16string(); };
    EXPECT_EQ(macro::VirtualKeyToUsage('A').usage, 0x04);
    ASSERT_TRUE(SetLayout("fr"));
    EXPECT_TRUE(RunUntil([] { return macro::VirtualKeyToUsage('A').usage == 0x14; }));
    EXPECT_EQ(macro::UsageText(0x14, lookup), u"A");
    window_->DestroyWindow();
    EXPECT_TRUE(SetLayout("us"));
    os::KeyboardLayout::SetCurrent(nullptr);
}

TEST_F(DesktopTest, EscapeCancelsAndEnterConfirmsEveryKindOfDialog) {
    OwnerWindow owner;
    owner.Create(0, {}, ui::kWsPopup | ui::kWsVisible, 0, 0, 0, 300, 200);
    model::ProfileList profiles;
    macro::MacroStore store("/nonexistent/varok-test/");
    macro::MacroRecord record;
    record.SetName(u"Macro 1");
    store.Append(record);

    struct Case {
        const char* dialog;
        Qt::Key key;
        bool typeIntoField;  // the key goes to the focused field rather than the window
        bool confirmed;
        const char* tabbedTo = nullptr;  // the button the keyboard moved to first
    };
    const Case cases[] = {
        {"message box", Qt::Key_Escape, false, false},
        {"message box", Qt::Key_Return, false, true},
        // Enter on the focused Cancel is Cancel, not the dialog's OK.
        {"message box", Qt::Key_Return, false, false, "btn_cancel"},
        {"message box", Qt::Key_Space, false, false, "btn_cancel"},
        {"profile name", Qt::Key_Escape, true, false},
        {"profile name", Qt::Key_Return, true, true},
        {"DPI colour", Qt::Key_Escape, true, false},
        {"DPI colour", Qt::Key_Enter, true, true},  // the keypad's Enter
        {"macro picker", Qt::Key_Escape, false, false},
        {"macro picker", Qt::Key_Return, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + (c.key == Qt::Key_Escape ? " Escape" : " Enter") +
                     (c.tabbedTo != nullptr ? std::string(" on ") + c.tabbedTo : ""));
        bool pressed = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            ui::CWindowWnd* dialog = ui::CWindowWnd::CurrentModal();
            if (dialog == nullptr || pressed) return;
            pressed = true;
            ui::CPaintManagerUI* pm = dialog->GetPaintManager();
            QWidget* target = session_->View().WindowWidgetOf(dialog);
            if (c.typeIntoField) {
                ui::CControlUI* field = pm->FindControl("edit_name");
                if (field == nullptr) field = pm->FindControl("r_edit");
                ASSERT_NE(field, nullptr);
                QLineEdit* edit = session_->View().WidgetOf(field)->LineEdit();
                ASSERT_NE(edit, nullptr);
                edit->setFocus();
                if (field->GetName() == "edit_name") QTest::keyClicks(edit, "Bravo");
                target = edit;
            }
            if (c.tabbedTo != nullptr) {
                ui::CControlUI* button = pm->FindControl(c.tabbedTo);
                ASSERT_NE(button, nullptr);
                target = session_->View().WidgetOf(button);
                target->setFocus(Qt::TabFocusReason);
            }
            QTest::keyClick(target, c.key);
        });
        user.start(20);

        bool confirmed = false;
        const std::string dialog = c.dialog;
        if (dialog == "message box") {
            confirmed = ui::CMsgWnd::Ask(owner, "warning_title_text", "one_click_text") == 1;
        } else if (dialog == "profile name") {
            std::u16string name;
            confirmed = page::AskProfileName(owner, "profile_name_1_text", profiles, name);
            if (confirmed) {
                EXPECT_EQ(name, u"Bravo");
            }
        } else if (dialog == "DPI colour") {
            model::Colour chosen = 0;
            confirmed = page::CDpiColorWnd::PickColour(owner, 10, 10, 0x00FF8000, chosen);
            if (confirmed) {
                EXPECT_EQ(chosen, 0x00FF8000u);
            }
        } else {
            macro::MacroChoice choice;
            choice.index = 0;
            choice.loopCount = 3;
            confirmed = macro::PickMacro(owner, store, choice);
            if (confirmed) {
                EXPECT_EQ(choice.loopCount, 3);
            }
        }
        EXPECT_TRUE(pressed);
        EXPECT_EQ(confirmed, c.confirmed);
        EXPECT_EQ(ui::CWindowWnd::CurrentModal(), nullptr);
    }
    owner.DestroyWindow();
}

}  // namespace
