// SPDX-License-Identifier: MIT
// The steps of the macro editor's open macro: insert a click or a cursor move after the
// selected step, move a step up and down, delete one, clear them all, and the delay that
// inserted and recorded steps get (the delay mode and the default-delay edit). Every change
// goes to the store through MacroEditorContext::CommitMacro. UI thread only.
#pragma once

#include <array>
#include <cstdint>

#include "macro_ui/macro_editor_context.h"
#include "ui/check_box_ui.h"
#include "ui/edit_ui.h"
#include "ui/notify_pump.h"

namespace macro {

class StepSection {
  public:
    explicit StepSection(MacroEditorContext& context) : ctx_(context) {}

    void Bind(const ui::NotifyBinder& bind);
    void FindControls();

  private:
    void MoveStep(bool up);
    void DeleteStep();
    void ClearSteps();
    void InsertClick(std::uint8_t code);
    void InsertMove();

    MacroEditorContext& ctx_;
    ui::CCheckBoxUI* insertMouseCheck_ = nullptr;
    ui::CControlUI* nameTab_ = nullptr;
    ui::CControlUI* mouseEventTab_ = nullptr;
    ui::CEditUI* editX_ = nullptr;
    ui::CEditUI* editY_ = nullptr;
};

}  // namespace macro
