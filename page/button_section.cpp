#include "page/button_section.h"

#include <cstddef>

#include "os/trace.h"
#include "page/button_functions.h"

namespace page {

void ButtonSection::Bind(const NotifyBinder& bind) const {
    ctx_.BindSectionSwitch(bind, "rv_5_check_button", "rv_5_hor_button");
}

void ButtonSection::Refresh(const model::ProfileSettings& profile) const {
    for (std::size_t k = 0; k < model::kButtonCount; ++k)
        UpdateButtonCaption(static_cast<int>(k), profile.buttons[k]);
}

void ButtonSection::UpdateButtonCaption(int k, const model::ButtonSlot& slot) const {
    if (k < 0 || k >= static_cast<int>(model::kButtonCount)) return;
    ui::CControlUI* caption = ctx_.Find(Numbered("rv_5_btn_key_%d", k + 1));
    if (caption == nullptr) return;
    const ButtonCaption shown = CaptionOf(slot);
    caption->SetResourceText(shown.languageText);
    caption->SetText(shown.text);
}

void ButtonSection::AssignButtonFunction(const std::string& name) const {
    // The button-function catalogue binds here; until then a menu choice changes nothing.
    os::Trace("AssignButtonFunction %s\r\n", name.c_str());
}

}  // namespace page
