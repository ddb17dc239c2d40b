// SPDX-License-Identifier: MIT
#include "page/dpi_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "model/profile_store.h"
#include "tests/page/page_fixture.h"
#include "ui/edit_ui.h"
#include "ui/option_ui.h"
#include "ui/slider_ui.h"

namespace {

using testing_support::PageTest;

// Steps are 50 DPI apart up to step 200, which is 10000, and 100 apart above it. "12345" gives 200
// + 2345 / 100 = 223. Numbers between two steps go down to the lower one: "75" is still step 1,
// and "10050" is still step 200.
TEST(DpiSection, TypedNumbersBecomeSteps) {
    struct Case {
        const char* text;
        // The largest DPI accepted, which depends on how the typing ended. The same "25000" gives
        // step 350 on Enter, where the bound is 26000, and step 340 on leaving, where it is 24000.
        int bound;
        int step;
    };
    // The lowest step is 1, so "30" and an empty text both give it. The thirty digits in the last
    // case don't fit in a 64-bit integer and have to end at the bound instead of wrapping around.
    const Case cases[] = {
        {"12345", page::kDpiBoundOnReturn, 223},
        {"25000", page::kDpiBoundOnReturn, 350},
        {"25000", page::kDpiBoundOnLeave, 340},
        {"26000", page::kDpiBoundOnReturn, 360},
        {"99999", page::kDpiBoundOnReturn, 360},
        {"24000", page::kDpiBoundOnLeave, 340},
        {"10049", page::kDpiBoundOnReturn, 200},
        {"10050", page::kDpiBoundOnReturn, 200},
        {"10100", page::kDpiBoundOnReturn, 201},
        {"30", page::kDpiBoundOnReturn, 1},
        {"50", page::kDpiBoundOnReturn, 1},
        {"", page::kDpiBoundOnLeave, 1},
        {"75", page::kDpiBoundOnReturn, 1},
        {"99", page::kDpiBoundOnReturn, 1},
        {"100", page::kDpiBoundOnReturn, 2},
        // A pasted run of digits longer than any number.
        {"123456789012345678901234567890", page::kDpiBoundOnLeave, 340},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(page::StepFromTypedDpi(c.text, c.bound), c.step);
    }
}

// Stages count from 1 in these helpers and in the control names, but from 0 in the profile: stage
// 4 is dpiX[3].
class DpiPageTest : public PageTest {
  protected:
    ui::CEditUI* Edit(int stage) {
        return Find<ui::CEditUI>(page::Numbered("rv_5_edit_dpi_%d", stage));
    }
    ui::CSliderUI* Slider(int stage) {
        return Find<ui::CSliderUI>(page::Numbered("rv_5_slider_dpi_%d", stage));
    }
    std::string Label(int stage) {
        return Find(page::Numbered("rv_5_label_dpi_%d", stage))->GetText();
    }
    // Types into the edit of `stage` as a user would: focus, select all, type.
    void Type(int stage, const std::string& text) {
        ui::CEditUI* edit = Edit(stage);
        // The focus is needed as well as the text: a later SetFocus on another edit counts as
        // leaving this one just because this one had it.
        edit->SetFocus();
        edit->SetSelAll();
        edit->UserTypeText(text);
    }
};

TEST_F(DpiPageTest, FirstViewShowsTheStoredStages) {
    model::ProfileList list;
    auto profile = std::make_unique<model::ProfileSettings>();
    profile->ResetToFactory();
    profile->SetName(u"Stored");
    // These are steps, not DPI: 24 is 1200, and 210 is 10000 + 10 * 100 = 11000. The last stage
    // holds 0, which has to show as "0" and not as the lowest step.
    profile->dpiX = {8, 24, 40, 60, 100, 210, 300, 0};
    // The stored stage counts from 0, so 3 selects the option for step 4.
    profile->dpiStage = 3;
    // Stored as 0x00BBGGRR, so red is 0x33. The button's background has the bytes the other way
    // round, with full alpha.
    profile->dpiColor[2] = 0x00112233;
    list.push_back(std::move(profile));
    ASSERT_TRUE(model::ProfileStore(DataFolder()).SaveStore(list, model::StoreHeader{}));
    Started();

    const int dpi[] = {400, 1200, 2000, 3000, 5000, 11000, 20000, 0};
    for (int stage = 1; stage <= 8; ++stage) {
        SCOPED_TRACE(stage);
        EXPECT_EQ(Label(stage), std::to_string(dpi[stage - 1]));
        EXPECT_EQ(Edit(stage)->GetText(), std::to_string(dpi[stage - 1]));
    }
    // The slider works in steps, so it stands at 24 where the label reads 1200.
    EXPECT_EQ(Slider(2)->GetValue(), 24);
    EXPECT_EQ(Slider(7)->GetValue(), 300);
    EXPECT_TRUE(Find<ui::COptionUI>("rv_5_option_dpi_step_4")->IsSelected());
    EXPECT_EQ(Find("rv_5_btn_dpi_color_3")->GetBkColor(), 0xFF332211u);
}

TEST_F(DpiPageTest, EnterAndLeavingTakeTheNumberWithTheirBounds) {
    Started();
    // Reading the number of applies also sets it back to zero. This call drops those from the
    // start, so the check at the end counts what the typing caused.
    Applies();
    Type(4, "12345");
    Edit(4)->UserReturn();
    EXPECT_EQ(Current().dpiX[3], 223);
    EXPECT_EQ(Slider(4)->GetValue(), 223);
    // The edit shows the DPI of the step that was taken, not the number typed: 12345 became step
    // 223, which is 12300.
    EXPECT_EQ(Edit(4)->GetText(), "12300");
    EXPECT_EQ(Label(4), "12300");

    // Enter keeps 25000; leaving the edit reads the same text again with the lower bound.
    Type(4, "25000");
    Edit(4)->UserReturn();
    EXPECT_EQ(Current().dpiX[3], 350);
    EXPECT_EQ(Edit(4)->GetText(), "25000");
    Edit(5)->SetFocus();
    EXPECT_EQ(Current().dpiX[3], 340);
    EXPECT_EQ(Edit(4)->GetText(), "24000");

    // An emptied edit that loses the focus is the lowest step.
    Type(5, "");
    // Typing an empty text presses no key, so the old number is still there and still selected.
    // The backspace deletes the selection.
    Edit(5)->UserBackspace();
    Edit(1)->SetFocus();
    EXPECT_EQ(Current().dpiX[4], 1);
    EXPECT_EQ(Edit(5)->GetText(), "50");
    EXPECT_EQ(Applies(), 0) << "typed DPI waits for an apply";
}

TEST_F(DpiPageTest, TypingKeepsOnlyDigits) {
    Started();
    ui::CEditUI* edit = Edit(2);
    edit->SetFocus();
    edit->SetText("");
    edit->UserTypeText("12a4");
    EXPECT_EQ(edit->GetText(), "124");
    // The refused letter must not move the caret, so it stands after three characters, not four.
    EXPECT_EQ(edit->GetCaretPos(), 3);
}

TEST_F(DpiPageTest, SliderShowsTheDpiAndSendsNothing) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    Started();
    Applies();
    // The emulated mouse is one shared object. What was written to it during the start is dropped,
    // so that the last check sees the slider's effect alone.
    mouse.ClearWrites();
    Slider(6)->UserSetValue(230);
    EXPECT_EQ(Current().dpiX[5], 230);
    EXPECT_EQ(Label(6), "13000");
    EXPECT_EQ(Edit(6)->GetText(), "13000");
    EXPECT_EQ(Applies(), 0);
    // Two seconds pass on the loop's clock, so an apply that was merely delayed would show up
    // here.
    loop_.AdvanceMs(2000);
    EXPECT_EQ(Applies(), 0);
    EXPECT_TRUE(mouse.Writes().empty());
}

// A reader hears which stage a slider or a field is of, and a slider's value in DPI, on the
// record's own scale at every step the slider takes.
TEST_F(DpiPageTest, SlidersAndFieldsAreNamedByStageAndSlidersReadInDpi) {
    Started();
    std::set<std::string> names;
    for (int stage = 1; stage <= 8; ++stage) {
        SCOPED_TRACE(stage);
        const std::string name = "Stage " + std::to_string(stage) + " DPI";
        EXPECT_EQ(Slider(stage)->GetAccessibleName(), name);
        EXPECT_EQ(Edit(stage)->GetAccessibleName(), name);
        names.insert(Find(page::Numbered("rv_5_btn_dpi_color_%d", stage))->GetAccessibleName());
        const ui::CSliderUI* slider = Slider(stage);
        for (int v = slider->GetMinValue(); v <= slider->GetMaxValue(); ++v) {
            // Both directions are checked at each step, since the scale changes its spacing at
            // 10000 DPI. ASSERT ends the test at the first wrong step, where EXPECT could report
            // hundreds.
            ASSERT_EQ(slider->ScaledValue(v), model::DpiFromStep(v)) << v;
            ASSERT_EQ(slider->ValueForScaled(model::DpiFromStep(v)), v);
        }
        // Step 1 is 50 DPI, and the top step, 360, is 26000, the same as the bound on Enter.
        EXPECT_EQ(slider->ScaledValue(slider->GetMinValue()), 50);
        EXPECT_EQ(slider->ScaledValue(slider->GetMaxValue()), page::kDpiBoundOnReturn);
        EXPECT_EQ(slider->ScaledStep(slider->GetChangeStep()), 50);
    }
    EXPECT_EQ(names.size(), 8u);
    EXPECT_EQ(Find("rv_5_btn_dpi_color_3")->GetAccessibleName(), "Stage 3 colour");
    // Step 230 lies above the change of spacing, where 50 DPI per step would give 11500 instead of
    // 13000.
    Slider(3)->UserSetValue(230);
    EXPECT_EQ(std::to_string(Slider(3)->ScaledValue(Slider(3)->GetValue())), Label(3));
}

TEST_F(DpiPageTest, StageChoiceAppliesAtOnce) {
    Started();
    Applies();
    ASSERT_TRUE(Find("rv_5_option_dpi_step_6")->Activate());
    EXPECT_EQ(Current().dpiStage, 5);
    EXPECT_EQ(Applies(), 1);
    // Choosing the stage that is already chosen changes nothing.
    ASSERT_TRUE(Find("rv_5_option_dpi_step_6")->Activate());
    // The count was set back by the read above, so 0 means that the second click caused no apply
    // of its own.
    EXPECT_EQ(Applies(), 0);
}

TEST_F(DpiPageTest, ResetRestoresFactoryStagesAndApplies) {
    Started();
    {
        // The lock ends with the block, before RefreshPage is called.
        std::lock_guard lock(hub_->State().mutex);
        model::ProfileSettings& p = *hub_->State().current;
        // The values differ from the factory's, so a reset that missed one of them would show. The
        // light mode is changed too, as a setting that the reset has to leave alone.
        p.dpiX = {100, 100, 100, 100, 100, 100, 100, 100};
        p.dpiStageEnabled.fill(1);
        p.dpiStage = 7;
        p.lightMode = 4;
    }
    page_->RefreshPage();
    // Drops the applies counted so far, so that exactly one remains for the reset.
    Applies();
    ASSERT_TRUE(Find("rv_5_btn_reset_dpi")->Activate());
    const model::ProfileSettings p = Current();
    EXPECT_EQ(p.dpiStage, 1);
    EXPECT_EQ(p.dpiStageEnabled[6], 0);
    EXPECT_EQ(p.dpiStageEnabled[7], 0);
    EXPECT_EQ(p.lightMode, 4) << "only the DPI stages are reset";
    EXPECT_TRUE(Find<ui::COptionUI>("rv_5_option_dpi_step_2")->IsSelected());
    EXPECT_EQ(Label(1), "800");
    EXPECT_EQ(Label(6), "22000");
    EXPECT_EQ(Label(7), "0");
    EXPECT_EQ(Edit(8)->GetText(), "0");
    EXPECT_EQ(Applies(), 1);
}

TEST_F(DpiPageTest, StageColourComesFromTheDialog) {
    Started();
    Applies();
    const model::Colour before = Current().dpiColor[2];
    struct Case {
        const char* swatch;
        const char* button;
        bool ok;
    };
    // Cancel has to come first, while the stage still has its old colour. After a confirmed run,
    // the comparison with `before` could no longer hold.
    for (const Case c : {Case{"mouse_dpi_color_13", "cancel_btn", false},
                         Case{"mouse_dpi_color_13", "confirm_btn", true}}) {
        SCOPED_TRACE(c.button);
        loop_.SetIdleHandler([&](int) {
            ui::CWindowWnd* dialog = ui::CWindowWnd::CurrentModal();
            if (dialog == nullptr) return false;
            ui::CPaintManagerUI* pm = dialog->GetPaintManager();
            // The swatch is picked in the cancel case too, so that there is a change to throw
            // away.
            pm->FindControl(c.swatch)->Activate();
            pm->FindControl(c.button)->Activate();
            return true;
        });
        // The dialog runs inside this call, and the handler set above works it. When Activate
        // returns, the dialog has ended and the profile can be checked.
        ASSERT_TRUE(Find("rv_5_btn_dpi_color_3")->Activate());
        // The handler refers to c, which lasts for one turn of the loop, so it is removed before
        // the next.
        loop_.SetIdleHandler(nullptr);
        if (c.ok) {
            EXPECT_EQ(Current().dpiColor[2], 0x000AB41Eu);  // red 30, green 180, blue 10
            EXPECT_EQ(Find("rv_5_btn_dpi_color_3")->GetBkColor(), 0xFF1EB40Au);
            EXPECT_EQ(Applies(), 1);
        } else {
            EXPECT_EQ(Current().dpiColor[2], before);
            EXPECT_EQ(Applies(), 0);
        }
    }
}

}  // namespace
