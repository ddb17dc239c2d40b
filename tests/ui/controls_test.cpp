// SPDX-License-Identifier: MIT
// Controls inside a built window: which calls raise which notifications, option groups, edits,
// lists, combo boxes, focus and deferred notifications.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "tests/ui/ui_fixture.h"
#include "ui/check_box_ui.h"
#include "ui/color_palette_ui.h"
#include "ui/combo_ui.h"
#include "ui/dialog_builder.h"
#include "ui/list_container_element_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/list_ui.h"
#include "ui/option_ui.h"
#include "ui/rich_edit_ui.h"
#include "ui/slider_ui.h"
#include "ui/tab_layout_ui.h"

namespace ui_test {
namespace {

using ui::CControlUI;

// Gives each test a fresh main window, a recorder of its notifications and five list rows of 30
// pixels. Tests act on controls either by the calls a program makes or by those that stand for the
// user, then compare the recorded types, senders and values. Deferred work needs the event loop to
// run before it shows, and a test that checks several actions clears the recorder between them.
class ControlsTest : public UiTest {
  protected:
    void SetUp() override {
        main = MakeMain();
        main->GetPaintManager()->AddNotifier(&rec);
        auto* list = main->Find<ui::CListUI>("list");
        for (int i = 0; i < 5; ++i) {
            auto* row = new ui::CListLabelElementUI;
            row->SetText("row " + std::to_string(i));
            row->SetFixedHeight(30);
            list->Add(row);
        }
        // Drops whatever building the window and filling the list may have raised, so a test sees
        // only its own notifications.
        rec.seen.clear();
    }
    std::unique_ptr<TestWindow> main;
    Recorder rec;
};

// Code that loads settings into controls relies on this: if a setter notified, the handlers would
// take the loaded values for the user's changes.
TEST_F(ControlsTest, ProgrammaticChangesRaiseNothing) {
    struct Case {
        const char* what;
        std::function<void(TestWindow&)> act;
        std::function<bool(TestWindow&)> changed;
    };
    // The cases share one window and run in order, so a change stays for the later ones. Where a
    // call takes flags, false turns its notification off.
    const Case cases[] = {
        {"option", [](TestWindow& w) { w.Find<ui::COptionUI>("opt_2")->Selected(true, false); },
         [](TestWindow& w) { return w.Find<ui::COptionUI>("opt_2")->IsSelected(); }},
        {"check box", [](TestWindow& w) { w.Find<ui::CCheckBoxUI>("check")->SetCheck(true); },
         [](TestWindow& w) { return w.Find<ui::CCheckBoxUI>("check")->GetCheck(); }},
        {"combo", [](TestWindow& w) { w.Find<ui::CComboUI>("combo")->SelectItem(1, false, false); },
         [](TestWindow& w) { return w.Find<ui::CComboUI>("combo")->GetCurSel() == 1; }},
        {"list", [](TestWindow& w) { w.Find<ui::CListUI>("list")->SelectItem(3, false, false); },
         [](TestWindow& w) { return w.Find<ui::CListUI>("list")->GetCurSel() == 3; }},
        {"tab", [](TestWindow& w) { w.Find<ui::CTabLayoutUI>("tabs")->SelectItem(0, false); },
         [](TestWindow& w) { return w.Find<ui::CTabLayoutUI>("tabs")->GetCurSel() == 0; }},
        {"slider", [](TestWindow& w) { w.Find<ui::CSliderUI>("slider")->SetValue(200); },
         [](TestWindow& w) { return w.Find<ui::CSliderUI>("slider")->GetValue() == 200; }},
        {"edit", [](TestWindow& w) { w.Find<ui::CRichEditUI>("edit")->SetText("12"); },
         [](TestWindow& w) { return w.Find<ui::CRichEditUI>("edit")->GetText() == "12"; }},
        {"palette",
         [](TestWindow& w) { w.Find<ui::CColorPaletteUI>("palette")->SetSelectColor(0x123456); },
         [](TestWindow& w) {
             // The colour was set without an alpha byte and is read back opaque.
             return w.Find<ui::CColorPaletteUI>("palette")->GetSelectColor() == 0xFF123456u;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.seen.clear();
        c.act(*main);
        // Delivers anything deferred, which would otherwise arrive after the check and go unseen.
        loop.RunUntilIdle();
        // Without this, a call that did nothing at all would pass as a silent one.
        EXPECT_TRUE(c.changed(*main));
        // The message is put together only when the check fails, so front() is not reached on an
        // empty list.
        EXPECT_TRUE(rec.seen.empty()) << rec.seen.front().type;
    }
}

TEST_F(ControlsTest, UserActionsRaiseTheirNotifications) {
    struct Case {
        const char* what;
        std::function<void(TestWindow&)> act;
        std::vector<std::string> types;
        os::WParam lastWParam;
    };
    // Types are listed in the order they arrive, and the number belongs to the last. It is the new
    // state for the option and the check box, the index for the combo and the list row, and the
    // opaque colour for the palette. The slider is asked for 999 and reports 360, its maximum. The
    // combo's SelectItem notifies here because the flags are left at their defaults.
    const Case cases[] = {
        {"button", [](TestWindow& w) { w.Find("ok_btn")->Activate(); }, {"click"}, 0},
        {"option",
         [](TestWindow& w) { w.Find("opt_2")->Activate(); },
         {"click", "selectchanged"},
         1},
        {"check box",
         [](TestWindow& w) { w.Find("check")->Activate(); },
         {"click", "checkclick"},
         1},
        {"slider",
         [](TestWindow& w) { w.Find<ui::CSliderUI>("slider")->UserSetValue(999); },
         {"valuechanged"},
         360},
        {"combo",
         [](TestWindow& w) { w.Find<ui::CComboUI>("combo")->SelectItem(1); },
         {"itemselect"},
         1},
        {"list row",
         [](TestWindow& w) { w.Find<ui::CListUI>("list")->GetItemAt(2)->Activate(); },
         {"itemclick", "setfocus", "itemselect"},
         2},
        {"edit enter",
         [](TestWindow& w) { w.Find<ui::CRichEditUI>("edit")->UserReturn(); },
         {"return"},
         0},
        {"palette drag",
         [](TestWindow& w) { w.Find<ui::CColorPaletteUI>("palette")->UserPickColor(0xFF, false); },
         {"colorchanged"},
         0xFF0000FF},
        {"palette release",
         [](TestWindow& w) { w.Find<ui::CColorPaletteUI>("palette")->UserPickColor(0xFF, true); },
         {"colorchangedbuttonup"},
         0xFF0000FF},
        {"hover",
         [](TestWindow& w) {
             w.Find("title")->DoMouseEnter();
             w.Find("title")->DoMouseLeave();
         },
         {"mouseenter", "mouseleave"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec.seen.clear();
        c.act(*main);
        EXPECT_EQ(rec.Types(), c.types);
        // The check above does not stop the test, so back() must be guarded against an empty list.
        if (!rec.seen.empty()) {
            EXPECT_EQ(rec.seen.back().wParam, c.lastWParam);
        }
    }
}

// IsVisible tells a control's own flag, while IsShown also needs each parent to be visible and its
// tab page to be the current one. A page that is not selected stays visible but is not shown.
TEST_F(ControlsTest, ShownFollowsParentsAndTabPages) {
    auto* tabs = main->Find<ui::CTabLayoutUI>("tabs");
    EXPECT_TRUE(main->Find("tab_page_1")->IsShown());
    EXPECT_FALSE(main->Find("tab_page_0")->IsShown());
    tabs->SelectItem(0, false);
    EXPECT_TRUE(main->Find("tab_page_0")->IsShown());
    EXPECT_TRUE(main->Find("tab_page_1")->IsVisible());
    EXPECT_FALSE(main->Find("tab_page_1")->IsShown());
    // The slider's own flag is left alone, so it would be shown again with its parent.
    main->Find("page")->SetVisible(false);
    EXPECT_TRUE(main->Find("slider")->IsVisible());
    EXPECT_FALSE(main->Find("slider")->IsShown());
}

TEST_F(ControlsTest, HiddenOrDisabledControlsIgnoreClicks) {
    main->Find("ok_btn")->SetEnabled(false);
    main->Find("opt_2")->SetVisible(false);
    // The return value tells the caller that the click was not taken; nothing is recorded and the
    // option keeps its state.
    EXPECT_FALSE(main->Find("ok_btn")->Activate());
    EXPECT_FALSE(main->Find("opt_2")->Activate());
    EXPECT_TRUE(rec.seen.empty());
    EXPECT_FALSE(main->Find<ui::COptionUI>("opt_2")->IsSelected());
}

TEST_F(ControlsTest, OptionGroupStaysExclusive) {
    auto* o1 = main->Find<ui::COptionUI>("opt_1");
    auto* o2 = main->Find<ui::COptionUI>("opt_2");
    auto* o3 = main->Find<ui::COptionUI>("opt_3");
    // Reads the options anew at each call, so it must not be used after one of them has been
    // removed.
    auto selected = [&] {
        return std::vector<bool>{o1->IsSelected(), o2->IsSelected(), o3->IsSelected()};
    };
    // The skin selects two of the group; the later one wins.
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, true}));

    o1->Selected(true, false);
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, false}));

    // A user choice: one "selectchanged", from the chosen option only.
    o2->Activate();
    EXPECT_EQ(selected(), (std::vector<bool>{false, true, false}));
    // The click and one "selectchanged". The option that lost its selection adds none, and neither
    // did the silent call to o1 before.
    ASSERT_EQ(rec.seen.size(), 2u);
    EXPECT_EQ(rec.seen[1].sender, "opt_2");

    // Clicking the selected option of a group keeps it and raises only the click.
    rec.seen.clear();
    o2->Activate();
    EXPECT_EQ(rec.Types(), std::vector<std::string>{"click"});
    EXPECT_TRUE(o2->IsSelected());

    // Deselecting with a notification reports the deselection.
    rec.seen.clear();
    // Code can leave a group with nothing selected, which a click cannot do.
    o2->Selected(false, true);
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].type, "selectchanged");
    // 0 stands for deselected here, where a user's choice gives 1.
    EXPECT_EQ(rec.seen[0].wParam, 0u);
    EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));

    // An option leaving the window leaves its group.
    auto* parent = o3->GetParent();
    parent->Remove(o3);
    // Selecting goes through the group to clear the others, so an entry left behind for the
    // removed option would be touched here.
    o1->Selected(true, false);
    EXPECT_EQ(main->GetPaintManager()->GetOptionGroup("g")->size(), 2u);
}

TEST_F(ControlsTest, TypingRunsTheTextHandlerAfterEachCharacter) {
    auto* edit = main->Find<ui::CRichEditUI>("edit");
    // A digit filter in the handler, as the DPI edits have: the caret goes to the end.
    main->Bind("textchanged", [edit](ui::TNotifyUI&) {
        // SetText raises no "textchanged" of its own, so the handler can rewrite the text without
        // calling itself again.
        std::string digits;
        for (char c : edit->GetText()) {
            if (c >= '0' && c <= '9') digits += c;
        }
        edit->SetText(digits);
        edit->MoveCaretToEnd();
    });
    edit->UserTypeText("12a4");
    EXPECT_EQ(edit->GetText(), "124");
    EXPECT_EQ(edit->GetCaretPos(), 3);
    // Four characters typed, four notifications: the rejected "a" is reported as well, since the
    // filter runs only after the character is in. The text goes 1, 12, 12a cut to 12, then 124.
    EXPECT_EQ(rec.Types(), std::vector<std::string>(4, "textchanged"));

    // Typing at the caret replaces the selection, counted in characters.
    edit->SetText("zäy");
    // Selects just the middle letter. It takes two bytes in UTF-8, so positions counted in bytes
    // would cut it in half.
    edit->SetSel(1, 2);
    edit->UserTypeText("8");
    EXPECT_EQ(edit->GetText(), "8");  // the handler filtered "z8y"

    edit->SetMaxChar(2);
    edit->SetText("");
    edit->UserTypeText("12345");
    // Typing stops at the limit of two characters and keeps the first ones.
    EXPECT_EQ(edit->GetText(), "12");
    edit->SetReadOnly(true);
    edit->UserTypeText("9");
    EXPECT_EQ(edit->GetText(), "12");
}

TEST_F(ControlsTest, ListSelectionFollowsRemovalsAndScrolls) {
    auto* list = main->Find<ui::CListUI>("list");
    list->SelectItem(3, false, false);
    // The same row stays selected, so its index drops from 3 to 2.
    list->RemoveAt(1);  // a row before the selection
    EXPECT_EQ(list->GetCurSel(), 2);
    list->RemoveAt(2);  // the selected row
    // Removing the selected row clears the selection and does not pass it to a neighbour.
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_EQ(list->GetCount(), 3);
    for (int i = 0; i < list->GetCount(); ++i) {
        // Rows keep their own index, which has to be renumbered after each removal to match their
        // place.
        EXPECT_EQ(dynamic_cast<ui::IListItemUI*>(list->GetItemAt(i))->GetIndex(), i);
    }
    EXPECT_TRUE(rec.seen.empty());

    // Out of range clears the selection without a notification.
    list->SelectItem(0, false, false);
    // Notifications are left on in this call, so the silence checked below comes from the index
    // being refused.
    EXPECT_FALSE(list->SelectItem(7));
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_TRUE(rec.seen.empty());

    // Rows built from a row skin, 30 pixels high, in a 66 pixel list.
    list->RemoveAll();
    ui::CDialogBuilder builder;
    for (int i = 0; i < 6; ++i) {
        auto* row = dynamic_cast<ui::CListContainerElementUI*>(builder.Create("test_row.xml"));
        ASSERT_NE(row, nullptr);
        row->FindSubControl("delay")->SetText(std::to_string(i));
        list->Add(row);
    }
    // Scrolling works from the rows' positions, so the new rows must be laid out first.
    main->GetPaintManager()->UpdateNow();
    EXPECT_EQ(list->GetPos().Height(), 66);
    list->EnsureVisible(4);
    // Scrolls just far enough to bring the row's lower edge into view: row 4 ends at 150, and 150
    // - 66 = 84.
    EXPECT_EQ(list->GetScrollPos(), 4 * 30 + 30 - 66);
    list->EnsureVisible(0);
    EXPECT_EQ(list->GetScrollPos(), 0);
    list->EndDown();
    // The end of the content: six rows make 180, less the 66 in view, so 114.
    EXPECT_EQ(list->GetScrollPos(), 6 * 30 - 66);
    // Lets the layout that follows a scroll run, so that the positions compared next are current.
    loop.RunUntilIdle();
    EXPECT_EQ(list->GetItemAt(5)->GetPos().bottom, list->GetPos().bottom);
    EXPECT_EQ(
        dynamic_cast<ui::CContainerUI*>(list->GetItemAt(2))->FindSubControl("delay")->GetText(),
        "2");
}

TEST_F(ControlsTest, ComboShowsTheSelectedItemsText) {
    // The items name their texts by language key, so a language has to be loaded before "A one"
    // can appear.
    ui::CResourceManager::GetInstance()->LoadLanguage("lan/T1.xml");
    auto* combo = main->Find<ui::CComboUI>("combo");
    EXPECT_EQ(combo->GetText(), "");
    combo->SelectItem(0, false, false);
    EXPECT_EQ(combo->GetText(), "A one");
    // A negative index (the language combos are asked for -2) leaves no selection.
    EXPECT_FALSE(combo->SelectItem(-2, false, false));
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_TRUE(rec.seen.empty());
}

TEST_F(ControlsTest, FocusMovesWithSetAndKillNotifications) {
    auto* edit = main->Find("edit");
    edit->SetFocus();
    main->Find("slider")->SetFocus();
    // The first call has no earlier focus to take away and raises one notification; the second
    // raises two, with the loss before the gain.
    ASSERT_EQ(rec.seen.size(), 3u);
    EXPECT_EQ(rec.seen[0].type + ":" + rec.seen[0].sender, "setfocus:edit");
    EXPECT_EQ(rec.seen[1].type + ":" + rec.seen[1].sender, "killfocus:edit");
    EXPECT_EQ(rec.seen[2].type + ":" + rec.seen[2].sender, "setfocus:slider");

    // Hiding the focused control takes the focus away, as the user would see it.
    rec.seen.clear();
    main->Find("page")->SetVisible(false);
    // The slider sits on the hidden page. No other control gets the focus in its place, so there
    // is no "setfocus".
    EXPECT_EQ(rec.Types(), std::vector<std::string>{"killfocus"});
    EXPECT_EQ(main->GetPaintManager()->GetFocus(), nullptr);
}

TEST_F(ControlsTest, DeferredNotificationsArriveLaterAndNeverFromDeletedControls) {
    ui::CPaintManagerUI* pm = main->GetPaintManager();
    // The last argument defers delivery until the loop runs, which is why the recorder is still
    // empty right after both calls.
    pm->SendNotify(main->Find("ok_btn"), "custom", 5, 0, true);
    pm->SendNotify(main->Find("tall_btn"), "custom", 6, 0, true);
    EXPECT_TRUE(rec.seen.empty());
    // The second notification is already queued when its sender goes, so removing a control must
    // also drop what still waits in its name.
    main->Find("tall_btn")->GetParent()->Remove(main->Find("tall_btn"));
    loop.RunUntilIdle();
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].sender, "ok_btn");
    EXPECT_EQ(rec.seen[0].wParam, 5u);
}

// What a slider's values stand for, as its skin says: straight between the points and beyond
// the end ones, back to the nearest value within the range, the smallest change of a step. A
// scale that does not rise at each point, or has one point, is none: a value stands for itself.
TEST(ValueScale, StandsForWhatTheSkinSaysAndBackWithinTheRange) {
    ui::CSliderUI dpi;
    dpi.SetAttribute("min", "1");
    dpi.SetAttribute("max", "360");
    // Three points make two straight parts: (10000 - 50) / (200 - 1) = 50 for each value up to
    // 200, then (26000 - 10000) / (360 - 200) = 100.
    dpi.SetAttribute("valuescale", "1:50,200:10000,360:26000");
    // 16 is fifteen values above the first point: 50 + 15 * 50 = 800. Values 0 and 361 lie outside
    // the range and carry on the slope of the nearest part.
    const std::pair<int, int> scaled[] = {{1, 50},      {16, 800}, {200, 10000}, {201, 10100},
                                          {360, 26000}, {0, 0},    {361, 26100}};
    for (const auto& [value, stands] : scaled) EXPECT_EQ(dpi.ScaledValue(value), stands) << value;
    // 812 is 12 from 800 and 38 from 850, so it goes back to 16, while 830 is nearer to 850 and
    // gives 17. Results are held to the range 1 to 360, even for 0, which the scale itself would
    // place at value 0.
    const std::pair<int, int> back[] = {{800, 16},    {812, 16},    {830, 17}, {10100, 201},
                                        {25990, 360}, {99999, 360}, {0, 1},    {-5, 1}};
    for (const auto& [stands, value] : back) EXPECT_EQ(dpi.ValueForScaled(stands), value) << stands;
    // The flatter part decides: one value is worth 50 there and 100 in the upper part.
    EXPECT_EQ(dpi.ScaledStep(1), 50);
    EXPECT_EQ(dpi.ScaledStep(2), 100);

    for (const char* none : {"", "1:50", "1:50,1:60", "1:50,2:40", "1:50,x:60", "1:50;2:60"}) {
        SCOPED_TRACE(none);
        // A good scale is set first to show that a bad one removes it. Had it stayed in force, 16
        // would still stand for 800.
        dpi.SetAttribute("valuescale", "1:50,200:10000");
        dpi.SetAttribute("valuescale", none);
        EXPECT_EQ(dpi.ScaledValue(16), 16);
        // With no scale, 400 stands for itself and is then held to the maximum of 360.
        EXPECT_EQ(dpi.ValueForScaled(400), 360);
        EXPECT_EQ(dpi.ScaledStep(3), 3);
    }
}

}  // namespace
}  // namespace ui_test
