// SPDX-License-Identifier: MIT
// The skin builder: included files, defaults, fonts, the lang attribute, the headless layout
// and how it reports a skin it cannot fully build.
#include <gtest/gtest.h>

#include "tests/ui/ui_fixture.h"
#include "ui/button_ui.h"
#include "ui/dialog_builder.h"
#include "ui/label_ui.h"
#include "ui/list_container_element_ui.h"
#include "ui/slider_ui.h"
#include "ui/tab_layout_ui.h"

namespace ui_test {
namespace {

using BuilderTest = UiTest;

// Builds a whole window from a skin file and looks at what reached the manager and the controls.
// Controls are found by name only once the root has been attached. A root held by no manager, as
// in some tests below, is kept in a unique_ptr instead.
TEST_F(BuilderTest, BuildsIncludesDefaultsFontsAndLanguageKeys) {
    ui::CPaintManagerUI pm;
    ui::CDialogBuilder builder;
    ui::CControlUI* root = builder.Create("test_main.xml", nullptr, &pm);
    ASSERT_NE(root, nullptr);
    // A root alone does not prove a clean build, since the builder also returns one for a skin
    // with errors in it.
    EXPECT_TRUE(builder.GetErrors().empty()) << builder.GetLastErrorMessage();
    EXPECT_EQ(builder.GetRootName(), "Window");
    pm.AttachDialog(root);

    EXPECT_EQ(pm.GetInitSize(), (ui::Size{400, 300}));
    EXPECT_EQ(pm.GetCaptionRect(), (ui::Rect{0, 0, 0, 30}));
    ASSERT_NE(pm.GetDefaultFont(), nullptr);
    EXPECT_EQ(pm.GetDefaultFont()->size, 12);
    EXPECT_TRUE(pm.GetFont(1)->bold);

    // The Default element gives buttons a height unless they set their own.
    EXPECT_EQ(pm.FindControl("ok_btn")->GetFixedHeight(), 28);
    // The button's own 30 wins over the default of 28 seen on ok_btn.
    EXPECT_EQ(pm.FindControl("tall_btn")->GetFixedHeight(), 30);
    EXPECT_EQ(pm.FindControl<ui::CButtonUI>("ok_btn")->GetTextColor(), 0xFFE6E8EBu);
    EXPECT_EQ(pm.FindControl("root")->GetBkColor(), 0xFF16181Cu);

    // The included page sits in place and keeps its attributes.
    auto* slider = pm.FindControl<ui::CSliderUI>("slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetValue(), 16);
    EXPECT_EQ(slider->GetMaxValue(), 360);
    EXPECT_EQ(slider->GetVirtualWnd(), "Page");
    EXPECT_EQ(pm.FindControl<ui::CTabLayoutUI>("tabs")->GetCurSel(), 1);
    EXPECT_EQ(pm.FindControl<ui::CButtonUI>("slider"), nullptr);  // wrong kind: no control

    EXPECT_TRUE(pm.FindControl("title")->IsResourceText());
    const auto& keys = builder.GetLanguageKeys();
    for (const char* key : {"title_text", "ok_text", "ok_tip_text", "item_a_text"}) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key;
    }
    // Text written straight into the skin must not be listed as a language key.
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "plain"), keys.end());
}

TEST_F(BuilderTest, LaysOutFixedAndFlexibleChildren) {
    ui::CPaintManagerUI pm;
    ui::CDialogBuilder builder;
    pm.AttachDialog(builder.Create("test_main.xml", nullptr, &pm));
    // The layout needs a client size to share out. Edges are given as left, top, right, bottom, so
    // the title ends at 400 - 2 * 80 = 240.
    pm.SetClientSize({400, 300});
    // First row: the title takes what the two 80-pixel buttons leave.
    EXPECT_EQ(pm.FindControl("title")->GetPos(), (ui::Rect{0, 0, 240, 30}));
    // The row is 30 high, but the button keeps its fixed height of 28 and is not stretched.
    EXPECT_EQ(pm.FindControl("ok_btn")->GetPos(), (ui::Rect{240, 0, 320, 28}));
    EXPECT_EQ(pm.FindControl("opt_2")->GetPos(), (ui::Rect{50, 30, 100, 60}));
    EXPECT_EQ(pm.FindControl("list")->GetPos(), (ui::Rect{0, 104, 400, 170}));
    // The point lies inside 240 to 320 across and 0 to 28 down, so the lookup by point must give
    // the same control as the lookup by name.
    EXPECT_EQ(pm.FindControl(ui::Point{260, 10}), pm.FindControl("ok_btn"));
    // Hiding a child gives its room to the others at the next layout.
    pm.FindControl("ok_btn")->SetVisible(false);
    pm.UpdateNow();
    // With one button of 80 left, the title gets 400 - 80 = 320.
    EXPECT_EQ(pm.FindControl("title")->GetPos(), (ui::Rect{0, 0, 320, 30}));
}

// An error costs only the part it concerns. An unknown element goes together with its contents,
// while a label that was given a child stays and loses just the child.
TEST_F(BuilderTest, ReportsWhatItCannotBuildAndBuildsTheRest) {
    ui::CPaintManagerUI pm;
    ui::CDialogBuilder builder;
    ui::CControlUI* root = builder.Create("test_bad.xml", nullptr, &pm);
    ASSERT_NE(root, nullptr);
    pm.AttachDialog(root);
    EXPECT_NE(pm.FindControl("kept"), nullptr);
    EXPECT_NE(pm.FindControl("label_with_child"), nullptr);
    EXPECT_EQ(pm.FindControl("inside_unknown"), nullptr);
    EXPECT_EQ(pm.FindControl("child_of_label"), nullptr);
    const auto& errors = builder.GetErrors();
    // Fatal, because the checks below index the list. They also fix the order of the messages.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("unknown element Gadget"), std::string::npos);
    EXPECT_NE(errors[1].find("no_such_file.xml"), std::string::npos);
    EXPECT_NE(errors[2].find("cannot hold controls"), std::string::npos);

    EXPECT_EQ(builder.Create("no_such_skin.xml"), nullptr);
    // One error and not four: each build starts with an empty list, so errors must be read before
    // the next call.
    EXPECT_EQ(builder.GetErrors().size(), 1u);
    EXPECT_EQ(builder.CreateFromString("<Window><Button"), nullptr);
    EXPECT_EQ(builder.GetErrors().size(), 1u);
}

TEST_F(BuilderTest, IncludeRepeatsAndAFileThatIncludesItselfStops) {
    ui::CDialogBuilder builder;
    // No manager takes this tree, so the test has to free it.
    std::unique_ptr<ui::CControlUI> root(builder.CreateFromString(
        "<Window><VerticalLayout><Include source=\"test_page.xml\" count=\"2\"/>"
        "</VerticalLayout></Window>"));
    ASSERT_NE(root, nullptr);
    // The two are the copies of the page, so the control returned is the layout inside the Window
    // element and not one for the Window itself.
    EXPECT_EQ(dynamic_cast<ui::CContainerUI*>(root.get())->GetCount(), 2);

    std::unique_ptr<ui::CControlUI> loop(builder.Create("test_loop.xml"));
    ASSERT_NE(loop, nullptr);
    // The builder gives up at a depth limit with a single message, and still returns what it had
    // built.
    ASSERT_EQ(builder.GetErrors().size(), 1u);
    EXPECT_NE(builder.GetErrors()[0].find("nested too deep"), std::string::npos);
}

// A skin is a file anyone can edit: numbers past int, and sizes that add up past it, are held
// to the skin's limit and give a layout of sane edges.
TEST_F(BuilderTest, HostileNumbersAreClampedAndLaidOutWithoutOverflow) {
    const int limit = ui::kSkinNumberLimit;
    std::string rows;
    // Clamping each height is not enough, as the sum can still leave the range of int: with a
    // limit of 100000, 30000 rows would come to 3,000,000,000, above 2,147,483,647.
    for (int i = 0; i < 30000; ++i) rows += "<Control height=\"99999999999\"/>";
    ui::CPaintManagerUI pm;
    ui::CDialogBuilder builder;
    ui::CControlUI* root = builder.CreateFromString(
        "<Window size=\"2147483648,-2147483649\"><VerticalLayout childpadding=\"2147483647\">"
        "<Control name=\"a\" width=\"-2147483648\" height=\"2147483647\""
        " padding=\"-2147483649,2147483648,-1,100001\"/>"
        "<Control name=\"b\" pos=\"-2147483648,-1,2147483647,100001\" float=\"true\"/>" +
            rows + "<Control name=\"last\"/></VerticalLayout></Window>",
        nullptr, &pm);
    ASSERT_NE(root, nullptr);
    pm.AttachDialog(root);
    // A window size keeps its sign when it is clamped, unlike the control width checked below.
    EXPECT_EQ(pm.GetInitSize(), (ui::Size{limit, -limit}));
    ui::CControlUI* a = pm.FindControl("a");
    EXPECT_EQ(a->GetFixedWidth(), 0);  // no negative size
    EXPECT_EQ(a->GetFixedHeight(), limit);
    // The -1 is within the limit and comes through unchanged, while the other three are cut to the
    // nearer end.
    EXPECT_EQ(a->GetPadding(), (ui::Rect{-limit, limit, -1, limit}));
    // The width is right minus left after both were clamped: limit - (-limit).
    EXPECT_EQ(pm.FindControl("b")->GetFixedWidth(), 2 * limit);
    pm.SetClientSize({400, 300});
    const ui::Rect last = pm.FindControl("last")->GetPos();
    // The last control follows all the tall rows, so a sum that had wrapped to a negative number
    // would put it above the first.
    EXPECT_GE(last.top, a->GetPos().top);
    EXPECT_GE(last.Height(), 0);
    struct Case {
        const char* text;
        int value;
    };
    // Reading skips a leading space, takes a plus sign and stops at the first character that is
    // not a digit, so " +7px" gives 7. Text without a number gives 0.
    for (const Case c : {Case{"-2147483649", -limit},
                         {"2147483648", limit},
                         {"-1", -1},
                         {"100001", limit},
                         {" +7px", 7},
                         {"x", 0},
                         {"", 0}}) {
        EXPECT_EQ(ui::SkinInt(c.text), c.value) << c.text;
    }
}

TEST_F(BuilderTest, RowFileGivesItsListRow) {
    ui::CDialogBuilder builder;
    std::unique_ptr<ui::CControlUI> row(builder.Create("test_row.xml"));
    // This is only a view of the row, which the unique_ptr still owns. The cast gives null if the
    // file's root is of another kind.
    auto* element = dynamic_cast<ui::CListContainerElementUI*>(row.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetFixedHeight(), 30);
    ASSERT_NE(element->FindSubControl("action"), nullptr);
    EXPECT_TRUE(element->FindSubControl("action")->IsResourceText());
}

}  // namespace
}  // namespace ui_test
