// SPDX-License-Identifier: MIT
// Assigning functions to buttons: the function menu beside a caption, the catalogue's codes, the
// one-left-click rule, the key-combination and macro dialogs, and the macro buttons bound again
// after the macro list has changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "macro/macro_store.h"
#include "macro_ui/rv_5_macro_wnd.h"
#include "os/clock.h"
#include "os/keyboard_layout.h"
#include "page/button_functions.h"
#include "platform/hook_entry_points.h"
#include "tests/page/page_fixture.h"
#include "ui/check_box_ui.h"
#include "ui/edit_ui.h"
#include "ui/list_ui.h"
#include "ui/menu_wnd.h"
#include "ui/view.h"

namespace {

using testing::ElementsAre;
using testing_support::PageTest;

// A headless view with a screen of a given size.
struct ScreenView : ui::IView {
    ui::Size screen{1920, 1080};
    ui::Size GetScreenSize() override { return screen; }
    ui::Rect GetWorkArea() override { return {0, 0, screen.cx, screen.cy}; }
};

class AssignTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        ui::SetView(&view_);
    }
    void TearDown() override {
        loop_.SetIdleHandler(nullptr);
        PageTest::TearDown();
        ui::SetView(nullptr);
    }
    void Edit(const std::function<void(model::ProfileSettings&)>& edit) {
        {
            std::lock_guard lock(hub_->State().mutex);
            edit(*hub_->State().current);
        }
        page_->RefreshPage();
    }
    // Clicks caption k + 1 and then the menu item `name`, as the main window hands it on.
    void Assign(int k, const std::string& name) {
        ASSERT_TRUE(Find(page::Numbered("rv_5_btn_key_%d", k + 1))->Activate());
        ASSERT_NE(page_->MenuWindow(), 0u);
        page_->AssignButtonFunction(name);
    }
    // Acts once on the dialog that is open now.
    void OnDialog(std::function<void(ui::CPaintManagerUI&)> act) {
        loop_.SetIdleHandler([act, done = false](int) mutable {
            ui::CWindowWnd* dialog = ui::CWindowWnd::CurrentModal();
            if (dialog == nullptr || done) return false;
            done = true;
            act(*dialog->GetPaintManager());
            return true;
        });
    }
    std::string Caption(int k) { return Find(page::Numbered("rv_5_btn_key_%d", k + 1))->GetText(); }

    ScreenView view_;
};

TEST_F(AssignTest, MenuOpensBesideTheCaptionOfButtonsOneToTwelve) {
    view_.screen = {1920, 3000};  // room below every button
    Started();
    const ui::Rect window = host_->GetWindowRect();
    ASSERT_TRUE(Find("rv_5_btn_key_2")->Activate());
    const os::WindowHandle first = page_->MenuWindow();
    ASSERT_NE(first, 0u);
    auto* menu = dynamic_cast<ui::CMenuWnd*>(ui::CWindowWnd::FromHandle(first));
    ASSERT_NE(menu, nullptr);
    const ui::Rect caption = Find("rv_5_btn_key_2")->GetPos();
    EXPECT_EQ(menu->GetWindowRect().left, window.left + caption.right);
    EXPECT_EQ(menu->GetWindowRect().top, window.top + caption.top);

    // Another click closes the first menu: there is only ever one.
    ASSERT_TRUE(Find("rv_5_btn_key_12")->Activate());
    EXPECT_NE(page_->MenuWindow(), first);
    EXPECT_EQ(ui::CWindowWnd::FromHandle(first), nullptr);
    // Buttons 13-18 only show their captions.
    for (int k = 13; k <= 18; ++k) {
        if (auto* m = ui::CWindowWnd::FromHandle(page_->MenuWindow())) m->DestroyWindow();
        Find(page::Numbered("rv_5_btn_key_%d", k))->Activate();
        EXPECT_EQ(page_->MenuWindow(), 0u) << k;
    }
}

TEST_F(AssignTest, NearTheBottomOfTheScreenTheMenuGoesUpAndStaysOnScreen) {
    Started();
    const ui::Rect caption = Find("rv_5_btn_key_12")->GetPos();
    ASSERT_TRUE(Find("rv_5_btn_key_12")->Activate());
    auto* menu = dynamic_cast<ui::CMenuWnd*>(ui::CWindowWnd::FromHandle(page_->MenuWindow()));
    ASSERT_NE(menu, nullptr);
    const int n = menu->GetVisibleItemCount();
    const int height = menu->GetWindowRect().Height();
    menu->DestroyMenu();

    // A screen on which the menu fits above the button but not below it.
    const ui::Rect window = host_->GetWindowRect();
    const int up = window.top + caption.top - page::kMenuItemHeight * n + 21;
    view_.screen = {1920, up + height + 40};
    host_->MoveWindow(window.left, window.top + std::max(0, -up) + 10, window.Width(),
                      window.Height());
    const ui::Rect moved = host_->GetWindowRect();
    const int expected = moved.top + caption.top - page::kMenuItemHeight * n + 21;
    view_.screen = {1920, std::max(expected + height, moved.top + caption.top + 1)};
    ASSERT_TRUE(Find("rv_5_btn_key_12")->Activate());
    menu = dynamic_cast<ui::CMenuWnd*>(ui::CWindowWnd::FromHandle(page_->MenuWindow()));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetWindowRect().top, expected);
    menu->DestroyMenu();

    // A screen lower than the menu: it starts at the top of the screen.
    view_.screen = {1920, height / 2};
    ASSERT_TRUE(Find("rv_5_btn_key_12")->Activate());
    menu = dynamic_cast<ui::CMenuWnd*>(ui::CWindowWnd::FromHandle(page_->MenuWindow()));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetWindowRect().top, 0);
}

// The dialogs placed beside the button that opened them, from a window at the bottom of an
// 800-pixel screen, lie inside it, as the menu does.
TEST_F(AssignTest, DialogsPlacedByTheirButtonStayOnTheScreen) {
    view_.screen = {1280, 800};
    Started();
    const ui::Rect window = host_->GetWindowRect();
    host_->MoveWindow(1280 - window.Width(), 800 - window.Height(), window.Width(),
                      window.Height());
    struct Case {
        const char* dialog;
        std::function<void()> open;
        const char* cancel;
    };
    const Case cases[] = {
        {"lighting colour", [&] { Find("rv_5_btn_light_color")->Activate(); }, "cancel_btn"},
        {"DPI colour 1", [&] { Find("rv_5_btn_dpi_color_1")->Activate(); }, "cancel_btn"},
        {"DPI colour 8", [&] { Find("rv_5_btn_dpi_color_8")->Activate(); }, "cancel_btn"},
        {"macro picker", [&] { Assign(11, "rv_5_select_macro"); }, "btn_cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        ui::Rect placed;
        OnDialog([&](ui::CPaintManagerUI& pm) {
            placed = ui::CWindowWnd::CurrentModal()->GetWindowRect();
            pm.FindControl(c.cancel)->Activate();
        });
        c.open();
        loop_.SetIdleHandler(nullptr);
        ASSERT_GT(placed.Height(), 0) << "the dialog did not open";
        EXPECT_GE(placed.left, 0);
        EXPECT_GE(placed.top, 0);
        EXPECT_LE(placed.right, 1280);
        EXPECT_LE(placed.bottom, 800);
    }
}

TEST_F(AssignTest, EveryMenuItemStoresItsCodeAndCaption) {
    Started();
    for (const page::ButtonFunctionEntry& entry : page::kButtonFunctions) {
        if (entry.menuItem == nullptr || entry.captionKey == nullptr) continue;
        SCOPED_TRACE(entry.menuItem);
        Assign(1, entry.menuItem);  // button 2: button 1 keeps the left click
        EXPECT_EQ(Current().buttons[1].function, entry.code);
        EXPECT_EQ(Find("rv_5_btn_key_2")->GetTextKey(), entry.captionKey);
        EXPECT_EQ(Applies(), 1);
    }
}

TEST_F(AssignTest, OneLeftClickMustRemain) {
    struct Case {
        int leftClickSlot;  // the only slot that holds the left click; -1 none
        int button;
        const char* item;
        bool refused;
    };
    const Case cases[] = {
        {0, 0, "rv_5_button_off", true},
        {0, 0, "rv_5_shortcut", true},
        {0, 0, "rv_5_select_macro", true},
        {0, 0, "rv_5_click", false},
        {0, 1, "rv_5_button_off", false},
        {12, 0, "rv_5_button_off", false},  // a left click on slot 13 counts
        {15, 0, "rv_5_button_off", false},
        {16, 0, "rv_5_button_off", true},  // one on slot 17 does not
        {-1, 3, "rv_5_forward", true},
    };
    Started();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leftClickSlot << " " << c.button << " " << c.item);
        Edit([&](model::ProfileSettings& p) {
            for (auto& slot : p.buttons) slot.function = 0;
            if (c.leftClickSlot >= 0)
                p.buttons[static_cast<std::size_t>(c.leftClickSlot)].function = 1;
        });
        const model::ProfileSettings before = Current();
        Applies();
        boxes_.clear();
        Assign(c.button, c.item);
        if (c.refused) {
            EXPECT_EQ(boxes_, std::vector<std::string>{"one_click_text"});
            EXPECT_TRUE(Current() == before);
            EXPECT_EQ(Applies(), 0);
            EXPECT_EQ(ui::CWindowWnd::CurrentModal(), nullptr);
        } else {
            EXPECT_TRUE(boxes_.empty());
            EXPECT_EQ(Applies(), 1);
        }
    }
}

// A hook library that captures: the editor takes the keys it posts.
std::int32_t HookOk() {
    return 1;
}
std::int32_t HookOkFor(os::WindowHandle) {
    return 1;
}
std::int32_t HookOkWith(std::int32_t) {
    return 1;
}

TEST_F(AssignTest, KeyCombinationComesFromTheShortcutEditor) {
    platform::HookEntryPoints hooks;
    hooks.installhook = HookOkFor;
    hooks.removehook = HookOk;
    hooks.enablehook = HookOkWith;
    Started().SetHookLibrary(&hooks);
    os::KeyboardLayout::SetCurrent(os::KeyboardLayout::FromNames("us"));
    // S taken by a key press through the hook, then Ctrl and Alt checked.
    OnDialog([](ui::CPaintManagerUI& pm) {
        pm.FindControl("edit_key")->Activate();
        os::SendMessage(pm.GetPaintWindow(), platform::kMsgHookEvent, 'S', 0);
        static_cast<ui::CCheckBoxUI*>(pm.FindControl("check_flag_1"))->SetCheck(true, true);
        static_cast<ui::CCheckBoxUI*>(pm.FindControl("check_flag_3"))->SetCheck(true, true);
        pm.FindControl("btn_ok")->Activate();
    });
    Assign(4, "rv_5_shortcut");
    model::ButtonSlot slot = Current().buttons[4];
    EXPECT_EQ(slot.function, model::kFunctionKeyCombo);
    EXPECT_EQ(slot.keyModifiers, 0x05);
    EXPECT_EQ(slot.keyCode & 0xFF, 0x16u);
    EXPECT_EQ(Caption(4), "Ctrl+Alt+S");
    EXPECT_EQ(Applies(), 1);

    // Cancel changes nothing; OK with neither key nor modifier leaves the function alone.
    for (const char* button : {"btn_cancel", "btn_ok"}) {
        SCOPED_TRACE(button);
        Edit([](model::ProfileSettings& p) {
            p.buttons[5].function = 4;
            p.buttons[5].keyModifiers = 0;
        });
        Applies();
        OnDialog([button](ui::CPaintManagerUI& pm) { pm.FindControl(button)->Activate(); });
        Assign(5, "rv_5_shortcut");
        EXPECT_EQ(Current().buttons[5].function, 4);
        EXPECT_EQ(Caption(5), "Forward");
        EXPECT_EQ(Applies(), 0);
    }
    os::KeyboardLayout::SetCurrent(nullptr);
}

TEST_F(AssignTest, MacroComesFromThePicker) {
    Started();
    for (const char16_t* name : {u"Reload", u"Build"}) {
        macro::MacroRecord record;
        record.SetName(name);
        record.actionCount = 3;
        record.actions[2].delay = 77;
        hub_->Macros().Append(record);
    }
    OnDialog([](ui::CPaintManagerUI& pm) {
        static_cast<ui::CListUI*>(pm.FindControl("list_macro"))->SelectItem(1, false, true);
        auto* count = static_cast<ui::CEditUI*>(pm.FindControl("edit_loop_time"));
        count->SetFocus();
        count->UserSetText("3");
        pm.FindControl("btn_ok")->SetFocus();
        pm.FindControl("btn_ok")->Activate();
    });
    Assign(6, "rv_5_select_macro");
    const model::ButtonSlot slot = Current().buttons[6];
    EXPECT_EQ(slot.function, model::kFunctionMacro);
    EXPECT_EQ(slot.macroIndex, 1);
    EXPECT_EQ(slot.macroLoopMode, 0);
    EXPECT_EQ(slot.macroLoopCount, 3);
    EXPECT_EQ(model::FixedText(slot.macroName), u"Build");
    EXPECT_EQ(slot.macroActionCount, 3);
    EXPECT_EQ(slot.macroActions[2].delay, 77);
    EXPECT_EQ(Caption(6), "Macro: Build");
    EXPECT_EQ(Applies(), 1);

    // OK without a row, and Cancel, change nothing.
    for (const char* button : {"btn_ok", "btn_cancel"}) {
        SCOPED_TRACE(button);
        OnDialog([button](ui::CPaintManagerUI& pm) { pm.FindControl(button)->Activate(); });
        Assign(7, "rv_5_select_macro");
        EXPECT_EQ(Current().buttons[7].function, 0);
        EXPECT_EQ(Applies(), 0);
    }
}

// A dialog of an assignment stays open while varokctl or the mouse selects another profile,
// or the profile goes: what it returns belongs to the profile whose button was clicked. It
// reaches the mouse only while that profile is current, and is otherwise saved to it; the
// left-click rule holds for that profile as it is when the dialog closes; a profile that is
// gone takes nothing, and the user is told.
TEST_F(AssignTest, ADialogsChoiceGoesToTheProfileItWasOpenedFor) {
    platform::HookEntryPoints hooks;
    hooks.installhook = HookOkFor;
    hooks.removehook = HookOk;
    hooks.enablehook = HookOkWith;
    model::ButtonSlot saved;  // profile 0's button 2 in the last save of pro.data
    Started([&](model::ProfileRecords records, const model::StoreHeader&) {
        saved = records[0]->buttons[2];
        return true;
    }).SetHookLibrary(&hooks);
    os::KeyboardLayout::SetCurrent(os::KeyboardLayout::FromNames("us"));
    macro::MacroRecord record;
    record.SetName(u"Reload");
    record.actionCount = 1;
    hub_->Macros().Append(record);
    enum class Meanwhile { kSelectOther, kTakeLeftClick, kDeleteIt };
    struct Case {
        const char* item;
        Meanwhile meanwhile;
        std::uint8_t stored;  // profile 0's button 2 after OK
        const char* box;      // the message shown, if any
    };
    const Case cases[] = {
        {"rv_5_select_macro", Meanwhile::kSelectOther, model::kFunctionMacro, nullptr},
        {"rv_5_shortcut", Meanwhile::kSelectOther, model::kFunctionKeyCombo, nullptr},
        {"rv_5_select_macro", Meanwhile::kTakeLeftClick, 1, "one_click_text"},
        {"rv_5_select_macro", Meanwhile::kDeleteIt, 0, "profile_gone_text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << " " << static_cast<int>(c.meanwhile));
        while (hub_->Profiles().size() > 1) hub_->DeleteCurrentProfile();
        hub_->AddProfile(u"Other");
        ASSERT_TRUE(hub_->SelectProfile(0));
        // Buttons 1 and 3 hold the left click.
        Edit([](model::ProfileSettings& p) { p.buttons[2].function = 1; });
        const model::ProfileSettings other = *hub_->Profiles()[1];
        boxes_.clear();
        Applies();
        OnDialog([&](ui::CPaintManagerUI& pm) {
            switch (c.meanwhile) {
                case Meanwhile::kSelectOther:
                    ASSERT_TRUE(hub_->SelectProfile(1));
                    page_->RefreshPage();
                    break;
                case Meanwhile::kTakeLeftClick:
                    Edit([](model::ProfileSettings& p) { p.buttons[0].function = 0; });
                    break;
                case Meanwhile::kDeleteIt:
                    ASSERT_TRUE(hub_->DeleteCurrentProfile());
                    page_->RefreshPage();
                    break;
            }
            if (auto* list = static_cast<ui::CListUI*>(pm.FindControl("list_macro")))
                list->SelectItem(0, false, true);
            if (ui::CControlUI* key = pm.FindControl("edit_key")) {
                key->Activate();
                os::SendMessage(pm.GetPaintWindow(), platform::kMsgHookEvent, 'S', 0);
            }
            pm.FindControl("btn_ok")->Activate();
        });
        Assign(2, c.item);
        ASSERT_EQ(ui::CWindowWnd::CurrentModal(), nullptr);
        WaitForSaves();
        EXPECT_EQ(boxes_,
                  c.box != nullptr ? std::vector<std::string>{c.box} : std::vector<std::string>{});
        EXPECT_EQ(Applies(), 0) << "the profile on the mouse did not change";
        if (c.meanwhile == Meanwhile::kDeleteIt) {
            ASSERT_EQ(hub_->Profiles().size(), 1u);
            EXPECT_TRUE(*hub_->Profiles()[0] == other);
            continue;
        }
        EXPECT_EQ(hub_->Profiles()[0]->buttons[2].function, c.stored);
        if (c.meanwhile == Meanwhile::kSelectOther) {
            EXPECT_TRUE(*hub_->Profiles()[1] == other);
            EXPECT_EQ(saved.function, c.stored);
            EXPECT_EQ(Caption(2), "Middle click") << "the page shows the other profile";
        }
    }
    os::KeyboardLayout::SetCurrent(nullptr);
}

TEST_F(AssignTest, MacroButtonsFollowTheMacroList) {
    Started();
    macro::MacroRecord kept;
    kept.SetName(u"Kept");
    kept.actionCount = 2;
    kept.actions[1].delay = 55;
    hub_->Macros().Append(kept);
    auto bind = [](model::ButtonSlot& slot, const char16_t* name) {
        slot.function = model::kFunctionMacro;
        model::SetFixedText(slot.macroName, name);
        slot.macroIndex = 4;
        slot.macroLoopCount = 9;
    };
    Edit([&](model::ProfileSettings& p) {
        bind(p.buttons[2], u"kept");   // found without regard to case
        bind(p.buttons[3], u"Gone");   // no such macro: back to its factory function
        bind(p.buttons[14], u"Gone");  // buttons 13-18 keep their copies
    });
    Applies();
    page_->RebindMacroButtons();
    const model::ProfileSettings p = Current();
    EXPECT_EQ(model::FixedText(p.buttons[2].macroName), u"Kept");
    EXPECT_EQ(p.buttons[2].macroActionCount, 2);
    EXPECT_EQ(p.buttons[2].macroActions[1].delay, 55);
    EXPECT_EQ(p.buttons[2].macroIndex, 4);
    EXPECT_EQ(p.buttons[2].macroLoopCount, 9);
    model::ButtonSlot factory;
    factory.function = model::kDefaultFunctions[3];
    factory.macroIndex = -1;
    EXPECT_TRUE(p.buttons[3] == factory);
    EXPECT_EQ(model::FixedText(p.buttons[14].macroName), u"Gone");
    EXPECT_EQ(Caption(2), "Macro: Kept");
    EXPECT_EQ(Caption(3), "Back");
    EXPECT_EQ(Applies(), 1);
    // The user is told which button went back; the profile on show goes without its name.
    EXPECT_EQ(boxes_, std::vector<std::string>{"macro_buttons_reset_text"});
    EXPECT_EQ(details_, std::vector<std::string>{"Buttons 4"});

    // Nothing reset, nothing to tell.
    boxes_.clear();
    page_->RebindMacroButtons();
    EXPECT_TRUE(boxes_.empty());
}

// A button once bound to a macro and then given another function keeps that function when the
// macro goes: its old macro copy is no binding.
TEST_F(AssignTest, AButtonGivenAnotherFunctionIsNoLongerTheMacroListsBusiness) {
    Started();
    macro::MacroRecord burst;
    burst.SetName(u"Burst");
    burst.actionCount = 1;
    hub_->Macros().Append(burst);
    OnDialog([](ui::CPaintManagerUI& pm) {
        static_cast<ui::CListUI*>(pm.FindControl("list_macro"))->SelectItem(0, false, true);
        pm.FindControl("btn_ok")->Activate();
    });
    Assign(1, "rv_5_select_macro");
    ASSERT_EQ(Current().buttons[1].function, model::kFunctionMacro);
    Assign(1, "rv_5_copy");
    const model::ProfileSettings before = Current();
    Applies();

    hub_->Macros().RemoveAt(0);
    page_->RebindMacroButtons();
    EXPECT_TRUE(Current() == before);
    EXPECT_EQ(Caption(1), "Copy");
    EXPECT_EQ(Applies(), 0);
    EXPECT_TRUE(boxes_.empty());
}

// The notice after the editor names the buttons that went back to their factory function, by
// profile when another profile than the one on show is among them.
TEST_F(AssignTest, TheNoticeNamesTheResetButtonsAndTheirProfiles) {
    struct Case {
        std::vector<std::vector<std::size_t>> gone;  // per profile: buttons bound to no macro
        std::size_t current;
        std::string detail;
    };
    const std::string all = "Buttons 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12";
    const Case cases[] = {
        {{{4, 1}, {}}, 0, "Buttons 2, 5"},
        {{{}, {2}}, 0, "Second: Buttons 3"},
        {{{0, 11}, {2}}, 1, "First: Buttons 1, 12\nSecond: Buttons 3"},
        {{{}, {}, {3}}, 0, "A name of more than \u2026: Buttons 4"},
        {{{0}, {0}, {0}, {0}, {0}},
         0,
         "First: Buttons 1\nSecond: Buttons 1\n"
         "A name of more than \u2026: Buttons 1\n"
         "Profile 4: Buttons 1\n\u2026"},
        {{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, 0, all},
    };
    const char16_t* names[] = {u"First", u"Second", u"A name of more than twenty characters",
                               u"Profile 4", u"Profile 5"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail);
        // Each case on a Data folder of its own making.
        host_.reset();
        page_.reset();
        hub_.reset();
        std::filesystem::remove_all(DataFolder());
        Started();
        for (std::size_t i = 1; i < c.gone.size(); ++i) hub_->AddProfile(names[i]);
        {
            std::lock_guard lock(hub_->State().mutex);
            for (std::size_t i = 0; i < c.gone.size(); ++i) {
                model::ProfileSettings& p = *hub_->Profiles()[i];
                p.SetName(names[i]);
                for (std::size_t k : c.gone[i]) {
                    p.buttons[k].function = model::kFunctionMacro;
                    model::SetFixedText(p.buttons[k].macroName, u"Gone");
                }
            }
        }
        hub_->SelectProfile(c.current);
        boxes_.clear();
        details_.clear();
        page_->RebindMacroButtons();
        EXPECT_EQ(boxes_, std::vector<std::string>{"macro_buttons_reset_text"});
        EXPECT_EQ(details_, std::vector<std::string>{c.detail});
    }
}

// The page's macro button opens the editor on the hub's macros, modal and centred on the main
// window; what the editor changed reaches the bound buttons once it has closed.
TEST_F(AssignTest, TheMacroButtonOpensTheEditorAndTheButtonsFollowIt) {
    Started();
    macro::MacroRecord burst;
    burst.SetName(u"Burst");
    burst.actionCount = 1;
    burst.actions[0].code = 0x04;
    burst.actions[0].kind = macro::kKindPress;
    burst.actions[0].delay = 1;
    hub_->Macros().Append(burst);
    Edit([](model::ProfileSettings& p) {
        p.buttons[2].function = model::kFunctionMacro;
        model::SetFixedText(p.buttons[2].macroName, u"Burst");
        p.buttons[2].macroActionCount = 1;
        p.buttons[2].macroIndex = 0;
    });
    Applies();
    bool shown = false;
    // Dialogs centre on their owner only while it shows.
    host_->ShowWindow(true);
    const ui::Rect main = host_->GetWindowRect();
    OnDialog([&](ui::CPaintManagerUI& pm) {
        auto* editor = dynamic_cast<macro::CRV_5_Macro*>(ui::CWindowWnd::CurrentModal());
        ASSERT_NE(editor, nullptr);
        shown = true;
        const ui::Rect at = editor->GetWindowRect();
        EXPECT_LE(std::abs((at.left + at.right) - (main.left + main.right)), 1);
        EXPECT_LE(std::abs((at.top + at.bottom) - (main.top + main.bottom)), 1);
        auto* list = pm.FindControl<ui::CListUI>("rv_5_macro_list");
        ASSERT_EQ(list->GetCount(), 1);
        list->SelectItem(0, false, true);
        pm.FindControl("rv_5_macro_insert_mouse_btn")->Activate();
        pm.FindControl("rv_5_macro_key2_btn")->Activate();
        pm.FindControl("btn_exit")->Activate();
    });
    ASSERT_TRUE(Find("rv_5_btn_macro")->Activate());
    EXPECT_TRUE(shown);
    const model::ProfileSettings p = Current();
    EXPECT_EQ(p.buttons[2].macroActionCount, 3);
    EXPECT_EQ(p.buttons[2].macroActions[1].code, 0xF2);
    EXPECT_EQ(p.buttons[2].macroActions[2].kind, macro::kKindRelease);
    EXPECT_EQ(Applies(), 1);
}

// End to end: a macro recorded in the editor (the hook library reporting keys and a click, the
// gaps on the clock), assigned to a button with the picker and applied, is what the emulated
// mouse holds for that button.
TEST_F(AssignTest, ARecordedMacroAssignedAndAppliedReachesTheMouse) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    mouse.Plug(emu::Transport::kCable);
    Started();
    platform::HookEntryPoints hooks;
    hooks.installhook = [](os::WindowHandle) { return 1; };
    hooks.removehook = [] { return 1; };
    hooks.enablehook = [](std::int32_t) { return 1; };
    hooks.enablemousehook = [](std::int32_t) { return 1; };
    page_->SetHookLibrary(&hooks);
    // The editor measures the gaps on the process clock.
    os::SetProcessClock(&clock_);
    struct Restore {
        ~Restore() { os::SetProcessClock(nullptr); }
    } restore;

    OnDialog([this](ui::CPaintManagerUI& pm) {
        auto* editor = dynamic_cast<macro::CRV_5_Macro*>(ui::CWindowWnd::CurrentModal());
        ASSERT_NE(editor, nullptr);
        pm.FindControl("rv_5_record_delay_btn")->Activate();
        pm.FindControl("rv_5_macro_record_btn")->Activate();  // adds a macro and records into it
        ASSERT_TRUE(editor->IsRecording());
        pm.FindControl("rv_5_macro_record_btn")->DoMouseLeave();
        const struct {
            std::uint32_t gap;
            os::WParam wParam;
            os::LParam lParam;
        } events[] = {{70, 'A', 0}, {250, 'A', 1}, {40, 0x201, 0}, {130, 0x202, 0}};
        for (const auto& e : events) {
            clock_.AdvanceMs(e.gap);
            editor->SendMessage(platform::kMsgHookEvent, e.wParam, e.lParam);
        }
        pm.FindControl("rv_5_macro_record_btn")->DoMouseEnter();
        pm.FindControl("rv_5_macro_record_btn")->Activate();
        pm.FindControl("btn_exit")->Activate();
    });
    ASSERT_TRUE(Find("rv_5_btn_macro")->Activate());
    ASSERT_EQ(hub_->Macros().Size(), 1u);
    EXPECT_EQ(hub_->Macros().At(0).actionCount, 4);

    OnDialog([](ui::CPaintManagerUI& pm) {
        static_cast<ui::CListUI*>(pm.FindControl("list_macro"))->SelectItem(0, false, true);
        pm.FindControl("btn_ok")->Activate();
    });
    Assign(2, "rv_5_select_macro");
    ASSERT_EQ(Current().buttons[2].function, model::kFunctionMacro);

    hub_->RequestWorker(device::kRequestApply);
    // The worker runs on its own thread (its waits on the virtual clock pass at once).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        loop_.RunUntilIdle();
        if (!Find("apply_ring")->IsVisible() && mouse.MacroOfButton(2).complete) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const emu::StoredMacro stored = mouse.MacroOfButton(2);
    ASSERT_TRUE(stored.complete);
    EXPECT_FALSE(stored.blocks.empty());
    // Press A 250 ms, release A 40 ms, left press 130 ms, left release 1 ms.
    EXPECT_THAT(stored.steps, ElementsAre(emu::MacroStep{0x04, false, 50, 2, 0, 0},
                                          emu::MacroStep{0x04, true, 40, 0, 0, 0},
                                          emu::MacroStep{0xF1, false, 30, 1, 0, 0},
                                          emu::MacroStep{0xF1, true, 1, 0, 0, 0}));
}

}  // namespace
