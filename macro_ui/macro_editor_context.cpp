// SPDX-License-Identifier: MIT
#include "macro_ui/macro_editor_context.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>

#include "macro/text_filters.h"
#include "os/text.h"
#include "ui/container_ui.h"
#include "ui/dialog_builder.h"
#include "ui/msg_wnd.h"
#include "ui/resource_manager.h"

namespace macro {

namespace {

// Stands between the stored macro and the step list by way of a working copy. LoadMacro fills the
// copy and RebuildSteps draws it; InsertAction and the editor's sections change it; CommitMacro
// writes it back, or reloads the stored steps when they do not fit the report. The insert position
// and the mode flags decide which row a rebuild selects. The free functions turn edit text into
// bounded numbers and steps into row text. Controls are null until FindControls has run, and the
// methods pass over a null one.
constexpr char kRowSkin[] = "keylistitem.xml";
constexpr int kStepRowHeight = 30;

constexpr char kMouseImage[] = "res='skins/mouse.png' dest='2,2,28,28'";
constexpr char kKeyImage[] = "res='skins/keyboard_key_action.png' dest='5,6,35,24'";
constexpr char kMoveImage[] = "res='skins/move.png' dest='2,2,28,28'";
constexpr char kReleaseImage[] = "res='skins/macro_key_up.png' dest='5,6,21,24'";
constexpr char kPressImage[] = "res='skins/macro_key_down.png' dest='5,6,21,24'";

}  // namespace

std::u16string LanguageText(std::string_view key) {
    return os::Utf8ToUtf16(ui::CResourceManager::GetInstance()->GetText(std::string(key)));
}

// Both ends count, so the test rests on the numeric range between the two codes and not on the
// order of kButtonCodes.
bool IsButtonCode(std::uint8_t code) {
    return code >= kLeftButtonCode && code <= kForwardButtonCode;
}

// Reads up to the first character that does not fit: "12-3" gives 12, and "-" gives 0.
// std::from_chars accepts neither a '+' nor leading spaces, so "+5" gives 0 as well.
int LeadingNumber(std::string_view text) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // On overflow from_chars leaves `n` as it was, so the sign has to be taken from the text
    // itself.
    if (error == std::errc::result_out_of_range) return text.starts_with('-') ? INT_MIN : INT_MAX;
    return error == std::errc{} ? n : 0;
}

int NumberIn(const ui::CEditUI* edit) {
    return edit != nullptr ? LeadingNumber(edit->GetTextKey()) : 0;
}

// `low` must not exceed kMaxDelay, as std::clamp requires. Clamping comes before the narrowing
// cast, which would otherwise turn 65537 into 1.
std::uint16_t ClampDelay(int n, int low) {
    return static_cast<std::uint16_t>(std::clamp(n, low, static_cast<int>(kMaxDelay)));
}

std::string MoveText(const MacroAction& step) {
    // Two 32-bit numbers of 11 characters each, the labels and the terminator need 30 bytes at
    // most.
    char text[40];
    std::snprintf(text, sizeof text, "X: %d Y: %d", static_cast<int>(step.x),
                  static_cast<int>(step.y));
    return text;
}

void KeepOffsetText(ui::CEditUI* edit) {
    if (edit == nullptr) return;
    std::string text = edit->GetTextKey();
    // A negative position would become a huge number as std::size_t.
    std::size_t caret = static_cast<std::size_t>(std::max(0, edit->GetCaretPos()));
    bool changed = FilterSignedDigits(text, caret);
    // A '-' in the middle survives the filter but ends the number: "12-4" is judged as 12 and left
    // as typed.
    const int n = LeadingNumber(text);
    if (n > kMaxOffset || n < -kMaxOffset) {
        text = std::to_string(std::clamp(n, -kMaxOffset, kMaxOffset));
        caret = text.size();
        changed = true;
    }
    // Text that passes is not written back, which leaves the user's caret alone. After a removal
    // or a clamp the caret goes to the end.
    if (changed) {
        edit->SetText(text);
        edit->SetSel(static_cast<long>(caret), static_cast<long>(caret));
    }
}

void MacroEditorContext::FindControls(os::WindowHandle editorWindow) {
    window = editorWindow;
    nameEdit = pm.FindControl<ui::CEditUI>("rv_5_macro_name_edit");
    stepList = pm.FindControl<ui::CListUI>("rv_5_macro_action_list");
    defaultDelayEdit = pm.FindControl<ui::CEditUI>("rv_5_default_delay_edit");
    editCheck = pm.FindControl<ui::CCheckBoxUI>("rv_5_macro_action_edit_check");
    editTab = pm.FindControl<ui::CTabLayoutUI>("rv_5_macro_action_edit_tab");
    keyEdit = pm.FindControl<ui::CEditUI>("rv_5_macro_action_edit");
}

// Does not set `currentIndex`: callers do that themselves, and CommitMacro reloads by it after a
// refusal.
void MacroEditorContext::LoadMacro(int index) {
    if (store == nullptr || store->Empty() || index < 0 ||
        index >= static_cast<int>(store->Size())) {
        openMacro = nullptr;
        work = {};
        count = 0;
        selected = -1;
        if (stepList != nullptr) stepList->RemoveAll();
        LeaveEditMode();
        return;
    }
    // A pointer into the store, so it has to be cleared before this record is removed.
    openMacro = &store->At(static_cast<std::size_t>(index));
    work = openMacro->actions;
    count = static_cast<int>(openMacro->ValidActionCount());
    // Done here too because RebuildSteps returns early when there is no step list and would leave
    // an old selection standing.
    if (count == 0) selected = -1;
    if (nameEdit != nullptr) nameEdit->SetText(os::Utf16ToUtf8(openMacro->Name()));
    RebuildSteps();
    // The panel follows the new selection; with no step to show it would go on showing a step
    // of the macro before and take edits that reach no step.
    if (selected < 0) LeaveEditMode();
}

// Steps that fit are accepted even when no macro is open; nothing is written then and the result
// is still true.
bool MacroEditorContext::CommitMacro() {
    const int units = macroUnits(work, static_cast<std::size_t>(count));
    if (FitsMacroReport(units)) {
        if (openMacro != nullptr) {
            openMacro->actions = work;
            openMacro->actionCount = count;
            if (store != nullptr) store->SaveMacros();
        }
        return true;
    }
    // Leaving a field commits even when nothing changed, which a macro already beyond the
    // limit (only an import brings one) refuses: only a change that is dropped is worth a word.
    const bool changed =
        openMacro != nullptr &&
        (work != openMacro->actions || count != static_cast<int>(openMacro->ValidActionCount()));
    // Must follow the comparison above: the reload overwrites `work` and `count`, and the dropped
    // change could no longer be seen.
    if (currentIndex >= 0) LoadMacro(currentIndex);
    // Cleared after the reload, whose rebuild may still need it to choose the row.
    restoreMode = false;
    // Not while the window goes: a recording that ends with it is dropped as any refused edit,
    // but no box may outlive its owner.
    if (changed && !closing) ui::CMsgWnd::Ask(window, "warning_title_text", "macro_too_long_text");
    return false;
}

ui::CControlUI* MacroEditorContext::RowAt(int index) const {
    return stepList != nullptr ? stepList->GetItemAt(index) : nullptr;
}

void MacroEditorContext::FillRow(ui::CControlUI* row, const MacroAction& step) const {
    auto* box = dynamic_cast<ui::CContainerUI*>(row);
    if (box == nullptr) return;
    ui::CControlUI* key = box->FindSubControl("key");
    ui::CControlUI* action = box->FindSubControl("action");
    ui::CControlUI* delay = box->FindSubControl("delay");
    // A row lacking one of its three labels is left untouched rather than half filled.
    if (key == nullptr || action == nullptr || delay == nullptr) return;
    if (step.kind == kKindPress || step.kind == kKindRelease) {
        const std::string text = os::Utf16ToUtf8(UsageText(step.code, LanguageText));
        // The key's name is already in the loaded language and is shown as it stands, while the
        // action label below is given a language key to look up.
        key->SetResourceText(false);
        key->SetText(text);
        key->SetToolTip(text);
        key->SetBkImage(IsButtonCode(step.code) ? kMouseImage : kKeyImage);
        const bool press = step.kind == kKindPress;
        action->SetResourceText(true);
        action->SetText(press ? "key_down_action" : "key_up_action");
        action->SetBkImage(press ? kPressImage : kReleaseImage);
    } else if (step.kind == kKindMove) {
        key->SetResourceText(true);
        key->SetText("mouse_move_text");
        key->SetToolTip("mouse_move_text");
        key->SetBkImage(kMoveImage);
        action->SetResourceText(false);
        action->SetText(MoveText(step));
        // Clears the arrow that a press or release may have left in a row being filled again.
        action->SetBkImage({});
    } else {
        return;
    }
    delay->SetText(std::to_string(step.delay));
}

void MacroEditorContext::RebuildSteps() {
    if (stepList == nullptr) return;
    stepList->RemoveAll();
    for (int i = 0; i < count; ++i) {
        ui::CDialogBuilder builder;
        ui::CControlUI* row = builder.Create(kRowSkin);
        if (row == nullptr) continue;
        row->SetFixedHeight(kStepRowHeight);
        const MacroAction& step = work[static_cast<std::size_t>(i)];
        // A row of an unknown kind stays empty.
        FillRow(row, step);
        stepList->Add(row);
    }
    if (count == 0) {
        selected = -1;
        return;
    }
    // The last row is the default. A restore goes to where the insertion began, cut to the list:
    // start 7 with 5 steps gives row 4. Insert mode goes to the step before the insert position:
    // position 3 gives row 2.
    int row = count - 1;
    if (restoreMode && insertStart >= 0) {
        row = std::min(insertStart, count - 1);
        pm.SetTimer(kTimerShowRestored, kShowRowDelayMs);
    } else if (insertMode) {
        row = std::clamp(insertAt - 1, 0, count - 1);
        if (insertAt > 0) pm.SetTimer(kTimerShowInserted, kShowRowDelayMs);
    }
    stepList->SelectItem(row, false, true);
    selected = row;
    // The restore and insert cases are scrolled by their timers instead, and a jump to the end
    // would move their row out of view.
    if (!restoreMode && !insertMode) stepList->EndDown();
}

// Changes only the working copy; drawing and committing are left to the caller.
bool MacroEditorContext::InsertAction(const MacroAction& step) {
    // Also guards the shift below, which writes one element past the current count.
    if (count >= static_cast<int>(kMacroSteps)) return false;
    const int at = insertAt < 0 ? count : std::min(insertAt, count);
    // Moved from the back because the ranges overlap. With 5 steps and position 2, steps 2 to 4
    // become 3 to 5 and the new one takes 2.
    std::move_backward(work.begin() + at, work.begin() + count, work.begin() + count + 1);
    work[static_cast<std::size_t>(at)] = step;
    ++count;
    ++selected;
    // The position moves past the new step, so a run of insertions keeps its order. At -1 it stays
    // there and steps go on being appended.
    if (insertAt >= 0) insertAt = at + 1;
    return true;
}

// Page 0 is the one ShowEditPanel never selects. `editMode` is not changed here; LeaveEditMode
// does both.
void MacroEditorContext::HideEditPanel() const {
    if (editTab != nullptr) editTab->SelectItem(0, false);
}

void MacroEditorContext::LeaveEditMode() {
    editMode = false;
    if (editCheck != nullptr) editCheck->SetCheck(false, false);
    HideEditPanel();
}

void MacroEditorContext::ShowSelectedStep() const {
    if (stepList != nullptr && selected >= 0) stepList->EnsureVisible(selected);
}

}  // namespace macro
