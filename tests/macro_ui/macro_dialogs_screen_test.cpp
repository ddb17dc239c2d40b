// SPDX-License-Identifier: MIT
// The macro editor, the macro picker and the shortcut editor, the real classes, on the real Qt
// view and Qt's own loop (offscreen platform): screenshots in every language, written to the
// build tree and held to the layout check (no text that does not fit, no control outside its
// parent); and the keys a user presses in them, through Qt's key events, the path the editors
// take the keys on where the hook library cannot capture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "macro_ui/rv_5_macro_wnd.h"
#include "macro_ui/select_macro_wnd.h"
#include "macro_ui/shortcut_wnd.h"
#include "os/keyboard_layout.h"
#include "os/text.h"
#include "tests/macro_ui/dialog_fixture.h"
#include "tests/ui_qt/layout_problems.h"
#include "ui/check_box_ui.h"
#include "ui/edit_ui.h"
#include "ui/list_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/control_widget.h"
#include "ui/qt/offscreen_session.h"
#include "ui/qt/qt_view.h"
#include "ui/resource_manager.h"

namespace {

ui::qt::OffscreenSession* g_session = nullptr;

class SessionEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        g_session = new ui::qt::OffscreenSession();
        ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
        QDir().mkpath(VAROK_SHOT_DIR);
    }
    void TearDown() override {
        delete g_session;
        g_session = nullptr;
    }
};
const auto* const kSession = ::testing::AddGlobalTestEnvironment(new SessionEnvironment);

std::string Lang(const std::string& key) {
    return ui::CResourceManager::GetInstance()->GetText(key);
}

// A hook library that captures (so that the editor shows no note); it reports nothing here.
std::int32_t Accept(os::WindowHandle) {
    return 1;
}
std::int32_t Done() {
    return 1;
}
std::int32_t Enable(std::int32_t) {
    return 1;
}
const platform::HookEntryPoints kCapturing = [] {
    platform::HookEntryPoints t;
    t.installhook = Accept;
    t.removehook = Done;
    t.enablehook = Enable;
    return t;
}();

class DialogScreens : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(
            ui::CResourceManager::GetInstance()->LoadLanguage("lan/" + GetParam() + ".xml"));
    }
    void TearDown() override { g_session->Settle(); }

    // Makes the dialog (set up beforehand), lets `fill` check or change it, shows and renders
    // it; expects a layout without problems. The dialog is destroyed afterwards.
    void Shoot(ui::WindowImplBase& w, const std::string& file,
               const std::function<void()>& fill = {}) {
        ASSERT_NE(w.Create(0, "", ui::kWsPopup, ui::kWsExToolWindow, 0, 0, 800, 800), 0u);
        ASSERT_TRUE(w.IsSkinLoaded()) << file;
        if (fill) fill();
        w.ShowWindow(true);
        ui::CPaintManagerUI* pm = w.GetPaintManager();
        pm->UpdateNow();
        g_session->Settle();
        for (const double scale : {1.0, 2.0}) {
            for (const std::string& p : testing_support::LayoutProblems(pm->GetRoot(), scale))
                ADD_FAILURE() << file << " (" << GetParam() << ", " << scale * 100 << " %): " << p;
        }
        const std::string base = std::string(VAROK_SHOT_DIR) + file + "_" + GetParam();
        ASSERT_TRUE(g_session->Render(w, base + ".png"));
        ASSERT_TRUE(g_session->Render(w, base + "@2x.png", 2.0));
        const QImage shot(QString::fromStdString(base + ".png"));
        EXPECT_EQ(shot.width(), w.GetWindowRect().Width());
        EXPECT_EQ(shot.height(), w.GetWindowRect().Height());
        w.DestroyWindow();
    }
};

TEST_P(DialogScreens, MacroPicker) {
    auto store = macro_test::StoreOf({os::Utf8ToUtf16(Lang("add_macro_text") + "1"),
                                      u"WWWWWWWWWWWWWWWWWWWWWWW", u"Reload", u"Burst fire",
                                      os::Utf8ToUtf16(Lang("add_macro_text") + "5"), u"Build",
                                      u"Jump crouch", u"Spam E"});
    for (const int mode : {macro::kLoopCounted, macro::kLoopWhileHeld}) {
        macro::CRV_5_SelectMacro picker;
        picker.SetMacroStore(store.get());
        picker.SetMacroIndex(1);
        picker.SetLoopMode(mode);
        picker.SetLoopCount(255);
        Shoot(picker, "selectmacro_real_mode" + std::to_string(mode));
    }
}

TEST_P(DialogScreens, ShortcutEditor) {
    struct Case {
        const char* file;
        const platform::HookEntryPoints* hooks;
        std::uint8_t modifiers;
        std::uint8_t key;
        bool listening = false;  // the field clicked: the prompt in it and the line above
    };
    const Case cases[] = {
        {"shortcut_real", &kCapturing, 0x05, 0x16},
        // The longest key name, and the note of a desktop where capture is limited.
        {"shortcut_real_limited", nullptr, 0x0F, 0x58},
        {"shortcut_real_listening", nullptr, 0x00, 0x00, true},
    };
    for (const Case& c : cases) {
        macro::CShortcutWnd editor;
        editor.SetHooks(c.hooks);
        editor.SetModifiers(c.modifiers);
        editor.SetKey(c.key);
        Shoot(editor, c.file, [&] {
            if (c.listening) {
                editor.GetPaintManager()->FindControl("edit_key")->Activate();
                EXPECT_TRUE(editor.IsListening());
            }
            EXPECT_EQ(editor.IsCaptureLimited(), c.hooks == nullptr);
            EXPECT_FALSE(editor.GetPaintManager()->FindControl("edit_key")->GetText().empty());
        });
    }
}

// The macro editor with a macro recorded through it: "Hi" typed and a left click, with the
// gaps between the events, and the edit panel open on a step. Once with a capturing library,
// once on a desktop where capture is limited to the window (the note beside the record button).
TEST_P(DialogScreens, MacroEditor) {
    struct Case {
        const char* file;
        const platform::HookEntryPoints* hooks;
        int step;  // the step the edit panel shows
    };
    const Case cases[] = {
        {"rv_5_macropage_real", &kCapturing, 1},
        {"rv_5_macropage_real_limited", nullptr, 4},
    };
    for (const Case& c : cases) {
        auto store = macro_test::StoreOf({u"Reload", u"WWWWWWWWWWWWWWWWWWWWWWW", u"Burst fire"});
        os::VirtualClock clock;
        macro::CRV_5_Macro editor;
        editor.SetMacroStore(store.get());
        editor.SetHooks(c.hooks);
        editor.SetClock(&clock);
        Shoot(editor, c.file, [&] {
            ui::CPaintManagerUI& pm = *editor.GetPaintManager();
            pm.FindControl<ui::CListUI>("rv_5_macro_list")->SelectItem(2, false, true);
            pm.FindControl("rv_5_record_delay_btn")->Activate();
            pm.FindControl("rv_5_macro_record_btn")->Activate();
            ASSERT_TRUE(editor.IsRecording());
            EXPECT_EQ(editor.IsCaptureLimited(), c.hooks == nullptr);
            // As the library reports them, or as the window receives them.
            const std::uint32_t message = c.hooks != nullptr ? platform::kMsgHookEvent : 0;
            struct Event {
                std::uint32_t gap;
                std::uint32_t key;  // a virtual key, or a mouse-button message
                bool up;
            };
            const Event events[] = {{100, 0xA0, false},  {80, 'H', false},   {60, 'H', true},
                                    {40, 0xA0, true},    {90, 'I', false},   {70, 'I', true},
                                    {300, 0x201, false}, {120, 0x202, false}};
            for (const Event& e : events) {
                clock.AdvanceMs(e.gap);
                if (message != 0) {
                    editor.SendMessage(message, e.key, e.up && e.key < 0x100 ? 1 : 0);
                } else if (e.key < 0x100) {
                    editor.SendMessage(e.up ? ui::kMsgKeyUp : ui::kMsgKeyDown, e.key);
                }
            }
            pm.FindControl("rv_5_macro_record_btn")->Activate();
            EXPECT_FALSE(editor.IsRecording());
            EXPECT_GE(editor.Steps().size(), 6u);
            pm.FindControl<ui::CListUI>("rv_5_macro_action_list")->SelectItem(c.step, false, true);
            pm.FindControl("rv_5_macro_action_edit_check")->Activate();
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogScreens, ::testing::Values("EN", "PL", "CN", "YUENAN"),
                         [](const auto& info) { return info.param; });

// --- keys through the view ---

class DialogKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadLanguage("lan/EN.xml"));
        os::KeyboardLayout::SetCurrent(os::KeyboardLayout::FromNames("us"));
    }
    void TearDown() override {
        os::KeyboardLayout::SetCurrent(nullptr);
        g_session->Settle();
    }

    // Runs `open` (a modal dialog on Qt's loop) and, once it shows, `user` on the dialog.
    template <class T>
    bool WithUser(const std::function<bool()>& open, const std::function<void(T&)>& user) {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<T*>(ui::CWindowWnd::CurrentModal());
            ASSERT_NE(dialog, nullptr);
            acted = true;
            QWidget* top = view_.WindowWidgetOf(dialog);
            top->activateWindow();
            QApplication::setActiveWindow(top);
            g_session->Settle();
            user(*dialog);
        });
        const bool result = open();
        EXPECT_TRUE(acted);
        return result;
    }

    QLineEdit* LineOf(ui::WindowImplBase& w, const char* name) {
        auto* edit = w.GetPaintManager()->FindControl<ui::CEditUI>(name);
        EXPECT_NE(edit, nullptr) << name;
        ui::qt::ControlWidget* widget = edit != nullptr ? view_.WidgetOf(edit) : nullptr;
        return widget != nullptr ? widget->LineEdit() : nullptr;
    }

    ui::qt::CQtView& view_ = g_session->View();
};

// A key pressed and released on `widget` as the xcb and wayland platforms report it: with its
// X key code (the evdev code + 8).
void PressKey(QWidget* widget, int qtKey, quint32 evdev, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, qtKey, Qt::NoModifier, evdev + 8, 0, 0, text);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, Qt::NoModifier, evdev + 8, 0, 0, text);
    QApplication::sendEvent(widget, &up);
}

// Without a capturing hook library the key field takes the keys Qt gives it, by their place
// on the keyboard as the library would, Escape among them; the field types none of them. A
// click on the field makes it listen for one combination.
TEST_F(DialogKeys, TheKeyFieldTakesTheKeysOfItsWindow) {
    macro::ShortcutChoice choice{0x01, 0x16};
    const bool ok = WithUser<macro::CShortcutWnd>(
        [&] { return macro::EditShortcut(0, nullptr, choice); },
        [&](macro::CShortcutWnd& editor) {
            QLineEdit* line = LineOf(editor, "edit_key");
            ASSERT_NE(line, nullptr);
            QTest::mouseClick(line, Qt::LeftButton);
            g_session->Settle();
            ASSERT_TRUE(editor.GetPaintManager()->FindControl("edit_key")->IsFocused());
            EXPECT_TRUE(editor.IsCaptureLimited());
            EXPECT_TRUE(editor.IsListening());

            PressKey(line, Qt::Key_A, 30, QStringLiteral("a"));
            EXPECT_EQ(editor.GetKey(), 0x04);
            EXPECT_EQ(line->text().toStdString(), "A");
            EXPECT_FALSE(editor.IsListening());
            // On a French keyboard the key that types A is where Q is on a US one.
            os::KeyboardLayout::SetCurrent(os::KeyboardLayout::FromNames("fr"));
            QTest::mouseClick(line, Qt::LeftButton);
            PressKey(line, Qt::Key_A, 16, QStringLiteral("a"));
            EXPECT_EQ(editor.GetKey(), 0x14);
            EXPECT_EQ(line->text().toStdString(), "A");
            // A platform that gives no key code: the Qt key decides.
            QTest::mouseClick(line, Qt::LeftButton);
            QTest::keyClick(line, Qt::Key_Escape);
            EXPECT_EQ(editor.GetKey(), 0x29);
            EXPECT_EQ(line->text().toStdString(), Lang("key_Esc"));
            EXPECT_TRUE(editor.IsWindow());
            view_.Activate(editor.GetPaintManager()->FindControl("btn_ok"));
        });
    EXPECT_TRUE(ok);
    EXPECT_EQ(choice.modifiers, 0x00);
    EXPECT_EQ(choice.key, 0x29);
}

// Escape that reaches the window anywhere but in the key field ends the editor as Cancel.
TEST_F(DialogKeys, EscapeOutsideTheKeyFieldCancelsTheEditor) {
    macro::ShortcutChoice choice{0x01, 0x16};
    const bool ok = WithUser<macro::CShortcutWnd>(
        [&] { return macro::EditShortcut(0, &kCapturing, choice); },
        [&](macro::CShortcutWnd& editor) {
            auto* box = editor.GetPaintManager()->FindControl<ui::CCheckBoxUI>("check_flag_2");
            QWidget* widget = view_.WidgetOf(box);
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 10));
            EXPECT_TRUE(box->GetCheck());
            // The check box does not take Escape; it goes up to the window.
            PressKey(widget, Qt::Key_Escape, 1, {});
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(choice.modifiers, 0x01);
}

// In the picker the count field still types digits, and Escape ends the picker as Cancel.
TEST_F(DialogKeys, ThePickerTypesDigitsAndEscapeCancels) {
    auto store = macro_test::StoreOf({u"Reload", u"Burst fire"});
    macro::MacroChoice choice{0, macro::kLoopCounted, 5};
    const bool ok = WithUser<macro::CRV_5_SelectMacro>(
        [&] { return macro::PickMacro(0, *store, choice); },
        [&](macro::CRV_5_SelectMacro& picker) {
            QLineEdit* line = LineOf(picker, "edit_loop_time");
            ASSERT_NE(line, nullptr);
            QTest::mouseClick(line, Qt::LeftButton);
            line->selectAll();
            QTest::keyClicks(line, "12");
            EXPECT_EQ(picker.GetPaintManager()->FindControl("edit_loop_time")->GetText(), "12");
            QTest::keyClick(line, Qt::Key_Escape);
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(choice.loopCount, 5);
}

}  // namespace
