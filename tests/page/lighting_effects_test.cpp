// SPDX-License-Identifier: MIT
// The table of lighting effects against the three readers of an effect: the page's combo box
// and rows, the lighting report and the emulated firmware that decodes it on its own.
#include "model/lighting_effects.h"

#include <gtest/gtest.h>

#include <ranges>
#include <string>

#include "device/settings_reports.h"
#include "emu/firmware.h"
#include "tests/page/page_fixture.h"
#include "ui/combo_ui.h"

namespace {

using testing_support::PageTest;

constexpr std::size_t kBrightnessByte = 5;
constexpr int kNoBrightness = 8;  // what the report says for an effect without brightness

// A record whose brightness, speed and colour differ from the placeholder and the defaults, so
// that a value in the wrong place shows.
model::ProfileSettings WithLighting(model::ProfileSettings p) {
    p.lightBrightness = 13;
    p.lightSpeed = 2;
    p.lightColor = 0x335577;
    return p;
}

TEST_F(PageTest, EveryLightingEffectIsShownSentAndDecodedAsItsRowSays) {
    Started();
    auto* combo = Find<ui::CComboUI>("rv_5_combo_light");
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->GetCount(), static_cast<int>(model::kLightingEffects.size()));
    // From the last, so that every choice is a change: the first item is selected already.
    for (const model::LightingEffect& effect : model::kLightingEffects | std::views::reverse) {
        SCOPED_TRACE("effect " + std::to_string(effect.code));
        EXPECT_EQ(combo->GetItemAt(effect.code)->GetTextKey(), effect.textKey);

        // The page: choosing the item stores the code and shows exactly the row's settings.
        ASSERT_TRUE(combo->SelectItem(effect.code));
        const model::ProfileSettings chosen = WithLighting(Current());
        ASSERT_EQ(chosen.lightMode, effect.code);
        EXPECT_EQ(Find("rv_5_ver_brightness")->IsVisible(), effect.brightness);
        EXPECT_EQ(Find("rv_5_ver_breathspeed")->IsVisible(), effect.speed);
        EXPECT_EQ(Find("rv_5_hor_light_color")->IsVisible(), effect.colour);

        // The encoder: the brightness goes out only for an effect that has one.
        const device::Report report = device::BuildLightingReport(chosen);
        const int expectedBrightness = effect.brightness ? chosen.lightBrightness : kNoBrightness;
        EXPECT_EQ(report[kBrightnessByte] & 0x0F, expectedBrightness);

        // The firmware: it takes the report and holds what was sent.
        emu::Firmware firmware;
        ASSERT_EQ(firmware.Write(report), emu::Firmware::Outcome::kAccepted);
        const emu::FirmwareState& s = firmware.State();
        EXPECT_EQ(s.lightMode, effect.code);
        EXPECT_EQ(s.lightBrightness, expectedBrightness);
        EXPECT_EQ(s.lightSpeed, chosen.lightSpeed);
        EXPECT_EQ(s.lightColour, (emu::Rgb{0x77, 0x55, 0x33}));
    }

    // A code past the table, as a damaged file may hold: no rows, no brightness.
    SetLightMode(static_cast<int>(model::kLightingEffects.size()));
    page_->UpdateLightSections();
    EXPECT_FALSE(Find("rv_5_ver_brightness")->IsVisible());
    EXPECT_FALSE(Find("rv_5_ver_breathspeed")->IsVisible());
    EXPECT_FALSE(Find("rv_5_hor_light_color")->IsVisible());
    const device::Report report = device::BuildLightingReport(WithLighting(Current()));
    EXPECT_EQ(report[kBrightnessByte] & 0x0F, kNoBrightness);
}

}  // namespace
