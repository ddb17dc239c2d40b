// SPDX-License-Identifier: MIT
#include "page/light_power_sensor_section.h"

#include <cstdio>
#include <utility>

#include "device/link_messages.h"
#include "device/settings_reports.h"
#include "model/lighting_effects.h"
#include "os/shell.h"
#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/slider_ui.h"

namespace page {

namespace {

using Field = std::int32_t model::ProfileSettings::*;

// Section switches and the container each one shows while checked. The report-rate switch
// is not here: its container depends on the link.
constexpr std::pair<const char*, const char*> kSectionSwitches[] = {
    {"rv_5_check_power", "rv_5_ver_power"},
    {"rv_5_check_light", "rv_5_ver_light"},
    {"rv_5_check_mouse_attribute", "rv_5_ver_mouse_attribute"},
};
// The settings column's own switches: the opened section is scrolled into view.
constexpr std::pair<const char*, const char*> kSettingsSwitches[] = {
    {"rv_5_check_power_setting", "rv_5_ver_power_setting"},
    {"rv_5_check_lift_of_distance", "rv_5_hor_lift_of_distance"},
    {"rv_5_check_key_debounce", "rv_5_hor_key_debounce"},
    {"rv_5_check_ripple_control", "rv_5_hor_ripple_control"},
    {"rv_5_check_angle_snap", "rv_5_hor_angle_snap"},
    {"rv_5_check_motion_sync", "rv_5_hor_motion_sync"},
};

// Ties a slider to the member of the record it edits. Through the pointer to member one table
// serves both directions: Bind writes the slider's position into the field and Refresh reads it
// back, so a new row is wired up and loaded by its table entry alone. The position is stored as it
// comes, without scaling.
struct SliderField {
    const char* slider;
    Field field;
};
constexpr SliderField kSliders[] = {
    {"rv_5_slider_brightness", &model::ProfileSettings::lightBrightness},
    {"rv_5_slider_breathspeed", &model::ProfileSettings::lightSpeed},
    {"rv_5_slider_sleep_timer", &model::ProfileSettings::sleepTimer},
    {"rv_5_slider_light_off", &model::ProfileSettings::lightOffTimer},
    {"rv_5_slider_key_debounce", &model::ProfileSettings::keyDebounce},
};

// Option groups: option %d sets the field to %d - 1.
struct OptionField {
    // A name with one "%d", which takes 1 to `count`.
    const char* format;
    int count;
    Field field;
    // No report carries the 4K receiver's high-speed rate, and that receiver has no route for
    // settings: the choice is only kept in the profile, and an apply would promise in vain.
    bool written = true;
};
// The first two rows must keep their places: SelectReportRate and SelectReportRateHs reach them as
// kOptions[0] and kOptions[1]. The names count from 1 and the stored values from 0, so choosing
// "rv_5_btn_prate_3" stores 2 in reportRate.
constexpr OptionField kOptions[] = {
    {"rv_5_btn_prate_%d", 4, &model::ProfileSettings::reportRate},
    {"rv_5_btn_prate_hs_%d", 7, &model::ProfileSettings::reportRateHs, false},
    {"rv_5_option_lift_of_distance_%d", 2, &model::ProfileSettings::liftOffDistance},
    {"rv_5_option_ripple_control_%d", 2, &model::ProfileSettings::rippleControl},
    {"rv_5_option_angle_snap_%d", 2, &model::ProfileSettings::angleSnap},
    {"rv_5_option_motion_sync_%d", 2, &model::ProfileSettings::motionSync},
};

void SelectInGroup(const PageContext& ctx, const OptionField& group, int value) {
    ctx.SelectNumberedOption(group.format, group.count, value);
}

}  // namespace

// Each handler edits the current record first and then asks for an apply or a save; without a
// current record it does neither. The handlers capture `this`, so the section must stay at its
// address for as long as they can run.
void LightPowerSensorSection::Bind(const NotifyBinder& bind) const {
    for (const auto& [check, container] : kSectionSwitches)
        ctx_.BindSectionSwitch(bind, check, container);
    for (const auto& [check, container] : kSettingsSwitches) {
        // SetVisible takes a std::string, so the name is built once here and not at every click.
        const std::string target = container;
        bind(ui::kNotifyCheckClick, check, [this, target](ui::TNotifyUI& msg) {
            ctx_.SetVisible(target, msg.wParam != 0);
            // Only opening needs the scroll. It runs from a timer, after this handler has
            // returned, and closing a section leaves the column where it is.
            if (msg.wParam != 0)
                os::SetTimer(ctx_.MainWindow(), device::kTimerScrollSettings,
                             kSettingsScrollDelayMs);
        });
    }
    // The container is chosen at the click and not at binding, because the link may have changed
    // in between.
    bind(ui::kNotifyCheckClick, "rv_5_check_prate",
         [this](ui::TNotifyUI& msg) { ShowReportRates(msg.wParam != 0); });

    for (const SliderField& s : kSliders) {
        const Field field = s.field;
        bind(ui::kNotifyValueChanged, s.slider, [this, field](ui::TNotifyUI& msg) {
            // Filled under the same lock as the edit, so the labels describe exactly the record
            // this move produced, while the label work itself happens after the lock is released.
            model::ProfileSettings copy;
            if (!ctx_.EditCurrent([&](model::ProfileSettings& p) {
                    p.*field = static_cast<std::int32_t>(msg.wParam);
                    copy = p;
                }))
                return;
            WriteTimerLabels(copy);
            // Every move restarts the timer, so moves at 0, 100 and 300 ms lead to one request at
            // 800 ms. The effect combo box uses the same timer and the last call sets the delay: a
            // move at 0 ms and an effect choice at 100 ms give one request at 300 ms, which covers
            // both edits.
            ctx_.RequestApplyAfter(kSliderApplyDelayMs);
        });
    }
    bind(ui::kNotifyItemSelect, "rv_5_combo_light", [this](ui::TNotifyUI& msg) {
        const auto mode = static_cast<std::int32_t>(msg.wParam);
        if (!ctx_.EditCurrent([mode](model::ProfileSettings& p) { p.lightMode = mode; })) return;
        // Must follow the edit: it reads the mode from the current record, and it takes the state
        // lock itself, which EditCurrent has released by now.
        UpdateLightSections();
        ctx_.RequestApplyAfter(kEffectApplyDelayMs);
    });
    for (const OptionField& group : kOptions) {
        for (int n = 0; n < group.count; ++n) {
            const Field field = group.field;
            const bool written = group.written;
            bind(ui::kNotifySelectChanged, Numbered(group.format, n + 1),
                 [this, field, written, n](ui::TNotifyUI& msg) {
                     // Only a nonzero wParam counts as a choice; with 0 the record stays as it is
                     // and nothing is requested.
                     if (msg.wParam == 0) return;
                     if (!ctx_.EditCurrent([&](model::ProfileSettings& p) { p.*field = n; }))
                         return;
                     // Either way the record already holds the choice; this decides only whether
                     // an apply is requested or the profile is merely saved.
                     if (written)
                         ctx_.RequestApply();
                     else
                         ctx_.Hub().SaveSoon();
                 });
        }
    }
    bind(ui::kNotifyCheckClick, "rv_5_check_movemode", [this](ui::TNotifyUI& msg) {
        const std::int32_t on = msg.wParam != 0 ? 1 : 0;
        if (ctx_.EditCurrent([on](model::ProfileSettings& p) { p.moveMode = on; }))
            ctx_.RequestApply();
    });
    bind(ui::kNotifyClick, "rv_5_btn_light_color", [this](ui::TNotifyUI&) { PickLightColour(); });
    bind(ui::kNotifyClick, "rv_5_btn_mouse_attribute", [this](ui::TNotifyUI&) {
        // The opener is looked up at the click, so SetMouseSettingsOpener also takes effect when
        // called after Bind.
        if (!(openMouseSettings_ ? openMouseSettings_() : os::OpenMouseSettings()))
            ctx_.Tell("warning_title_text", "mouse_settings_missing_text");
    });
}

// `copy` has to match the current record: UpdateLightSections takes the mode from that record and
// not from `copy`, so with another profile's settings the visible rows would not fit the effect in
// the combo box.
void LightPowerSensorSection::Refresh(const model::ProfileSettings& copy) const {
    UpdateLightSections();
    if (auto* combo = ctx_.Find<ui::CComboUI>("rv_5_combo_light"))
        combo->SelectItem(copy.lightMode, false, false);
    if (auto* button = ctx_.Find("rv_5_btn_light_color"))
        button->SetBkColor(OpaqueArgb(copy.lightColor));
    for (const SliderField& s : kSliders)
        if (auto* slider = ctx_.Find<ui::CSliderUI>(s.slider)) slider->SetValue(copy.*s.field);
    for (const OptionField& group : kOptions) SelectInGroup(ctx_, group, copy.*group.field);
    WriteTimerLabels(copy);
}

void LightPowerSensorSection::WriteTimerLabels(const model::ProfileSettings& copy) const {
    // A record from a damaged file may hold any int: the labels show what the mouse is sent.
    const device::TimerBytes sent = device::SentTimerBytes(copy);
    // snprintf cuts a longer translation at 159 bytes plus the terminator instead of running past
    // the end.
    char text[160];
    if (auto* label = ctx_.Find("rv_5_label_light_off")) {
        // The light-off value counts steps of 15, so a sent value of 4 shows 60. The format puts
        // no space before the number, so any gap there has to come from the language text.
        std::snprintf(text, sizeof text, "%s%d %s", Text("sleep_timer_1_text").c_str(),
                      15 * sent.lightOff, Text("sleep_timer_4_text").c_str());
        label->SetText(text);
    }
    if (auto* label = ctx_.Find("rv_5_label_sleep_timer")) {
        std::snprintf(text, sizeof text, "%s%d %s", Text("sleep_timer_3_text").c_str(), sent.sleep,
                      Text("sleep_timer_2_text").c_str());
        label->SetText(text);
    }
    if (auto* label = ctx_.Find("rv_5_label_key_debounce")) {
        // Debounce counts steps of 2 ms: a sent value of 5 shows "10 MS".
        std::snprintf(text, sizeof text, "%d MS", 2 * sent.debounce);
        label->SetText(text);
    }
}

// Touches only the container of the rates the link offers now. The other one is not hidden here;
// LinkDisplay::RefreshRouteControls closes both.
void LightPowerSensorSection::ShowReportRates(bool shown) const {
    switch (device::OfferedRates(ctx_.Hub().Links())) {
        case device::Rates::kStandard:
            ctx_.SetVisible("rv_5_ver_prate", shown);
            break;
        case device::Rates::kHighSpeed:
            ctx_.SetVisible("rv_5_ver_prate_hs", shown);
            break;
        case device::Rates::kNone:
            break;
    }
}

// Reads the colour, runs the dialog without holding the state lock, then writes to the profile the
// dialog was opened for.
void LightPowerSensorSection::PickLightColour() const {
    model::Colour colour = 0;
    // The returned flag only tells whether there is a current record; without one no dialog opens.
    if (!ctx_.ReadCurrent(false, [&](const model::ProfileSettings& p) {
            colour = p.lightColor;
            return true;
        }))
        return;
    // Taken before the dialog: read afterwards, it would name whichever profile is current by
    // then, and the colour could land in the wrong one.
    const device::DeviceHub::ProfileId profile = ctx_.Hub().CurrentProfileId();
    if (!ctx_.PickColour("rv_5_btn_light_color", colour, colour)) return;
    // False also when the colour went into a profile that is no longer current. The button must
    // then keep its colour, since it shows the current profile, and no apply is needed.
    if (!ctx_.EditAfterDialog(profile, [colour](model::ProfileSettings& p) {
            p.lightColor = colour;
            return true;
        }))
        return;
    if (auto* button = ctx_.Find("rv_5_btn_light_color")) button->SetBkColor(OpaqueArgb(colour));
    ctx_.RequestApply();
}

// Without a current record the rows are those of mode 0.
void LightPowerSensorSection::UpdateLightSections() const {
    const int mode =
        ctx_.ReadCurrent(0, [](const model::ProfileSettings& p) { return int{p.lightMode}; });
    const model::LightingEffect effect = model::LightingEffectOf(mode);
    ctx_.SetVisible("rv_5_ver_brightness", effect.brightness);
    ctx_.SetVisible("rv_5_ver_breathspeed", effect.speed);
    ctx_.SetVisible("rv_5_hor_light_color", effect.colour);
}

// The combo box takes `mode`, but the rows follow the record, so the record has to be updated
// before this call.
void LightPowerSensorSection::SelectLightMode(int mode) const {
    if (auto* combo = ctx_.Find<ui::CComboUI>("rv_5_combo_light"))
        combo->SelectItem(mode, false, false);
    UpdateLightSections();
}

// Choices 0 to 3 select an option; another value leaves the whole group unselected.
void LightPowerSensorSection::SelectReportRate(int choice) const {
    SelectInGroup(ctx_, kOptions[0], choice);
}

// Choices 0 to 6 select an option; another value leaves the whole group unselected.
void LightPowerSensorSection::SelectReportRateHs(int choice) const {
    SelectInGroup(ctx_, kOptions[1], choice);
}

}  // namespace page
