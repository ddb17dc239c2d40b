// SPDX-License-Identifier: MIT
// The shortcut editor as the page runs it (EditShortcut), on a virtual clock, with a fake hook
// library: its installhook records the window, and the test posts HookEvent to that window as
// the library would. Without a capturing library, keys reach the editor as the view sends
// them (kMsgKeyDown / kMsgKeyUp).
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
        if (window == 0) return;
        os::PostMessage(window, platform::kMsgHookEvent, virtualKey, 0);
        os::PostMessage(window, platform::kMsgHookEvent, virtualKey, 1);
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
// the window took both.
bool PressInWindow(CShortcutWnd& editor, std::uint32_t virtualKey) {
    const bool down = editor.SendMessage(ui::kMsgKeyDown, virtualKey) != 0;
    const bool up = editor.SendMessage(ui::kMsgKeyUp, virtualKey) != 0;
    return down && up;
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

// The key a user gives the field: through the library where it captures, else through the
// window.
Act Press(FakeHook& hook, Library library, std::uint32_t virtualKey) {
    return [&hook, library, virtualKey](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
        KeyField(pm).SetFocus();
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
        std::vector<int> ticks;  // check boxes clicked, 1-4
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
        {"Ctrl and Alt ticked, S pressed",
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
        {"a media key the table lacks",
         {0x02, 0x16},
         {},
         vk::kMediaPlayPause,
         "us",
         {false, true, false, false},
         "",
         "btn_ok",
         true,
         {0x02, 0}},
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
         {true, true, false, false},
         "B",
         "btn_cancel",
         false,
         {0x01, 0x04}},
        {"the close button",
         {0x01, 0x04},
         {},
         'B',
         "us",
         {true, false, false, false},
         "B",
         "btn_exit",
         false,
         {0x01, 0x04}},
        {"the window's own close",
         {0x01, 0x04},
         {},
         'B',
         "us",
         {true, false, false, false},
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
                     for (int box : c.ticks) Click(pm, "check_flag_" + std::to_string(box));
                     if (c.pressed != 0) Press(hook_, library, c.pressed)(editor, pm);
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

// The hook is installed for the editor's window while the key field has the focus, removed
// when the field loses it, and at the latest when the window goes; nothing else is called.
TEST_F(ShortcutTest, TheHookLivesWhileTheKeyFieldHasTheFocus) {
    ShortcutChoice choice;
    os::WindowHandle editorWindow = 0;
    const bool ok = Edit(Library::Capturing, choice,
                         {[&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                              editorWindow = editor.GetHWND();
                              EXPECT_TRUE(hook_.calls.empty())
                                  << "called before the field had the focus";
                              KeyField(pm).SetFocus();
                              EXPECT_EQ(hook_.window, editorWindow);
                              pm.SetFocus(nullptr);
                              EXPECT_EQ(hook_.window, 0u);
                              hook_.Press('B');  // the library reports nothing once removed
                              Click(pm, "check_flag_2");
                              KeyField(pm).SetFocus();
                              hook_.Press('C');
                          },
                          [&](CShortcutWnd&, ui::CPaintManagerUI& pm) {
                              EXPECT_EQ(KeyField(pm).GetText(), "C");
                              // OK leaves the focus in the field: the window going removes the
                              // hook.
                              Click(pm, "btn_ok");
                          }});
    EXPECT_TRUE(ok);
    EXPECT_EQ(choice.key, 0x06);
    EXPECT_EQ(hook_.calls, (std::vector<std::string>{
                               "installhook", "enablehook(1)", "removehook", "enablehook(0)",
                               "installhook", "enablehook(1)", "removehook", "enablehook(0)"}));
    EXPECT_EQ(hook_.window, 0u);
    EXPECT_FALSE(os::IsWindowHandle(editorWindow));
}

// An editor object deleted while its field has the focus, without its window closed first,
// removes the hook too.
TEST_F(ShortcutTest, DeletingTheEditorRemovesTheHook) {
    const platform::HookEntryPoints table = hook_.Table();
    {
        CShortcutWnd editor;
        editor.SetHooks(&table);
        ASSERT_NE(editor.Create(owner_, {}, ui::kUiWndStyleDialog, ui::kWsExToolWindow), 0u);
        ASSERT_TRUE(editor.IsSkinLoaded());
        KeyField(*editor.GetPaintManager()).SetFocus();
        ASSERT_NE(hook_.window, 0u);
    }
    EXPECT_EQ(hook_.window, 0u);
    EXPECT_EQ(hook_.calls.back(), "enablehook(0)");
}

// Hook events count only while the field has the focus; one still queued when it lost the
// focus, or a mouse-button message, is no key.
TEST_F(ShortcutTest, OnlyKeysGivenToTheFieldCount) {
    ShortcutChoice choice{0, 0x04};
    const bool ok = Edit(Library::Capturing, choice,
                         {[&](CShortcutWnd& editor, ui::CPaintManagerUI& pm) {
                              KeyField(pm).SetFocus();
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
                              // Keys of the window with the field focused: the capturing
                              // library reports them, the window only keeps them from the
                              // field.
                              KeyField(pm).SetFocus();
                              EXPECT_TRUE(PressInWindow(editor, 'D'));
                              EXPECT_EQ(KeyField(pm).GetText(), "B");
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
        bool beforeFocus;                  // the note is shown before the field has the focus
        bool afterFocus;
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
                EXPECT_EQ(note->IsVisible(), c.beforeFocus);
                EXPECT_EQ(note->GetText(), Lang("shortcut_capture_limited_text"));
                KeyField(pm).SetFocus();
                EXPECT_EQ(note->IsVisible(), c.afterFocus);
                EXPECT_EQ(editor.IsCaptureLimited(), c.afterFocus);
                // The window's own keys count exactly where the library does not capture.
                EXPECT_TRUE(PressInWindow(editor, 'Q'));
                EXPECT_EQ(KeyField(pm).GetText(), c.afterFocus ? "Q" : "");
                pm.SetFocus(nullptr);
                Click(pm, "btn_ok");
            }});
        EXPECT_TRUE(ok);
        EXPECT_EQ(choice.key, c.afterFocus ? 0x14 : 0);
        EXPECT_EQ(hook_.calls, c.calls);
    }
}

// Escape in the key field is a key to take; anywhere else it ends the editor as Cancel.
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
