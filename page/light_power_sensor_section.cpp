#include "page/light_power_sensor_section.h"

#include <cstdio>
#include <utility>

#include "ui/combo_ui.h"
#include "ui/slider_ui.h"

namespace page {

namespace {

// Section switches and the container each one shows while checked. The report-rate switch
// is not here: its container depends on the link.
constexpr std::pair<const char*, const char*> kSectionSwitches[] = {
    {"rv_5_check_power", "rv_5_ver_power"},
    {"rv_5_check_light", "rv_5_ver_light"},
    {"rv_5_check_mouse_attribute", "rv_5_ver_mouse_attribute"},
    {"rv_5_check_power_setting", "rv_5_ver_power_setting"},
    {"rv_5_check_lift_of_distance", "rv_5_hor_lift_of_distance"},
    {"rv_5_check_key_debounce", "rv_5_hor_key_debounce"},
    {"rv_5_check_ripple_control", "rv_5_hor_ripple_control"},
    {"rv_5_check_angle_snap", "rv_5_hor_angle_snap"},
    {"rv_5_check_motion_sync", "rv_5_hor_motion_sync"},
};

}  // namespace

void LightPowerSensorSection::Bind(const NotifyBinder& bind) const {
    for (const auto& [check, container] : kSectionSwitches)
        ctx_.BindSectionSwitch(bind, check, container);
}

void LightPowerSensorSection::Refresh(const model::ProfileSettings& copy) const {
    UpdateLightSections();
    if (auto* combo = ctx_.Find<ui::CComboUI>("rv_5_combo_light"))
        combo->SelectItem(copy.lightMode, false, false);
    if (auto* slider = ctx_.Find<ui::CSliderUI>("rv_5_slider_brightness"))
        slider->SetValue(copy.lightBrightness);
    if (auto* slider = ctx_.Find<ui::CSliderUI>("rv_5_slider_breathspeed"))
        slider->SetValue(copy.lightSpeed);
    if (auto* button = ctx_.Find("rv_5_btn_light_color")) {
        button->SetBkColor(0xFF000000u | model::RgbOf(copy.lightColor));
    }
    SelectReportRate(copy.reportRate);
    SelectReportRateHs(copy.reportRateHs);
    const std::pair<const char*, int> pairs[] = {
        {"rv_5_option_lift_of_distance_%d", copy.liftOffDistance},
        {"rv_5_option_ripple_control_%d", copy.rippleControl},
        {"rv_5_option_angle_snap_%d", copy.angleSnap},
        {"rv_5_option_motion_sync_%d", copy.motionSync},
    };
    for (const auto& [format, value] : pairs) {
        if (value >= 0 && value < 2) ctx_.SelectOption(Numbered(format, value + 1), true);
    }
    char text[160];
    if (auto* slider = ctx_.Find<ui::CSliderUI>("rv_5_slider_light_off"))
        slider->SetValue(copy.lightOffTimer);
    if (auto* label = ctx_.Find("rv_5_label_light_off")) {
        std::snprintf(text, sizeof text, "%s%d %s", Text("sleep_timer_1_text").c_str(),
                      15 * copy.lightOffTimer, Text("sleep_timer_4_text").c_str());
        label->SetText(text);
    }
    if (auto* slider = ctx_.Find<ui::CSliderUI>("rv_5_slider_sleep_timer"))
        slider->SetValue(copy.sleepTimer);
    if (auto* label = ctx_.Find("rv_5_label_sleep_timer")) {
        std::snprintf(text, sizeof text, "%s%d %s", Text("sleep_timer_3_text").c_str(),
                      copy.sleepTimer, Text("sleep_timer_2_text").c_str());
        label->SetText(text);
    }
    if (auto* slider = ctx_.Find<ui::CSliderUI>("rv_5_slider_key_debounce"))
        slider->SetValue(copy.keyDebounce);
    if (auto* label = ctx_.Find("rv_5_label_key_debounce")) {
        std::snprintf(text, sizeof text, "%d MS", 2 * copy.keyDebounce);
        label->SetText(text);
    }
}

void LightPowerSensorSection::UpdateLightSections() const {
    const int mode =
        ctx_.ReadCurrent(0, [](const model::ProfileSettings& p) { return int{p.lightMode}; });
    bool brightness = false, speed = false, colour = false;
    switch (mode) {
        case 1:
            brightness = colour = true;
            break;
        case 2:
            speed = colour = true;
            break;
        case 3:
        case 4:
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
            speed = true;
            break;
        case 5:
            brightness = true;
            break;
        default:
            break;
    }
    ctx_.SetVisible("rv_5_ver_brightness", brightness);
    ctx_.SetVisible("rv_5_ver_breathspeed", speed);
    ctx_.SetVisible("rv_5_hor_light_color", colour);
}

void LightPowerSensorSection::SelectLightMode(int mode) const {
    if (auto* combo = ctx_.Find<ui::CComboUI>("rv_5_combo_light"))
        combo->SelectItem(mode, false, false);
    UpdateLightSections();
}

void LightPowerSensorSection::SelectReportRate(int choice) const {
    if (choice >= 0 && choice < 4)
        ctx_.SelectOption(Numbered("rv_5_btn_prate_%d", choice + 1), true);
}

void LightPowerSensorSection::SelectReportRateHs(int choice) const {
    if (choice >= 0 && choice < 7)
        ctx_.SelectOption(Numbered("rv_5_btn_prate_hs_%d", choice + 1), true);
}

}  // namespace page
