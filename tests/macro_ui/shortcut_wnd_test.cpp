// SPDX-License-Identifier: MIT
// The shortcut editor as the page runs it (EditShortcut), on a virtual clock, with a fake hook
// library: its installhook records the window, and the test posts HookEvent to that window as
// the library would. Without a capturing library, keys reach the editor as the view sends
// them (kMsgKeyDown / kMsgKeyUp). The key field listens from a click on it (or Enter) to the
// combination it takes.
#include "macro_ui/shortcut_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "os/trace.h"
#include "os/virtual_keys.h"
#include "tests/macro_ui/dialog_fixture.h"
#include "ui/check_box_ui.h"
#include "ui/edit_ui.h"

namespace {

namespace vk = os::vk;
using macro::CShortcutWnd;
using macro::ShortcutChoice;
using macro_test::Click;

// The hook library as the editor sees it; one at a time (its entry points are plain
// functions). Records every call in order.
struct FakeHook {
    static inline FakeHook* current = nullptr;

    std::int32_t installResult = 1;  // 0: a session without X11
    os::WindowHandle window = 0;     // given to the last installhook, 0 after removehook
    std::vector<std::string> calls;

    FakeHook() { current = this; }
    ~FakeHook() { current = nullptr; }

    // The full table, or one without the entries named in `missing`.
    platform::HookEntryPoints Table(const std::vector<std::string>& missing = {}) const {
        auto has = [&](const char* name) {
            return std::find(missing.begin(), missing.end(), name) == missing.end();
        };
        platform::HookEntryPoints t;
        t.installmousehook = [] { return Record("installmousehook"); };
        t.removemousehook = [] { return Record("removemousehook"); };
        t.enablemousehook = [](std::int32_t on) {
            return Record("enablemousehook(" + std::to_string(on) + ")");
        };
        if (has("installhook")) {
            t.installhook = [](os::WindowHandle w) {
                current->window = w;
                Record("installhook");
                return current->installResult;
            };
        }
        if (has("removehook")) {
            t.removehook = [] {
                current->window = 0;
                return Record("removehook");
            };
        }
        if (has("enablehook")) {
            t.enablehook = [](std::int32_t on) {
                return Record("enablehook(" + std::to_string(on) + ")");
            };
        }
        t.mousewheelenable = [](std::int32_t on) {
            return Record("mousewheelenable(" + std::to_string(on) + ")");
        };
        return t;
    }

    // A key pressed and released anywhere on the desktop, as the library reports it to the
    // window it was given (nothing when none).
    void Press(std::uint32_t virtualKey) const {
        Key(virtualKey, true);
        Key(virtualKey, false);
    }
    void Key(std::uint32_t virtualKey, bool down) const {
        if (window == 0) return;
        os::PostMessage(window, platform::kMsgHookEvent, virtualKey, down ? 0 : 1);
    }

  private:
    static std::int32_t Record(std::string call) {
        current->calls.push_back(std::move(call));
        return 1;
    }
};

std::string Lang(const char* key) {
    return ui::CResourceManager::GetInstance()->GetText(key);
}

ui::CEditUI& KeyField(ui::CPaintManagerUI& pm) {
    auto* edit = pm.FindControl<ui::CEditUI>("edit_key");
    EXPECT_NE(edit, nullptr);
    return *edit;
}

// A key pressed and released in the editor's own window, as the view hands it over; true when
// the window took the press.
bool PressInWindow(CShortcutWnd& editor, std::uint32_t virtualKey) {
    const bool down = editor.SendMessage(ui::kMsgKeyDown, virtualKey) != 0;
    editor.SendMessage(ui::kMsgKeyUp, virtualKey);
    return down;
}

enum class Library { Capturing, NoX11, None };

using Act = std::function<void(CShortcutWnd&, ui::CPaintManagerUI&)>;

class ShortcutTest : public macro_test::DialogTest {
  protected:
    bool Edit(Library library, ShortcutChoice& choice, const std::vector<Act>& turns) {
        hook_.installResult = library == Library::NoX11 ? 0 : 1;
        const platform::HookEntryPoints table = hook_.Table();
        const platform::HookEntryPoints* hooks = library == Library::None ? nullptr : &table;
        return WithUser<CShortcutWnd>([&] { return macro::EditShortcut(owner_, hooks, choice); },
                                      turns);
    }

    FakeHook hook_;
};

// The key a user gives the field after a click on it: through the library where it captures,
// else through the window.
Act Press(FakeHook& hook, Library library, std::uint32_t virtualKey) {
    return [&hook, library, virtualKey](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
        Click(pm, "edit_key");
        if (library == Library::Capturing) {
            hook.Press(virtualKey);
        } else {
            EXPECT_TRUE(PressInWindow(editor, virtualKey));
        }
    };
}

TEST_F(ShortcutTest, WhatTheUserDoesIsWhatThePageGets) {
    struct Case {
        const char* name;
        ShortcutChoice start;
        std::vector<int> ticks;  // check boxes clicked (1-4) after the key was pressed
        std::uint32_t pressed;   // 0: no key pressed
        const char* layout;
        std::vector<bool> shown;  // the four boxes once the user is done
        std::string field;        // "edit_key" once the user is done
        const char* end;
        bool ok;
        ShortcutChoice chosen;  // what the page holds afterwards (no choice: `start`)
    };
    const Case cases[] = {
        {"a stored combination is shown",
         {0x05, 0x16},
         {},
         0,
         "us",
         {true, false, true, false},
         "S",
         "btn_ok",
         true,
         {0x05, 0x16}},
        {"S pressed, Ctrl and Alt ticked",
         {0, 0},
         {1, 3},
         'S',
         "us",
         {true, false, true, false},
         "S",
         "btn_ok",
         true,
         {0x05, 0x16}},
        {"A on a US layout",
         {0, 0},
         {},
         'A',
         "us",
         {false, false, false, false},
         "A",
         "btn_ok",
         true,
         {0, 0x04}},
        // The key that types A on a French keyboard sits where Q is on a US one.
        {"A on a French layout",
         {0, 0},
         {},
         'A',
         "fr",
         {false, false, false, false},
         "A",
         "btn_ok",
         true,
         {0, 0x14}},
        // A key pressed is the whole combination: the modifiers held with it, here none.
        {"a media key the table lacks",
         {0x02, 0x16},
         {},
         vk::kMediaPlayPause,
         "us",
         {false, false, false, false},
         "",
         "btn_ok",
         true,
         {0, 0}},
        {"Shift is a key like any other",
         {0, 0x04},
         {},
         vk::kLShift,
         "us",
         {false, false, false, false},
         Lang("key_LShift"),
         "btn_ok",
         true,
         {0, 0xE1}},
        {"every modifier unticked and ticked",
         {0x0F, 0x04},
         {1, 2, 3, 4, 4},
         0,
         "us",
         {false, false, false, true},
         "A",
         "btn_ok",
         true,
         {0x08, 0x04}},
        {"high bits of a stored modifier byte are no modifier",
         {0xF2, 0x04},
         {},
         0,
         "us",
         {false, true, false, false},
         "A",
         "btn_ok",
         true,
         {0x02, 0x04}},
        {"cancel after changes",
         {0x01, 0x04},
         {2},
         'B',
         "us",
         {false, true, false, false},
         "B",
         "btn_cancel",
         false,
         {0x01, 0x04}},
        {"the close button",
         {0x01, 0x04},
         {},
         'B',
         "us",
         {false, false, false, false},
         "B",
         "btn_exit",
         false,
         {0x01, 0x04}},
        {"the window's own close",
         {0x01, 0x04},
         {},
         'B',
         "us",
         {false, false, false, false},
         "B",
         "",
         false,
         {0x01, 0x04}},
    };
    for (const Library library : {Library::Capturing, Library::NoX11, Library::None}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (library == Library::Capturing ? " (hook)"
                                                : library == Library::NoX11   ? " (no X11)"
                                                                              : " (no library)"));
            os::KeyboardLayout::SetCurrent(os::KeyboardLayout::FromNames(c.layout));
            ShortcutChoice choice = c.start;
            const bool ok = Edit(
                library, choice,
                {[&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                     if (c.pressed != 0) Press(hook_, library, c.pressed)(editor, pm);
                 },
                 [&](CShortcutWnd&, ui::CPaintManagerUI& pm) {
                     for (int box : c.ticks) Click(pm, "check_flag_" + std::to_string(box));
                 },
                 [&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                     for (int i = 0; i < 4; ++i) {
                         auto* box =
                             pm.FindControl<ui::CCheckBoxUI>("check_flag_" + std::to_string(i + 1));
                         EXPECT_EQ(box->GetCheck(), c.shown[static_cast<std::size_t>(i)]) << i + 1;
                     }
                     EXPECT_EQ(KeyField(pm).GetText(), c.field);
                     if (*c.end != '\0') {
                         Click(pm, c.end);
                     } else {
                         editor.PostMessage(ui::kMsgSysCommand, ui::kScClose);
                     }
                 }});
            EXPECT_EQ(ok, c.ok);
            EXPECT_EQ(choice.modifiers, c.chosen.modifiers);
            EXPECT_EQ(choice.key, c.chosen.key);
        }
    }
}

// The field opens focused and quiet; Enter, Space or a click make it listen, with the hook
// installed for the editor's window, until it has one combination or loses the focus. While it
// does not listen, Tab goes on and Escape is Cancel; while it does, they are keys.
TEST_F(ShortcutTest, TheFieldListensFromEnterToOneCombination) {
    ShortcutChoice choice{0x01, 0x04};
    os::WindowHandle editorWindow = 0;
    auto state = [](ui::CPaintManagerUI& pm) {
        return pm.FindControl("label_key_state")->GetText();
    };
    const bool ok = Edit(Library::Capturing, choice,
                         {[&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                              editorWindow = editor.GetHWND();
                              EXPECT_EQ(pm.GetFocus(), &KeyField(pm));
                              EXPECT_FALSE(editor.IsListening());
                              EXPECT_TRUE(hook_.calls.empty())
                                  << "called before the field listened";
                              EXPECT_EQ(state(pm), Lang("shortcut_hint_text"));
                              EXPECT_EQ(KeyField(pm).GetText(), "A");
                              // Tab is left to the view, which moves the focus on.
                              EXPECT_EQ(editor.SendMessage(ui::kMsgKeyDown, vk::kTab), 0);
                              EXPECT_NE(editor.SendMessage(ui::kMsgKeyDown, vk::kReturn), 0);
                              editor.SendMessage(ui::kMsgKeyUp, vk::kReturn);
                              EXPECT_TRUE(editor.IsListening());
                              EXPECT_EQ(hook_.window, editorWindow);
                              EXPECT_EQ(state(pm), Lang("shortcut_listening_text"));
                              EXPECT_EQ(KeyField(pm).GetText(), Lang("shortcut_press_keys_text"));
                              hook_.Press(vk::kEscape);
                          },
                          [&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                              EXPECT_FALSE(editor.IsListening());
                              EXPECT_EQ(hook_.window, 0u);
                              EXPECT_EQ(KeyField(pm).GetText(), Lang("key_Esc"));
                              EXPECT_EQ(state(pm), Lang("shortcut_hint_text"));
                              hook_.Press('B');  // the library reports nothing once removed
                              // Space starts it too; leaving the field ends it.
                              EXPECT_NE(editor.SendMessage(ui::kMsgKeyDown, vk::kSpace), 0);
                              EXPECT_TRUE(editor.IsListening());
                              pm.SetFocus(nullptr);
                              EXPECT_FALSE(editor.IsListening());
                              EXPECT_EQ(hook_.window, 0u);
                              EXPECT_EQ(KeyField(pm).GetText(), Lang("key_Esc"));
                              // A click focuses the field and listens.
                              Click(pm, "edit_key");
                              EXPECT_EQ(pm.GetFocus(), &KeyField(pm));
                              EXPECT_TRUE(editor.IsListening());
                              hook_.Press('C');
                          },
                          [&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                              EXPECT_EQ(KeyField(pm).GetText(), "C");
                              // Quiet again: Escape is Cancel.
                              EXPECT_NE(editor.SendMessage(ui::kMsgKeyDown, vk::kEscape), 0);
                          }});
    EXPECT_FALSE(ok);
    EXPECT_EQ(choice.key, 0x04);
    EXPECT_EQ(hook_.calls, (std::vector<std::string>{
                               "installhook", "enablehook(1)", "removehook", "enablehook(0)",
                               "installhook", "enablehook(1)", "removehook", "enablehook(0)",
                               "installhook", "enablehook(1)", "removehook", "enablehook(0)"}));
    EXPECT_FALSE(os::IsWindowHandle(editorWindow));
}

// The modifiers held down with a key tick their boxes (and only they), and the key is the one
// pressed among them; a modifier pressed and released with no other key is the key. After the
// combination nothing counts, its releases included.
TEST_F(ShortcutTest, TheModifiersHeldWithAKeyTickTheirBoxes) {
    struct Event {
        std::uint32_t key;
        bool down;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        ShortcutChoice chosen;
    };
    const Case cases[] = {
        {"Ctrl+Shift+S",
         {{vk::kLControl, true},
          {vk::kLShift, true},
          {'S', true},
          {'S', false},
          {vk::kLShift, false},
          {vk::kLControl, false}},
         {0x03, 0x16}},
        {"right Alt and the Windows key with Tab",
         {{vk::kRMenu, true}, {vk::kLWin, true}, {vk::kTab, true}, {'A', true}},
         {0x0C, 0x2B}},
        {"Shift alone", {{vk::kLShift, true}, {vk::kLShift, false}}, {0, 0xE1}},
        {"Alt released alone while Ctrl is held",
         {{vk::kLControl, true}, {vk::kLMenu, true}, {vk::kLMenu, false}, {'X', true}},
         {0x01, 0xE2}},
        {"a modifier let go before the key",
         {{vk::kLControl, true}, {vk::kLShift, true}, {vk::kLControl, false}, {'S', true}},
         {0x02, 0x16}},
        {"Escape", {{vk::kEscape, true}}, {0, 0x29}},
    };
    for (const Library library : {Library::Capturing, Library::None}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (library == Library::Capturing ? " (hook)" : ""));
            ShortcutChoice choice{0x04, 0x04};
            const bool ok = Edit(
                library, choice,
                {[&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                     Click(pm, "edit_key");
                     for (const Event& e : c.events) {
                         if (library == Library::Capturing) {
                             hook_.Key(e.key, e.down);
                         } else {
                             editor.SendMessage(e.down ? ui::kMsgKeyDown : ui::kMsgKeyUp, e.key);
                         }
                     }
                 },
                 [&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                     EXPECT_FALSE(editor.IsListening());
                     for (int i = 0; i < 4; ++i) {
                         EXPECT_EQ(
                             pm.FindControl<ui::CCheckBoxUI>("check_flag_" + std::to_string(i + 1))
                                 ->GetCheck(),
                             ((c.chosen.modifiers >> i) & 1) != 0)
                             << i + 1;
                     }
                     Click(pm, "btn_ok");
                 }});
            EXPECT_TRUE(ok);
            EXPECT_EQ(choice.modifiers, c.chosen.modifiers);
            EXPECT_EQ(choice.key, c.chosen.key);
        }
    }
}

// An editor object deleted while its field listens, without its window closed first,
// removes the hook too.
TEST_F(ShortcutTest, DeletingTheEditorRemovesTheHook) {
    const platform::HookEntryPoints table = hook_.Table();
    {
        CShortcutWnd editor;
        editor.SetHooks(&table);
        ASSERT_NE(editor.Create(owner_, {}, ui::kUiWndStyleDialog, ui::kWsExToolWindow), 0u);
        ASSERT_TRUE(editor.IsSkinLoaded());
        Click(*editor.GetPaintManager(), "edit_key");
        ASSERT_NE(hook_.window, 0u);
    }
    EXPECT_EQ(hook_.window, 0u);
    EXPECT_EQ(hook_.calls.back(), "enablehook(0)");
}

// Hook events count only while the field listens; one still queued when it stopped, or a
// mouse-button message, is no key.
TEST_F(ShortcutTest, OnlyKeysGivenToTheFieldCount) {
    ShortcutChoice choice{0, 0x04};
    const bool ok = Edit(Library::Capturing, choice,
                         {[&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                              Click(pm, "edit_key");
                              hook_.Press('B');
                              os::PostMessage(editor.GetHWND(), platform::kMsgHookEvent, 0x201, 0);
                          },
                          [&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                              EXPECT_EQ(KeyField(pm).GetText(), "B");
                              os::PostMessage(editor.GetHWND(), platform::kMsgHookEvent, 'C', 0);
                              pm.SetFocus(nullptr);
                          },
                          [&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                              EXPECT_EQ(KeyField(pm).GetText(), "B");
                              // Keys of the window while the field listens: the capturing
                              // library reports them, the window only keeps them from the
                              // field.
                              Click(pm, "edit_key");
                              EXPECT_TRUE(PressInWindow(editor, 'D'));
                              EXPECT_TRUE(editor.IsListening());
                              EXPECT_EQ(editor.GetKey(), 0x05);
                              Click(pm, "btn_ok");
                          }});
    EXPECT_TRUE(ok);
    EXPECT_EQ(choice.key, 0x05);
}

// Where the library cannot capture the editor says so, and takes the keys of its own window;
// where it captures there is no such note.
TEST_F(ShortcutTest, TheNoteSaysWhenCaptureIsLimitedToTheWindow) {
    struct Case {
        const char* name;
        Library library;
        std::vector<std::string> missing;  // entry points the library lacks
        bool beforeListening;              // the note is shown before the field listens
        bool afterListening;
        std::vector<std::string> calls;
    };
    const std::vector<std::string> both = {"installhook", "enablehook(1)", "removehook",
                                           "enablehook(0)"};
    const Case cases[] = {
        {"capturing", Library::Capturing, {}, false, false, both},
        {"no X11: installhook gives 0", Library::NoX11, {}, false, true, both},
        {"no library", Library::None, {}, true, true, {}},
        // A hook that could not be removed again would read the desktop's keys for ever.
        {"no removehook", Library::Capturing, {"removehook"}, true, true, {}},
        {"no enablehook", Library::Capturing, {"enablehook"}, true, true, {}},
        {"no installhook", Library::Capturing, {"installhook"}, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hook_.calls.clear();
        hook_.installResult = c.library == Library::NoX11 ? 0 : 1;
        const platform::HookEntryPoints table = hook_.Table(c.missing);
        ShortcutChoice choice;
        const bool ok = WithUser<CShortcutWnd>(
            [&] {
                return macro::EditShortcut(owner_, c.library == Library::None ? nullptr : &table,
                                           choice);
            },
            {[&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                ui::CControlUI* note = pm.FindControl("label_capture_limited");
                ASSERT_NE(note, nullptr);
                EXPECT_EQ(note->IsVisible(), c.beforeListening);
                EXPECT_EQ(note->GetText(), Lang("shortcut_capture_limited_text"));
                Click(pm, "edit_key");
                EXPECT_EQ(note->IsVisible(), c.afterListening);
                EXPECT_EQ(editor.IsCaptureLimited(), c.afterListening);
                // The window's own keys count exactly where the library does not capture.
                EXPECT_TRUE(PressInWindow(editor, 'Q'));
                EXPECT_EQ(KeyField(pm).GetText(),
                          c.afterListening ? "Q" : Lang("shortcut_press_keys_text"));
                pm.SetFocus(nullptr);
                Click(pm, "btn_ok");
            }});
        EXPECT_TRUE(ok);
        EXPECT_EQ(choice.key, c.afterListening ? 0x14 : 0);
        EXPECT_EQ(hook_.calls, c.calls);
    }
}

// Escape in the listening key field is a key to take; anywhere else it ends the editor as
// Cancel.
TEST_F(ShortcutTest, EscapeIsTakenInTheFieldAndCancelsElsewhere) {
    for (const Library library : {Library::Capturing, Library::None}) {
        SCOPED_TRACE(library == Library::Capturing ? "hook" : "no library");
        ShortcutChoice choice{0x01, 0x04};
        const bool ok = Edit(library, choice,
                             {Press(hook_, library, vk::kEscape),
                              [&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                                  EXPECT_TRUE(editor.IsWindow());
                                  EXPECT_EQ(KeyField(pm).GetText(), Lang("key_Esc"));
                                  EXPECT_EQ(editor.GetKey(), 0x29);
                                  pm.SetFocus(nullptr);
                                  EXPECT_EQ(editor.SendMessage(ui::kMsgKeyDown, 'A'), 0)
                                      << "a key nobody takes";
                                  EXPECT_NE(editor.SendMessage(ui::kMsgKeyDown, vk::kEscape), 0);
                              }});
        EXPECT_FALSE(ok);
        EXPECT_EQ(choice.key, 0x04);
    }
}

// The capture is a key logger while it runs: no captured key, nor its text, reaches the trace.
TEST_F(ShortcutTest, NothingIsTraced) {
    std::vector<std::string> traces;
    os::SetTraceSink([&](const std::string& t) { traces.push_back(t); });
    for (const Library library : {Library::Capturing, Library::None}) {
        ShortcutChoice choice;
        Edit(library, choice,
             {Press(hook_, library, 'P'), Press(hook_, library, '4'),
              Press(hook_, library, vk::kLShift),
              [](CShortcutWnd&, ui::CPaintManagerUI& pm) { Click(pm, "btn_ok"); }});
        EXPECT_EQ(choice.key, 0xE1);
    }
    os::SetTraceSink(nullptr);
    EXPECT_TRUE(traces.empty()) << traces.front();
}

}  // namespace
