#include "page/dpi_section.h"

namespace page {

void DpiSection::Bind(const NotifyBinder& bind) const {
    ctx_.BindSectionSwitch(bind, "rv_5_check_dpi", "rv_5_ver_dpi");
    bind(ui::kNotifyClick, "rv_5_btn_apply_dpi", [this](ui::TNotifyUI&) { ctx_.RequestApply(); });
}

void DpiSection::Refresh(const model::ProfileSettings& profile) const {
    SelectDpiStage(profile.dpiStage);
}

void DpiSection::SelectDpiStage(int stage) const {
    if (stage >= 0 && stage < static_cast<int>(model::kDpiStageCount))
        ctx_.SelectOption(Numbered("rv_5_option_dpi_step_%d", stage + 1), true);
}

}  // namespace page
