// SPDX-License-Identifier: MIT
#include "macro_ui/edit_panel_section.h"

#include <algorithm>
#include <string>

#include "os/text.h"
#include "ui/container_ui.h"

namespace macro {

// Copies the selected step out to the page of its kind and brings edits back into the shared
// working steps. FindControls fills the page controls; until then they are null, which the methods
// check for. A selection or the edit check box leads to ShowEditPanel, while a lost focus or a
// combo choice leads to a Take method. Those change the step in `ctx_.work` and then call
// CommitMacro, which may refuse the change and reload the macro. `ctx_.selected` says which step
// is meant, so it is checked against `ctx_.count` before it is used as an index.
void EditPanelSection::Bind(const ui::NotifyBinder& bind) {
    bind(ui::kNotifyItemSelect, "rv_5_macro_action_list", [this](ui::TNotifyUI&) {
        if (ctx_.stepList == nullptr) return;
        // Kept up to date outside edit mode too, since ticking the check box later opens the panel
        // on this step.
        ctx_.selected = ctx_.stepList->GetCurSel();
        if (ctx_.editMode) ShowEditPanel();
    });
    bind(ui::kNotifyCheckClick, "rv_5_macro_action_edit_check", [this](ui::TNotifyUI&) {
        if (ctx_.editCheck == nullptr) return;
        ctx_.editMode = ctx_.editCheck->GetCheck();
        // Without a selected step there is nothing to edit, so the tick is taken back at once.
        if (ctx_.selected < 0) {
            ctx_.editMode = false;
            ctx_.editCheck->SetCheck(false, false);
        } else if (ctx_.editMode) {
            ShowEditPanel();
        } else {
            ctx_.HideEditPanel();
        }
    });
    bind(ui::kNotifyItemSelect, "rv_5_macro_mouse_action_combo", [this](ui::TNotifyUI&) {
        if (buttonCombo_ != nullptr) TakeButton(buttonCombo_->GetCurSel());
    });
    bind(ui::kNotifyKillFocus, "rv_5_macro_delay_edit",
         [this](ui::TNotifyUI&) { TakeKeyDelay(keyDelayEdit_, false); });
    bind(ui::kNotifyKillFocus, "rv_5_macro_mouseaction_delay_edit",
         [this](ui::TNotifyUI&) { TakeKeyDelay(buttonDelayEdit_, true); });
    bind(ui::kNotifyKillFocus, "mouse_move_delay_edit",
         [this](ui::TNotifyUI&) { TakeMoveDelay(); });
    bind(ui::kNotifyKillFocus, "mouse_move_edit_x_edit",
         [this](ui::TNotifyUI&) { TakeMoveOffset(true); });
    bind(ui::kNotifyKillFocus, "mouse_move_edit_y_edit",
         [this](ui::TNotifyUI&) { TakeMoveOffset(false); });
    // The offset edits are filtered at each text change but stored only when they lose focus. The
    // handler works on the sender alone, so one serves both.
    for (const char* name : {"mouse_move_edit_x_edit", "mouse_move_edit_y_edit"}) {
        bind(ui::kNotifyTextChanged, name,
             [](ui::TNotifyUI& msg) { KeepOffsetText(dynamic_cast<ui::CEditUI*>(msg.pSender)); });
    }
    bind(ui::kNotifyClick, "rv_5_macro_save_btn", [this](ui::TNotifyUI&) {
        ctx_.CommitMacro();
        ctx_.editMode = false;
        ctx_.HideEditPanel();
    });
    bind(ui::kNotifyClick, "rv_5_macro_cancel_btn", [this](ui::TNotifyUI&) {
        ctx_.editMode = false;
        ctx_.HideEditPanel();
        // Set just around the load: RebuildSteps then selects the row where an insertion began, if
        // there was one, instead of the last row. Left on, it would steer later rebuilds as well.
        ctx_.restoreMode = true;
        ctx_.LoadMacro(ctx_.currentIndex);
        ctx_.restoreMode = false;
    });
}

void EditPanelSection::FindControls() {
    keyDelayEdit_ = ctx_.pm.FindControl<ui::CEditUI>("rv_5_macro_delay_edit");
    buttonCombo_ = ctx_.pm.FindControl<ui::CComboUI>("rv_5_macro_mouse_action_combo");
    buttonDelayEdit_ = ctx_.pm.FindControl<ui::CEditUI>("rv_5_macro_mouseaction_delay_edit");
    moveXEdit_ = ctx_.pm.FindControl<ui::CEditUI>("mouse_move_edit_x_edit");
    moveYEdit_ = ctx_.pm.FindControl<ui::CEditUI>("mouse_move_edit_y_edit");
    moveDelayEdit_ = ctx_.pm.FindControl<ui::CEditUI>("mouse_move_delay_edit");
}

// Chooses the tab page from the step's kind and code: 1 for keys, 2 for buttons, 3 for moves. With
// no valid selection the panel stays as it is.
void EditPanelSection::ShowEditPanel() {
    if (ctx_.editTab == nullptr || ctx_.selected < 0 || ctx_.selected >= ctx_.count) return;
    const MacroAction& step = ctx_.work[static_cast<std::size_t>(ctx_.selected)];
    const std::string delay = std::to_string(step.delay);
    // The kind is tested as well as the code, so a move whose code falls in the button range still
    // reaches the move page.
    if (step.kind != kKindMove && IsButtonCode(step.code)) {
        ctx_.editTab->SelectItem(2, false);
        // The combo lists the buttons in the order of kButtonCodes, so the position found is the
        // item to select: the middle button is third and gives item 2. TakeButton maps back the
        // same way.
        const auto* at = std::find(kButtonCodes.begin(), kButtonCodes.end(), step.code);
        if (buttonCombo_ != nullptr)
            buttonCombo_->SelectItem(static_cast<int>(at - kButtonCodes.begin()), false, false);
        if (buttonDelayEdit_ != nullptr) {
            buttonDelayEdit_->SetText(delay);
            buttonDelayEdit_->SetEnabled(true);
        }
    } else if (step.kind == kKindMove || step.code == kMoveCode) {
        ctx_.editTab->SelectItem(3, false);
        if (moveXEdit_ != nullptr) moveXEdit_->SetText(std::to_string(step.x));
        if (moveYEdit_ != nullptr) moveYEdit_->SetText(std::to_string(step.y));
        if (moveDelayEdit_ != nullptr) {
            moveDelayEdit_->SetText(delay);
            moveDelayEdit_->SetEnabled(true);
        }
    } else {
        ctx_.editTab->SelectItem(1, false);
        if (ctx_.keyEdit != nullptr)
            ctx_.keyEdit->SetText(os::Utf16ToUtf8(UsageText(step.code, LanguageText)));
        if (keyDelayEdit_ != nullptr) {
            keyDelayEdit_->SetText(delay);
            keyDelayEdit_->SetEnabled(true);
        }
    }
}

// Serves the key and button pages; only the button page asks for the clamped value to be written
// back into its edit. The commit runs even when no delay was taken.
void EditPanelSection::TakeKeyDelay(ui::CEditUI* edit, bool showClamped) {
    // The last step's delay is the wait after the macro's end, which these pages leave alone.
    if (ctx_.selected >= 0 && ctx_.selected < ctx_.count - 1) {
        // An edit that is empty or holds 3 stores 10, the least these pages allow.
        const std::uint16_t delay = ClampDelay(NumberIn(edit), kMinEditedDelay);
        ctx_.work[static_cast<std::size_t>(ctx_.selected)].delay = delay;
        if (showClamped && edit != nullptr) edit->SetText(std::to_string(delay));
        // The label is set in place, without a rebuild. If the commit below refuses, the reload
        // replaces the rows with the stored steps.
        if (auto* row = dynamic_cast<ui::CContainerUI*>(ctx_.RowAt(ctx_.selected))) {
            if (ui::CControlUI* label = row->FindSubControl("delay"))
                label->SetText(std::to_string(delay));
        }
    }
    ctx_.CommitMacro();
}

// Differs from TakeKeyDelay in two ways: the last step's delay can be changed here, and the
// minimum is 1, which is also what an empty edit stores.
void EditPanelSection::TakeMoveDelay() {
    if (ctx_.selected < 0 || ctx_.selected >= ctx_.count) return;
    const std::uint16_t delay = ClampDelay(NumberIn(moveDelayEdit_), kMinDelay);
    ctx_.work[static_cast<std::size_t>(ctx_.selected)].delay = delay;
    if (auto* row = dynamic_cast<ui::CContainerUI*>(ctx_.RowAt(ctx_.selected))) {
        if (ui::CControlUI* label = row->FindSubControl("delay"))
            label->SetText(std::to_string(delay));
    }
    ctx_.CommitMacro();
}

void EditPanelSection::TakeMoveOffset(bool horizontal) {
    if (ctx_.selected < 0 || ctx_.selected >= ctx_.count) return;
    MacroAction& step = ctx_.work[static_cast<std::size_t>(ctx_.selected)];
    // An empty edit or a lone '-' reads as 0. The range is enforced here again, whatever the
    // filtering during typing left in the edit.
    const int n =
        std::clamp(NumberIn(horizontal ? moveXEdit_ : moveYEdit_), -kMaxOffset, kMaxOffset);
    (horizontal ? step.x : step.y) = n;
    const MacroAction shown = step;
    // A refused commit has put the stored macro back, so the row must not be given the dropped
    // offset.
    if (!ctx_.CommitMacro()) return;
    if (auto* row = dynamic_cast<ui::CContainerUI*>(ctx_.RowAt(ctx_.selected))) {
        if (ui::CControlUI* label = row->FindSubControl("action")) {
            label->SetResourceText(false);
            label->SetText(MoveText(shown));
        }
    }
}

// Changes only the step's code; its kind and delay stay. A combo without a selection gives a
// negative item, which is turned away before it can index kButtonCodes.
void EditPanelSection::TakeButton(int item) {
    if (item < 0 || item >= static_cast<int>(kButtonCodes.size())) return;
    if (ctx_.selected < 0 || ctx_.selected >= ctx_.count) return;
    MacroAction& step = ctx_.work[static_cast<std::size_t>(ctx_.selected)];
    step.code = kButtonCodes[static_cast<std::size_t>(item)];
    if (auto* row = dynamic_cast<ui::CContainerUI*>(ctx_.RowAt(ctx_.selected))) {
        if (ui::CControlUI* key = row->FindSubControl("key")) {
            const std::string text = os::Utf16ToUtf8(UsageText(step.code, LanguageText));
            key->SetText(text);
            key->SetToolTip(text);
        }
    }
    ctx_.CommitMacro();
}

}  // namespace macro
