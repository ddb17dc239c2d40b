// SPDX-License-Identifier: MIT
#include "page/light_power_sensor_section.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <mutex>

#include "device/settings_reports.h"
#include "tests/page/page_fixture.h"
#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/container_ui.h"
#include "ui/edit_ui.h"
#include "ui/option_ui.h"
#include "ui/slider_ui.h"

namespace {

using testing_support::PageTest;
using Field = std::int32_t model::ProfileSettings::*;

// Gives the settings tests one helper on top of PageTest. The tests start the page with Started(),
// drive its controls by skin name, then compare the record copied by Current() and the number of
// apply requests from Applies(). Applies() empties the host's message list, so its result covers
// just the time since the previous call, and a test has to drain it before the step it wants to
// count.
class SettingsPageTest : public PageTest {
  protected:
    // Goes through UserSetValue, as a user's drag would. The result of Find is used directly, so
    // the name must be that of a slider in the page's skin.
    void Move(const char* slider, int value) { Find<ui::CSliderUI>(slider)->UserSetValue(value); }
};

TEST_F(SettingsPageTest, SliderRunsGiveOneApplyAfterTheLastMove) {
    Started();
    // The result is dropped on purpose: requests left from the start must not count towards the
    // moves below.
    Applies();
    // Three brightness moves within 400 ms: one apply, 500 ms after the last.
    Move("rv_5_slider_brightness", 3);
    // Were the wait not begun again by each move, the first one's would end at 500 ms, which is
    // 100 ms after the third move, and the zero below would fail.
    loop_.AdvanceMs(200);
    Move("rv_5_slider_brightness", 9);
    loop_.AdvanceMs(200);
    Move("rv_5_slider_brightness", 12);
    loop_.AdvanceMs(499);
    EXPECT_EQ(Applies(), 0);
    loop_.AdvanceMs(1);
    EXPECT_EQ(Applies(), 1);
    // Looks far past the delay, so a late apply left over from one of the earlier moves would
    // show.
    loop_.AdvanceMs(5000);
    EXPECT_EQ(Applies(), 0);
    EXPECT_EQ(Current().lightBrightness, 12);

    // An effect choice and a speed move within 200 ms: one apply, 500 ms after the move.
    Find<ui::CComboUI>("rv_5_combo_light")->SelectItem(3);
    // The effect's own 200 ms would run out 50 ms after the slider move. The zero at 499 ms shows
    // that the move takes the pending apply into its longer wait.
    loop_.AdvanceMs(150);
    Move("rv_5_slider_breathspeed", 2);
    loop_.AdvanceMs(499);
    EXPECT_EQ(Applies(), 0);
    loop_.AdvanceMs(1);
    EXPECT_EQ(Applies(), 1);
    EXPECT_EQ(Current().lightMode, 3);
    EXPECT_EQ(Current().lightSpeed, 2);
    // The effect alone is applied after 200 ms.
    Find<ui::CComboUI>("rv_5_combo_light")->SelectItem(5);
    // Checked before the clock moves: the rows follow the selection itself, not the apply that
    // comes later.
    EXPECT_TRUE(Find("rv_5_ver_brightness")->IsVisible());
    EXPECT_FALSE(Find("rv_5_ver_breathspeed")->IsVisible());
    loop_.AdvanceMs(199);
    EXPECT_EQ(Applies(), 0);
    loop_.AdvanceMs(1);
    EXPECT_EQ(Applies(), 1);
}

TEST_F(SettingsPageTest, SlidersStoreTheirValuesAndWriteTheirLabels) {
    Started();
    struct Case {
        const char* slider;
        int value;
        Field field;
        // Null for a slider with no label to check; text is then unused. Otherwise text need only
        // occur somewhere in the label, so the words around the number may differ.
        const char* label;
        const char* text;
    };
    // The labels show scaled values where the record holds steps: debounce step 4 reads 2 * 4 = 8
    // MS and light-off step 2 reads 15 * 2 = 30, while the sleep timer's 7 is shown as it is.
    const Case cases[] = {
        {"rv_5_slider_key_debounce", 4, &model::ProfileSettings::keyDebounce,
         "rv_5_label_key_debounce", "8 MS"},
        {"rv_5_slider_light_off", 2, &model::ProfileSettings::lightOffTimer, "rv_5_label_light_off",
         "30"},
        {"rv_5_slider_sleep_timer", 7, &model::ProfileSettings::sleepTimer,
         "rv_5_label_sleep_timer", "7"},
        {"rv_5_slider_breathspeed", 4, &model::ProfileSettings::lightSpeed, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        Move(c.slider, c.value);
        EXPECT_EQ(Current().*c.field, c.value);
        if (c.label != nullptr) {
            EXPECT_NE(Find(c.label)->GetText().find(c.text), std::string::npos)
                << Find(c.label)->GetText();
        }
    }
    EXPECT_EQ(Find("rv_5_label_light_off")->GetText().find("%"), std::string::npos);
}

// A damaged pro.data may hold any int in any field: each timer label shows the byte the
// lighting report carries, read back from the report itself, instead of the stored value.
TEST_F(SettingsPageTest, TimerLabelsShowWhatTheLightingReportSends) {
    Started();
    for (const int value :
         {std::numeric_limits<int>::min(), -1, 7, 256, 300, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(value);
        model::ProfileSettings copy;
        {
            // The copy is made under the same lock as the three writes, so the report built from
            // it below carries the values that the refresh shows.
            std::lock_guard lock(hub_->State().mutex);
            hub_->State().current->lightOffTimer = value;
            hub_->State().current->keyDebounce = value;
            hub_->State().current->sleepTimer = value;
            copy = *hub_->State().current;
        }
        page_->RefreshPage();
        const device::Report r = device::BuildLightingReport(copy);
        // The sleep byte is split over two report bytes: its high half is the high half of r[4],
        // its low half the high half of r[5], whose low half carries the brightness. With 0x2 in
        // the one and 0xC in the other, sleep is 0x20 | 0x0C = 44.
        const int sleep = (r[4] & 0xF0) | (r[5] >> 4);
        const std::string sleepText = Find("rv_5_label_sleep_timer")->GetText();
        // The space after the number keeps a longer one from matching: "7 " is not found in "70 ".
        EXPECT_NE(sleepText.find(std::to_string(sleep) + " "), std::string::npos) << sleepText;
        // sleep lies between 0 and 255, so this runs at least for the negative values, 256, 300
        // and the upper limit. Where both numbers agree, the stored one has to be in the text.
        if (sleep != value) {
            EXPECT_EQ(sleepText.find(std::to_string(value)), std::string::npos) << sleepText;
        }
        const std::string lightOff = Find("rv_5_label_light_off")->GetText();
        EXPECT_NE(lightOff.find(std::to_string(15 * r[9]) + " "), std::string::npos) << lightOff;
        EXPECT_EQ(Find("rv_5_label_key_debounce")->GetText(), std::to_string(2 * r[10]) + " MS");
    }
}

TEST_F(SettingsPageTest, OptionsAndMoveModeApplyAtOnce) {
    Started();
    struct Case {
        const char* option;
        Field field;
        int value;
    };
    // The names count from 1 and the stored values from 0, so button 3 of the report rates stores
    // 2. Motion sync takes both of its options in turn, so the second is a change from the first.
    const Case cases[] = {
        {"rv_5_btn_prate_3", &model::ProfileSettings::reportRate, 2},
        {"rv_5_option_lift_of_distance_2", &model::ProfileSettings::liftOffDistance, 1},
        {"rv_5_option_ripple_control_1", &model::ProfileSettings::rippleControl, 0},
        {"rv_5_option_angle_snap_2", &model::ProfileSettings::angleSnap, 1},
        {"rv_5_option_motion_sync_1", &model::ProfileSettings::motionSync, 0},
        {"rv_5_option_motion_sync_2", &model::ProfileSettings::motionSync, 1},
    };
    Applies();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        auto* option = Find<ui::COptionUI>(c.option);
        option->Selected(true, true);  // the option may sit in a closed section
        EXPECT_EQ(Current().*c.field, c.value);
        // The clock is not advanced here: unlike a slider or an effect, an option asks for its
        // apply without a delay. The call also clears the count for the next row.
        EXPECT_EQ(Applies(), 1);
    }
    auto* moveMode = Find<ui::CCheckBoxUI>("rv_5_check_movemode");
    moveMode->SetCheck(true, true);
    EXPECT_EQ(Current().moveMode, 1);
    moveMode->SetCheck(false, true);
    EXPECT_EQ(Current().moveMode, 0);
    EXPECT_EQ(Applies(), 2);

    // A refresh selects what the record holds, and nothing for a value outside the group.
    {
        std::lock_guard lock(hub_->State().mutex);
        // The four rate buttons stand for 0 to 3, so 4 matches none, and the refresh must also
        // drop the button selected in the first row above.
        hub_->State().current->reportRate = 4;
        hub_->State().current->angleSnap = 0;
    }
    page_->RefreshPage();
    EXPECT_TRUE(Find<ui::COptionUI>("rv_5_option_angle_snap_1")->IsSelected());
    for (int n = 1; n <= 4; ++n)
        EXPECT_FALSE(Find<ui::COptionUI>(page::Numbered("rv_5_btn_prate_%d", n))->IsSelected());
    EXPECT_EQ(Applies(), 0) << "a refresh raises no notification";
}

// No report carries the high-speed rate of the 4K receiver: the choice is saved in the
// profile and the page says that it cannot be written from here, rather than ask for an apply
// that could only end in "Not written to the mouse" and the promise of a later one.
TEST_F(SettingsPageTest, AHighSpeedRateIsSavedAndSaidToStayHere) {
    // Starts at a value outside the choices below, so a save that never came cannot pass as one.
    // The writer sets it on the worker's thread, which is why it is read after WaitForSaves.
    int savedRate = -1;
    Started([&](model::ProfileRecords records, const model::StoreHeader& header) {
        savedRate = records[static_cast<std::size_t>(header.currentIndex)]->reportRateHs;
        return true;
    });
    // Has to be set before the box is activated, because the link flags decide which group of
    // rates opens.
    hub_->Links().wireless4kLinkA = 1;
    ASSERT_TRUE(Find("rv_5_check_prate")->Activate());
    ASSERT_TRUE(Find("rv_5_ver_prate_hs")->IsVisible());
    const ui::CControlUI* kept = Find("rv_5_label_prate_hs_kept");
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->IsVisible());
    EXPECT_EQ(kept->GetText(), page::Text("prate_hs_kept_text"));
    EXPECT_FALSE(kept->GetText().empty());
    Applies();
    for (const int choice : {5, 6, 0}) {
        SCOPED_TRACE(choice);
        Find<ui::COptionUI>(page::Numbered("rv_5_btn_prate_hs_%d", choice + 1))->Activate();
        EXPECT_EQ(Current().reportRateHs, choice);
        WaitForSaves();
        EXPECT_EQ(savedRate, choice);
        EXPECT_EQ(Applies(), 0);
    }
    EXPECT_FALSE(Find("apply_failed")->IsVisible());
}

TEST_F(SettingsPageTest, ReportRateSwitchOpensTheRatesOfTheLink) {
    Started();
    struct Case {
        int wired, wireless, fourA, fourB, ble;
        bool rates, highSpeed;
    };
    // Either 4K link opens the high-speed rates, even with Bluetooth up beside it as in the fourth
    // row; Bluetooth alone opens neither group.
    const Case cases[] = {
        {device::kWiredAttached, 0, 0, 0, 0, true, false},
        {0, 1, 0, 0, 0, true, false},
        {0, 0, 1, 0, 0, false, true},
        {0, 0, 0, 1, 1, false, true},
        {0, 0, 0, 0, 1, false, false},
    };
    auto* check = Find<ui::CCheckBoxUI>("rv_5_check_prate");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wired << c.wireless << c.fourA << c.fourB << c.ble);
        device::LinkFlags& links = hub_->Links();
        links.wiredLink = c.wired;
        links.wirelessLink = c.wireless;
        links.wireless4kLinkA = c.fourA;
        links.wireless4kLinkB = c.fourB;
        links.bleLink = c.ble;
        // Puts both groups and the box back to closed, so each Activate is an opening and what is
        // visible afterwards comes from this row's links, not the last one's.
        Find("rv_5_ver_prate")->SetVisible(false);
        Find("rv_5_ver_prate_hs")->SetVisible(false);
        check->SetCheck(false);
        check->SetVisible(true);
        ASSERT_TRUE(check->Activate());
        EXPECT_EQ(Find("rv_5_ver_prate")->IsVisible(), c.rates);
        EXPECT_EQ(Find("rv_5_ver_prate_hs")->IsVisible(), c.highSpeed);
    }
}

TEST_F(SettingsPageTest, OpeningASettingsSectionScrollsTheColumnToItsEnd) {
    Started();
    auto* column = Find<ui::CContainerUI>("rv_5_ver_setting");
    auto* check = Find<ui::CCheckBoxUI>("rv_5_check_angle_snap");
    // A range set by hand gives the column an end to scroll to, away from the position 0 it starts
    // at.
    column->SetScrollRange(300);
    column->SetScrollPos(0);
    ASSERT_TRUE(check->Activate());
    EXPECT_TRUE(Find("rv_5_hor_angle_snap")->IsVisible());
    loop_.AdvanceMs(9);
    EXPECT_EQ(column->GetScrollPos(), 0);
    loop_.AdvanceMs(1);
    // The scroll comes 10 ms after the opening. It may have been carried out or still be noted as
    // pending, and either counts.
    EXPECT_TRUE(column->GetScrollPos() == column->GetScrollRange() || column->IsEndDownPending());

    // Clears what the opening left behind, so a position or pending flag seen below could only
    // come from the closing.
    column->ClearEndDownPending();
    column->SetScrollPos(0);
    ASSERT_TRUE(check->Activate());
    EXPECT_FALSE(Find("rv_5_hor_angle_snap")->IsVisible());
    loop_.AdvanceMs(100);
    EXPECT_EQ(column->GetScrollPos(), 0);
    EXPECT_FALSE(column->IsEndDownPending());
}

TEST_F(SettingsPageTest, ColourAndMouseSettingsButtons) {
    page::CRV_5_Page& p = Started();
    int opened = 0;
    bool found = true;
    // Stands in for the program that opens the system's mouse settings. It captures found by
    // reference, so changing the variable later changes its answer.
    p.SetMouseSettingsOpener([&] {
        ++opened;
        return found;
    });
    ASSERT_TRUE(Find("rv_5_btn_mouse_attribute")->IsEnabled());
    Find("rv_5_btn_mouse_attribute")->Activate();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(boxes_.empty());
    // No settings program of a known desktop: the button says so rather than nothing.
    found = false;
    Find("rv_5_btn_mouse_attribute")->Activate();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(boxes_, std::vector<std::string>{"mouse_settings_missing_text"});
    boxes_.clear();

    // A stored red opens as 255, 0, 0 and comes back unchanged with OK.
    {
        std::lock_guard lock(hub_->State().mutex);
        hub_->State().current->lightColor = 0x000000FF;
    }
    Applies();
    std::string shown;
    // Set before the button is activated, since that call returns only once the modal dialog has
    // closed; the handler fills in for the user from inside the dialog's loop. It returns false
    // while no dialog is up.
    loop_.SetIdleHandler([&](int) {
        ui::CWindowWnd* dialog = ui::CWindowWnd::CurrentModal();
        if (dialog == nullptr) return false;
        ui::CPaintManagerUI* pm = dialog->GetPaintManager();
        shown = pm->FindControl("r_edit")->GetText() + "," + pm->FindControl("g_edit")->GetText() +
                "," + pm->FindControl("b_edit")->GetText();
        pm->FindControl("confirm_btn")->Activate();
        return true;
    });
    Find("rv_5_btn_light_color")->Activate();
    loop_.SetIdleHandler(nullptr);
    EXPECT_EQ(shown, "255,0,0");
    EXPECT_EQ(Current().lightColor, 0x000000FFu);
    // The record keeps red in its lowest byte, while the control's colour has alpha on top and red
    // next to it, so 0x000000FF becomes 0xFFFF0000.
    EXPECT_EQ(Find("rv_5_btn_light_color")->GetBkColor(), 0xFFFF0000u);
    EXPECT_EQ(Applies(), 1);
}

// A colour dialog left open while another profile is selected gives its colour to the profile
// it was opened for: saved there, not applied to the profile now on the mouse.
TEST_F(SettingsPageTest, AColourGoesToTheProfileItsDialogWasOpenedFor) {
    struct Case {
        const char* button;
        model::Colour model::ProfileSettings::*field;  // nullptr: DPI stage 3's colour
    };
    model::ProfileSettings saved;
    Started([&](model::ProfileRecords records, const model::StoreHeader&) {
        saved = *records[0];
        return true;
    });
    hub_->AddProfile(u"Other");
    for (const Case& c : {Case{"rv_5_btn_light_color", &model::ProfileSettings::lightColor},
                          Case{"rv_5_btn_dpi_color_3", nullptr}}) {
        SCOPED_TRACE(c.button);
        // The handler of the previous round left profile 1 selected, so each round has to go back
        // to profile 0 before it opens the dialog.
        ASSERT_TRUE(hub_->SelectProfile(0));
        page_->RefreshPage();
        // A copy, not a reference, so that the comparison after the dialog would show any change
        // to the second profile.
        const model::ProfileSettings other = *hub_->Profiles()[1];
        Applies();
        loop_.SetIdleHandler([&](int) {
            ui::CWindowWnd* dialog = ui::CWindowWnd::CurrentModal();
            if (dialog == nullptr) return false;
            // The switch comes while the dialog is open and before OK, so the colour must go by
            // the profile remembered at opening, not by the current one.
            EXPECT_TRUE(hub_->SelectProfile(1));
            page_->RefreshPage();
            ui::CPaintManagerUI* pm = dialog->GetPaintManager();
            static_cast<ui::CEditUI*>(pm->FindControl("r_edit"))->UserSetText("1");
            static_cast<ui::CEditUI*>(pm->FindControl("g_edit"))->UserSetText("2");
            static_cast<ui::CEditUI*>(pm->FindControl("b_edit"))->UserSetText("3");
            pm->FindControl("confirm_btn")->Activate();
            return true;
        });
        Find(c.button)->Activate();
        loop_.SetIdleHandler(nullptr);
        const model::ProfileSettings& first = *hub_->Profiles()[0];
        const model::Colour chosen = c.field != nullptr ? first.*c.field : first.dpiColor[2];
        // Red 1, green 2 and blue 3 are stored with red lowest: 0x00030201.
        EXPECT_EQ(chosen, 0x00030201u);
        EXPECT_TRUE(*hub_->Profiles()[1] == other);
        WaitForSaves();
        // Compares the whole record that the writer received, so the save must hold the new colour
        // and leave the other fields as they are in the list.
        EXPECT_TRUE(saved == first);
        EXPECT_EQ(Applies(), 0);
    }
}

}  // namespace
