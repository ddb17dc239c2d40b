// SPDX-License-Identifier: MIT
#include "macro_ui/step_section.h"

#include <algorithm>
#include <string>

namespace macro {

void StepSection::Bind(const ui::NotifyBinder& bind) {
    bind(ui::kNotifyClick, "rv_5_record_delay_btn",
         [this](ui::TNotifyUI&) { ctx_.delayMode = kDelayRecorded; });
    bind(ui::kNotifyClick, "rv_5_default_delay_btn",
         [this](ui::TNotifyUI&) { ctx_.delayMode = kDelayDefault; });
    bind(ui::kNotifyClick, "rv_5_no_delay_btn",
         [this](ui::TNotifyUI&) { ctx_.delayMode = kDelayNone; });
    bind(ui::kNotifyKillFocus, "rv_5_default_delay_edit", [this](ui::TNotifyUI&) {
        if (ctx_.defaultDelayEdit == nullptr) return;
        const int n = NumberIn(ctx_.defaultDelayEdit);
        if (n < kMinDelay || n > kMaxDelay)
            ctx_.defaultDelayEdit->SetText(std::to_string(ClampDelay(n, kMinDelay)));
    });
    bind(ui::kNotifyClick, "rv_5_macro_up_btn", [this](ui::TNotifyUI&) { MoveStep(true); });
    bind(ui::kNotifyClick, "rv_5_macro_down_btn", [this](ui::TNotifyUI&) { MoveStep(false); });
    bind(ui::kNotifyClick, "rv_5_macro_delete_action_btn",
         [this](ui::TNotifyUI&) { DeleteStep(); });
    bind(ui::kNotifyClick, "rv_5_macro_clear_action_btn", [this](ui::TNotifyUI&) { ClearSteps(); });
    bind(ui::kNotifyCheckClick, "rv_5_macro_insert_mouse_btn", [this](ui::TNotifyUI&) {
        if (insertMouseCheck_ == nullptr) return;
        const bool mouse = insertMouseCheck_->GetCheck();
        if (mouseEventTab_ != nullptr) mouseEventTab_->SetVisible(mouse);
        if (nameTab_ != nullptr) nameTab_->SetVisible(!mouse);
    });
    for (std::size_t i = 0; i < kButtonCodes.size(); ++i) {
        bind(ui::kNotifyClick, "rv_5_macro_key" + std::to_string(i + 1) + "_btn",
             [this, i](ui::TNotifyUI&) { InsertClick(kButtonCodes[i]); });
    }
    bind(ui::kNotifyClick, "rv_5_macro_move_btn", [this](ui::TNotifyUI&) { InsertMove(); });
    for (const char* name : {"rv_5_edit_x", "rv_5_edit_y"}) {
        bind(ui::kNotifyTextChanged, name,
             [](ui::TNotifyUI& msg) { KeepOffsetText(dynamic_cast<ui::CEditUI*>(msg.pSender)); });
    }
}

void StepSection::FindControls() {
    insertMouseCheck_ = ctx_.pm.FindControl<ui::CCheckBoxUI>("rv_5_macro_insert_mouse_btn");
    nameTab_ = ctx_.pm.FindControl("rv_5_macro_name_tab");
    mouseEventTab_ = ctx_.pm.FindControl("rv_5_macro_mouse_event_tab");
    editX_ = ctx_.pm.FindControl<ui::CEditUI>("rv_5_edit_x");
    editY_ = ctx_.pm.FindControl<ui::CEditUI>("rv_5_edit_y");
}

void StepSection::MoveStep(bool up) {
    if (ctx_.openMacro == nullptr || ctx_.stepList == nullptr) return;
    const int s = ctx_.stepList->GetCurSel();
    int a = 0;
    if (up) {
        if (s < 1 || s >= ctx_.count) return;
        a = s - 1;
    } else {
        if (s < 0 || s >= ctx_.count - 1) return;
        a = s;
    }
    std::swap(ctx_.work[static_cast<std::size_t>(a)], ctx_.work[static_cast<std::size_t>(a + 1)]);
    // The rows show the delays the steps hold, the last one's too: the mouse waits what the
    // step holds, whatever its place.
    ctx_.FillRow(ctx_.RowAt(a), ctx_.work[static_cast<std::size_t>(a)]);
    ctx_.FillRow(ctx_.RowAt(a + 1), ctx_.work[static_cast<std::size_t>(a + 1)]);
    const int moved = up ? s - 1 : s + 1;
    ctx_.stepList->SelectItem(moved, false, true);
    ctx_.selected = moved;
    ctx_.CommitMacro();
}

void StepSection::DeleteStep() {
    if (ctx_.openMacro == nullptr || ctx_.selected < 0 || ctx_.selected >= ctx_.count) return;
    const int at = ctx_.selected;
    std::move(ctx_.work.begin() + at + 1, ctx_.work.begin() + ctx_.count, ctx_.work.begin() + at);
    ctx_.work[static_cast<std::size_t>(ctx_.count - 1)] = {};
    --ctx_.count;
    if (ctx_.stepList != nullptr) ctx_.stepList->RemoveAt(at);
    if (ctx_.count == 0) {
        ctx_.selected = -1;
    } else {
        ctx_.selected = std::min(at, ctx_.count - 1);
        if (ctx_.stepList != nullptr) ctx_.stepList->SelectItem(ctx_.selected, false, true);
    }
    ctx_.CommitMacro();
}

void StepSection::ClearSteps() {
    if (ctx_.openMacro == nullptr) return;
    ctx_.work = {};
    ctx_.count = 0;
    ctx_.insertMode = false;
    ctx_.insertAt = -1;
    ctx_.selected = -1;
    ctx_.CommitMacro();
    ctx_.RebuildSteps();
}

void StepSection::InsertClick(std::uint8_t code) {
    // Both the press and the release must fit.
    if (ctx_.openMacro == nullptr || ctx_.count >= static_cast<int>(kMacroSteps) - 1) return;
    ctx_.insertAt = ctx_.selected + 1;
    ctx_.insertMode = true;
    std::uint16_t delay = kInsertedDelay;
    if (ctx_.delayMode == kDelayDefault)
        delay = ClampDelay(NumberIn(ctx_.defaultDelayEdit), kMinDelay);
    MacroAction press;
    press.code = code;
    press.kind = kKindPress;
    press.delay = delay;
    MacroAction release = press;
    release.kind = kKindRelease;
    ctx_.InsertAction(press);
    ctx_.InsertAction(release);
    ctx_.RebuildSteps();
    ctx_.CommitMacro();
    ctx_.insertMode = false;
}

void StepSection::InsertMove() {
    if (ctx_.openMacro == nullptr || ctx_.count >= static_cast<int>(kMacroSteps)) return;
    MacroAction move;
    move.code = kMoveCode;
    move.kind = kKindMove;
    move.delay = kInsertedDelay;
    move.x = std::clamp(NumberIn(editX_), -kMaxOffset, kMaxOffset);
    move.y = std::clamp(NumberIn(editY_), -kMaxOffset, kMaxOffset);
    if (ctx_.selected >= 0) {
        ctx_.insertAt = ctx_.insertStart = ctx_.selected + 1;
        ctx_.insertMode = true;
    } else {
        ctx_.insertAt = -1;
    }
    ctx_.InsertAction(move);
    if (ctx_.CommitMacro()) ctx_.RebuildSteps();
    ctx_.insertMode = false;
}

}  // namespace macro
