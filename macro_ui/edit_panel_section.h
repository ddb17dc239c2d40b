// SPDX-License-Identifier: MIT
// The edit panel of the macro editor: in edit mode it shows the selected step on the page of
// its kind (key, mouse button or cursor move) and takes what is typed there into the step.
// Save commits the open macro and leaves the panel; cancel leaves it and shows the macro as
// the store holds it. The key itself is taken by key capture (RecorderSection). UI thread
// only.
#pragma once

#include "macro_ui/macro_editor_context.h"
#include "ui/combo_ui.h"
#include "ui/edit_ui.h"
#include "ui/notify_pump.h"

namespace macro {

class EditPanelSection {
  public:
    explicit EditPanelSection(MacroEditorContext& context) : ctx_(context) {}

    void Bind(const ui::NotifyBinder& bind);
    void FindControls();

  private:
    void ShowEditPanel();
    void TakeKeyDelay(ui::CEditUI* edit, bool showClamped);
    void TakeMoveDelay();
    void TakeMoveOffset(bool horizontal);
    void TakeButton(int item);

    MacroEditorContext& ctx_;
    ui::CEditUI* keyDelayEdit_ = nullptr;
    ui::CComboUI* buttonCombo_ = nullptr;
    ui::CEditUI* buttonDelayEdit_ = nullptr;
    ui::CEditUI* moveXEdit_ = nullptr;
    ui::CEditUI* moveYEdit_ = nullptr;
    ui::CEditUI* moveDelayEdit_ = nullptr;
};

}  // namespace macro
