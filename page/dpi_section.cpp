// SPDX-License-Identifier: MIT
#include "page/dpi_section.h"

#include <cstddef>

#include "macro/text_filters.h"
#include "ui/edit_ui.h"
#include "ui/slider_ui.h"

namespace page {

namespace {

// Ties the slider, number field, label, colour button and option of each DPI stage to the current
// profile. The profile stores steps; DPI numbers exist only on the controls and are converted
// through the model on the way in and out. Slider moves and typed numbers change the profile
// without requesting an apply, which is left to the apply button, whereas choosing a stage,
// picking a colour and resetting request it themselves.
constexpr int kStages = static_cast<int>(model::kDpiStageCount);

}  // namespace

// Reading stops at the first character that is no digit: "80a0" counts as 80, and an empty text as
// 0.
int StepFromTypedDpi(const std::string& digits, int bound) {
    // Read no further than the bound: a pasted run of digits must not overflow.
    long long n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        // With a bound of 1000, "12000" passes through 1, 12 and 120 and stops at 1200, giving the
        // step of 1000. The last digit is never read.
        if (n >= bound) return model::StepFromDpi(bound);
    }
    return model::StepFromDpi(static_cast<int>(n));
}

void DpiSection::Bind(const NotifyBinder& bind) const {
    ctx_.BindSectionSwitch(bind, "rv_5_check_dpi", "rv_5_ver_dpi");
    bind(ui::kNotifyClick, "rv_5_btn_apply_dpi", [this](ui::TNotifyUI&) { ctx_.RequestApply(); });
    bind(ui::kNotifyClick, "rv_5_btn_reset_dpi", [this](ui::TNotifyUI&) { ResetStages(); });
    for (int i = 0; i < kStages; ++i) {
        bind(ui::kNotifyValueChanged, Numbered("rv_5_slider_dpi_%d", i + 1),
             [this, i](ui::TNotifyUI& msg) {
                 const int step = static_cast<int>(msg.wParam);
                 ctx_.EditCurrent([&](model::ProfileSettings& p) {
                     p.dpiX[static_cast<std::size_t>(i)] = step;
                 });
                 ShowDpi(i, step);
             });
        const std::string edit = Numbered("rv_5_edit_dpi_%d", i + 1);
        // Return and loss of focus both store the number, each with its own bound, so a field left
        // after Return is read a second time.
        bind(ui::kNotifyReturn, edit,
             [this, i](ui::TNotifyUI&) { TakeTypedDpi(i, kDpiBoundOnReturn); });
        bind(ui::kNotifyKillFocus, edit,
             [this, i](ui::TNotifyUI&) { TakeTypedDpi(i, kDpiBoundOnLeave); });
        bind(ui::kNotifyTextChanged, edit, [](ui::TNotifyUI& msg) {
            auto* field = static_cast<ui::CEditUI*>(msg.pSender);
            std::string text = field->GetText();
            std::size_t caret = static_cast<std::size_t>(field->GetCaretPos());
            // The text is written back only when the filter reports a change; otherwise every
            // keystroke would send the caret to the end.
            if (macro::FilterDigits(text, caret)) {
                field->SetText(text);
                field->MoveCaretToEnd();
            }
        });
        bind(ui::kNotifySelectChanged, Numbered("rv_5_option_dpi_step_%d", i + 1),
             [this, i](ui::TNotifyUI& msg) {
                 if (msg.wParam == 0) return;
                 // No apply is requested when the edit was not made.
                 if (ctx_.EditCurrent([i](model::ProfileSettings& p) { p.dpiStage = i; }))
                     ctx_.RequestApply();
             });
        bind(ui::kNotifyClick, Numbered("rv_5_btn_dpi_color_%d", i + 1),
             [this, i](ui::TNotifyUI&) { PickStageColour(i); });
    }
}

void DpiSection::Refresh(const model::ProfileSettings& profile) const {
    SelectDpiStage(profile.dpiStage);
    for (int i = 0; i < kStages; ++i) {
        const auto at = static_cast<std::size_t>(i);
        // A control missing from the skin is passed over, and the rest of the stage still loads.
        if (auto* slider = ctx_.Find<ui::CSliderUI>(Numbered("rv_5_slider_dpi_%d", i + 1)))
            slider->SetValue(profile.dpiX[at]);
        ShowDpi(i, profile.dpiX[at]);
        if (auto* button = ctx_.Find(Numbered("rv_5_btn_dpi_color_%d", i + 1)))
            button->SetBkColor(OpaqueArgb(profile.dpiColor[at]));
    }
}

void DpiSection::SelectDpiStage(int stage) const {
    ctx_.SelectNumberedOption("rv_5_option_dpi_step_%d", kStages, stage);
}

// Leaves the slider alone, since a slider move ends here too; other callers set it themselves.
void DpiSection::ShowDpi(int index, int step) const {
    const std::string dpi = Numbered("%d", model::DpiFromStep(step));
    if (auto* control = ctx_.Find(Numbered("rv_5_label_dpi_%d", index + 1))) control->SetText(dpi);
    if (auto* control = ctx_.Find<ui::CEditUI>(Numbered("rv_5_edit_dpi_%d", index + 1)))
        control->SetText(dpi);
}

// The field ends up showing the DPI of the stored step, which may differ from what was typed, for
// instance when the bound cut it.
void DpiSection::TakeTypedDpi(int index, int bound) const {
    auto* edit = ctx_.Find<ui::CEditUI>(Numbered("rv_5_edit_dpi_%d", index + 1));
    if (edit == nullptr) return;
    const int step = StepFromTypedDpi(edit->GetText(), bound);
    if (!ctx_.EditCurrent(
            [&](model::ProfileSettings& p) { p.dpiX[static_cast<std::size_t>(index)] = step; }))
        return;
    if (auto* slider = ctx_.Find<ui::CSliderUI>(Numbered("rv_5_slider_dpi_%d", index + 1)))
        slider->SetValue(step);
    // The label too: it would otherwise go on showing the number from before the edit.
    ShowDpi(index, step);
}

void DpiSection::PickStageColour(int index) const {
    const std::string button = Numbered("rv_5_btn_dpi_color_%d", index + 1);
    const auto at = static_cast<std::size_t>(index);
    model::Colour colour = 0;
    if (!ctx_.ReadCurrent(false, [&](const model::ProfileSettings& p) {
            colour = p.dpiColor[at];
            return true;
        }))
        return;
    // Taken before the dialog opens, so that the colour goes to the profile it was picked for even
    // if another is selected meanwhile.
    const device::DeviceHub::ProfileId profile = ctx_.Hub().CurrentProfileId();
    // `colour` is both the start and the result; a cancelled dialog ends here with the profile
    // untouched.
    if (!ctx_.PickColour(button, colour, colour)) return;
    if (!ctx_.EditAfterDialog(profile, [&](model::ProfileSettings& p) {
            p.dpiColor[at] = colour;
            return true;
        }))
        return;
    if (auto* control = ctx_.Find(button)) control->SetBkColor(OpaqueArgb(colour));
    ctx_.RequestApply();
}

void DpiSection::ResetStages() const {
    if (!ctx_.EditCurrent([](model::ProfileSettings& p) { p.ResetDpiSection(); })) return;
    // The reset changes the profile only, so the controls have to be loaded from it again.
    ctx_.RefreshPage();
    ctx_.RequestApply();
}

}  // namespace page
