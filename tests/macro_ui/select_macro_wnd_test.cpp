// SPDX-License-Identifier: MIT
// The macro picker as the page runs it (PickMacro), worked through its controls the way a user
// would, on a virtual clock.
#include "macro_ui/select_macro_wnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "os/virtual_keys.h"
#include "tests/macro_ui/dialog_fixture.h"
#include "ui/edit_ui.h"
#include "ui/list_ui.h"
#include "ui/option_ui.h"

namespace {

using macro::CRV_5_SelectMacro;
using macro::MacroChoice;
using macro_test::Click;

using Act = std::function<void(CRV_5_SelectMacro&, ui::CPaintManagerUI&)>;

ui::CEditUI& CountField(ui::CPaintManagerUI& pm) {
    auto* edit = pm.FindControl<ui::CEditUI>("edit_loop_time");
    EXPECT_NE(edit, nullptr);
    return *edit;
}

// Empties the count field, types `text` into it and leaves it.
Act TypeCount(const char* text) {
    return [text](CRV_5_SelectMacro&, ui::CPaintManagerUI& pm) {
        ui::CEditUI& edit = CountField(pm);
        edit.SetFocus();
        edit.SetSelAll();
        edit.UserBackspace();
        edit.UserTypeText(text);
        pm.SetFocus(nullptr);
    };
}

Act Choose(const char* option) {
    return [option](CRV_5_SelectMacro&, ui::CPaintManagerUI& pm) { Click(pm, option); };
}

// What the picker shows.
struct Shown {
    int row;            // selected row of "list_macro", -1 none
    int option;         // the "repeat_%d" that is on, 0 none
    const char* count;  // "edit_loop_time"
    bool countRow;      // "hor_loop_time" visible
};

Shown ShownBy(ui::CPaintManagerUI& pm) {
    Shown s{};
    s.row = pm.FindControl<ui::CListUI>("list_macro")->GetCurSel();
    for (int i = 1; i <= 3; ++i) {
        if (pm.FindControl<ui::COptionUI>("repeat_" + std::to_string(i))->IsSelected()) {
            EXPECT_EQ(s.option, 0) << "two options on";
            s.option = i;
        }
    }
    s.countRow = pm.FindControl("hor_loop_time")->IsVisible();
    return s;
}

class SelectMacroTest : public macro_test::DialogTest {
  protected:
    // Runs the picker from `start`; `act` is the user's first turn; then what it shows is
    // compared with `shown` and `end` ends it ("" = the window's own close).
    bool Run(const MacroChoice& start, const Act& act, const Shown& shown, const char* end,
             MacroChoice& choice) {
        choice = start;
        return WithUser<CRV_5_SelectMacro>(
            [&] { return macro::PickMacro(owner_, *store_, choice); },
            {[&](CRV_5_SelectMacro& picker, ui::CPaintManagerUI& pm) {
                 if (act) act(picker, pm);
             },
             [&](CRV_5_SelectMacro& picker, ui::CPaintManagerUI& pm) {
                 const Shown now = ShownBy(pm);
                 EXPECT_EQ(now.row, shown.row);
                 EXPECT_EQ(now.option, shown.option);
                 EXPECT_EQ(CountField(pm).GetTextKey(), shown.count);
                 EXPECT_EQ(now.countRow, shown.countRow);
                 if (*end != '\0') {
                     Click(pm, end);
                 } else {
                     picker.PostMessage(ui::kMsgSysCommand, ui::kScClose);
                 }
             }});
    }

    std::unique_ptr<macro::MacroStore> store_ =
        macro_test::StoreOf({u"Reload", u"Burst fire", u"Ünïcode €"});
};

TEST_F(SelectMacroTest, ListsTheMacrosInStoreOrder) {
    MacroChoice choice;
    WithUser<CRV_5_SelectMacro>([&] { return macro::PickMacro(owner_, *store_, choice); },
                                {[](CRV_5_SelectMacro&, ui::CPaintManagerUI& pm) {
                                    auto* list = pm.FindControl<ui::CListUI>("list_macro");
                                    ASSERT_EQ(list->GetCount(), 3);
                                    const char* names[] = {"Reload", "Burst fire", "Ünïcode €"};
                                    for (int i = 0; i < 3; ++i) {
                                        EXPECT_EQ(list->GetItemAt(i)->GetText(), names[i]);
                                        EXPECT_EQ(list->GetItemAt(i)->GetFixedHeight(), 22);
                                    }
                                    Click(pm, "btn_cancel");
                                }});
}

TEST_F(SelectMacroTest, WhatTheUserDoesIsWhatThePageGets) {
    struct Case {
        const char* name;
        MacroChoice start;
        Act act;
        Shown shown;
        const char* end;
        bool ok;
        MacroChoice chosen;  // what the page holds afterwards (a run with no choice: `start`)
    };
    const Case cases[] = {
        {"a button without a macro: OK gives no macro",
         {-1, 0, 1},
         {},
         {-1, 1, "1", true},
         "btn_ok",
         true,
         {-1, 0, 1}},
        {"a bound macro is shown as stored",
         {1, 2, 7},
         {},
         {1, 3, "7", false},
         "btn_ok",
         true,
         {1, 2, 7}},
        {"a row chosen",
         {-1, 0, 1},
         [](CRV_5_SelectMacro&, ui::CPaintManagerUI& pm) {
             EXPECT_TRUE(pm.FindControl<ui::CListUI>("list_macro")->GetItemAt(2)->Activate());
         },
         {2, 1, "1", true},
         "btn_ok",
         true,
         {2, 0, 1}},
        {"0 becomes 1", {0, 0, 5}, TypeCount("0"), {0, 1, "1", true}, "btn_ok", true, {0, 0, 1}},
        {"300 becomes 255",
         {0, 0, 5},
         TypeCount("300"),
         {0, 1, "255", true},
         "btn_ok",
         true,
         {0, 0, 255}},
        {"an emptied field becomes 1",
         {0, 0, 5},
         TypeCount(""),
         {0, 1, "1", true},
         "btn_ok",
         true,
         {0, 0, 1}},
        {"letters cannot be typed",
         {0, 0, 5},
         TypeCount("1a2"),
         {0, 1, "12", true},
         "btn_ok",
         true,
         {0, 0, 12}},
        {"a pasted letter is filtered out",
         {0, 0, 5},
         [](CRV_5_SelectMacro&, ui::CPaintManagerUI& pm) {
             ui::CEditUI& edit = CountField(pm);
             edit.SetFocus();
             edit.UserSetText("4x2", 1);
             EXPECT_EQ(edit.GetCaretPos(), 2);
             pm.SetFocus(nullptr);
         },
         {0, 1, "42", true},
         "btn_ok",
         true,
         {0, 0, 42}},
        {"a count typed and not left yet counts on OK",
         {0, 0, 5},
         [](CRV_5_SelectMacro&, ui::CPaintManagerUI& pm) {
             ui::CEditUI& edit = CountField(pm);
             edit.SetFocus();
             edit.SetSelAll();
             edit.UserTypeText("12");
         },
         {0, 1, "12", true},
         "btn_ok",
         true,
         {0, 0, 12}},
        {"repeat_2 hides the count row",
         {0, 0, 9},
         Choose("repeat_2"),
         {0, 2, "9", false},
         "btn_ok",
         true,
         {0, 1, 9}},
        {"back to repeat_1 shows it with the count kept",
         {0, 0, 9},
         [](CRV_5_SelectMacro& picker, ui::CPaintManagerUI& pm) {
             Choose("repeat_3")(picker, pm);
             EXPECT_FALSE(pm.FindControl("hor_loop_time")->IsVisible());
             Choose("repeat_1")(picker, pm);
         },
         {0, 1, "9", true},
         "btn_ok",
         true,
         {0, 0, 9}},
        // A damaged or imported profile may hold anything.
        {"starting values out of range are bounded",
         {3, 7, 0},
         {},
         {-1, 1, "1", true},
         "btn_ok",
         true,
         {-1, 0, 1}},
        {"a count above 255 from the slot",
         {-5, -1, 1000},
         {},
         {-1, 1, "255", true},
         "btn_ok",
         true,
         {-1, 0, 255}},
        {"cancel after changes",
         {1, 2, 7},
         [](CRV_5_SelectMacro& picker, ui::CPaintManagerUI& pm) {
             EXPECT_TRUE(pm.FindControl<ui::CListUI>("list_macro")->GetItemAt(0)->Activate());
             Choose("repeat_1")(picker, pm);
             TypeCount("42")(picker, pm);
         },
         {0, 1, "42", true},
         "btn_cancel",
         false,
         {1, 2, 7}},
        {"the close button",
         {1, 0, 3},
         Choose("repeat_2"),
         {1, 2, "3", false},
         "btn_exit",
         false,
         {1, 0, 3}},
        {"the window's own close", {1, 0, 3}, {}, {1, 1, "3", true}, "", false, {1, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MacroChoice choice;
        const bool ok = Run(c.start, c.act, c.shown, c.end, choice);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(choice.index, c.chosen.index);
        EXPECT_EQ(choice.loopMode, c.chosen.loopMode);
        EXPECT_EQ(choice.loopCount, c.chosen.loopCount);
    }
}

// The picker is centred on its owner, with the focus in its count field, and the row of a
// bound macro is selected without an "itemselect", which the page would take for the user's
// choice.
TEST_F(SelectMacroTest, OpensCentredWithTheBoundRowSelectedSilently) {
    owner_.MoveWindow(100, 50, 800, 600);
    struct Catcher : ui::INotifyUI {
        int itemselects = 0;
        void Notify(ui::TNotifyUI& msg) override {
            if (msg.sType == ui::kNotifyItemSelect) ++itemselects;
        }
    } catcher;
    MacroChoice choice{2, 0, 1};
    WithUser<CRV_5_SelectMacro>(
        [&] { return macro::PickMacro(owner_, *store_, choice); },
        {[&](CRV_5_SelectMacro& picker, ui::CPaintManagerUI& pm) {
            const ui::Rect rc = picker.GetWindowRect();
            EXPECT_EQ(rc.left + rc.Width() / 2, 100 + 400);
            EXPECT_EQ(rc.top + rc.Height() / 2, 50 + 300);
            EXPECT_EQ(picker.GetOwner(), owner_.GetHWND());
            EXPECT_EQ(pm.FindControl<ui::CListUI>("list_macro")->GetCurSel(), 2);
            // The count field has the focus, ready for typing; that is all that was raised.
            EXPECT_EQ(pm.GetFocus(), pm.FindControl("edit_loop_time"));
            EXPECT_EQ(pm.GetNotifyCount(), 1u) << "notifications raised while opening";
            pm.AddNotifier(&catcher);
            Click(pm, "btn_cancel");
        }});
    EXPECT_EQ(catcher.itemselects, 0);
}

TEST_F(SelectMacroTest, EscapeEndsItAsCancel) {
    MacroChoice choice{1, 0, 3};
    const bool ok = WithUser<CRV_5_SelectMacro>(
        [&] { return macro::PickMacro(owner_, *store_, choice); },
        {[](CRV_5_SelectMacro& picker, ui::CPaintManagerUI& pm) {
            Choose("repeat_2")(picker, pm);
            // A key other than Escape is left to the focused control.
            EXPECT_EQ(picker.SendMessage(ui::kMsgKeyDown, 'A'), 0);
            EXPECT_NE(picker.SendMessage(ui::kMsgKeyDown, os::vk::kEscape), 0);
        }});
    EXPECT_FALSE(ok);
    EXPECT_EQ(choice.loopMode, 0);
}

TEST_F(SelectMacroTest, WithoutItsSkinThePickerGivesNoChoice) {
    ui::CPaintManagerUI::SetResourcePath("/nonexistent/");
    int idle = 0;
    loop_.SetIdleHandler([&](int) {
        ++idle;
        return false;
    });
    MacroChoice choice{1, 2, 7};
    EXPECT_FALSE(macro::PickMacro(owner_, *store_, choice));
    EXPECT_EQ(choice.index, 1);
    EXPECT_EQ(choice.loopMode, 2);
    EXPECT_EQ(choice.loopCount, 7);
    EXPECT_EQ(idle, 0) << "an empty dialog was run modally";
    EXPECT_TRUE(owner_.IsEnabled());
}

}  // namespace
