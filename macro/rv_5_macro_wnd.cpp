// SPDX-License-Identifier: MIT
#include "macro/rv_5_macro_wnd.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <optional>
#include <string_view>

#include "macro/key_code_table.h"
#include "macro/text_filters.h"
#include "macro/unique_name.h"
#include "os/file_dialog.h"
#include "os/text.h"
#include "os/trace.h"
#include "ui/dialog_builder.h"
#include "ui/label_ui.h"
#include "ui/list_container_element_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/msg_wnd.h"
#include "ui/resource_manager.h"

namespace macro {

namespace {

// Runs the macro editor window. LoadMacro copies the open record's steps into work_ and count_;
// handlers change that copy, and CommitMacro either writes it back and saves, or reloads the
// stored steps when the result is too large for the macro report. Notify and OnClick take in what
// the user does with the controls, while HandleCustomMessage sends hook events by route_ to Record
// or CaptureKey. insertAt_, insertStart_ and insertMode_ say where new steps go and which row
// RebuildSteps selects. Row i of the macro list stands for record i of the store, so both must
// change together.
constexpr char kRowSkin[] = "keylistitem.xml";
constexpr int kStepRowHeight = 30;
constexpr int kOpenedRowHeight = 22;
constexpr int kAddedRowHeight = 30;
// A recording stops at the first event once the macro has reached this many units: one more
// event adds at most 2, which keeps the macro below the report's 192.
constexpr int kRecordUnitLimit = 190;

constexpr char kMouseImage[] = "res='skins/mouse.png' dest='2,2,28,28'";
constexpr char kKeyImage[] = "res='skins/keyboard_key_action.png' dest='5,6,35,24'";
constexpr char kMoveImage[] = "res='skins/move.png' dest='2,2,28,28'";
constexpr char kReleaseImage[] = "res='skins/macro_key_up.png' dest='5,6,21,24'";
constexpr char kPressImage[] = "res='skins/macro_key_down.png' dest='5,6,21,24'";

// The buttons of the click buttons and of the combo, in their order.
constexpr std::array<std::uint8_t, 5> kButtonCodes = {
    kLeftButtonCode, kRightButtonCode, kMiddleButtonCode, kForwardButtonCode, kBackwardButtonCode};

std::u16string LanguageText(std::string_view key) {
    return os::Utf8ToUtf16(ui::CResourceManager::GetInstance()->GetText(std::string(key)));
}

// Takes the button codes as one run from left to forward. ShowEditPanel looks a code of this run
// up in kButtonCodes with no branch for a miss, so a code added to the run belongs in that array
// too.
bool IsButtonCode(std::uint8_t code) {
    return code >= kLeftButtonCode && code <= kForwardButtonCode;
}

// The decimal number the text begins with (a sign allowed); 0 when none. Too many digits
// saturate, so that they still read as out of range.
int LeadingNumber(std::string_view text) {
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars leaves n unchanged on overflow, so the limit is chosen by hand: "99999999999"
    // gives INT_MAX and "-99999999999" gives INT_MIN. "12ab" gives 12, while "", "-" and "+5" give
    // 0.
    if (error == std::errc::result_out_of_range) return text.starts_with('-') ? INT_MIN : INT_MAX;
    return error == std::errc{} ? n : 0;
}

// A field that the skin lacks reads as 0, like an empty one; callers bring the result into their
// own range.
int NumberIn(const ui::CEditUI* edit) {
    return edit != nullptr ? LeadingNumber(edit->GetTextKey()) : 0;
}

// Clamps as int before narrowing: 70000 becomes 25000, where a bare cast to 16 bits would give
// 4464.
std::uint16_t ClampDelay(int n, int low) {
    return static_cast<std::uint16_t>(std::clamp(n, low, static_cast<int>(kMaxDelay)));
}

struct RecordedEvent {
    std::uint8_t code;
    bool pressed;
};

// The step a HookEvent stands for; nothing for an event that is neither a key nor one of the
// mouse's buttons (an unknown key is code 0, an empty caption).
std::optional<RecordedEvent> EventOf(os::WParam wParam, os::LParam lParam) {
    // wParam is either one of the mouse values named here or a virtual key. For a key, lParam 0
    // means pressed. For a side button, lParam says which one (1 forward, 2 backward) and wParam
    // whether it went down.
    switch (wParam) {
        case platform::kHookLeftDown:
            return RecordedEvent{kLeftButtonCode, true};
        case platform::kHookLeftUp:
            return RecordedEvent{kLeftButtonCode, false};
        case platform::kHookRightDown:
            return RecordedEvent{kRightButtonCode, true};
        case platform::kHookRightUp:
            return RecordedEvent{kRightButtonCode, false};
        case platform::kHookMiddleDown:
            return RecordedEvent{kMiddleButtonCode, true};
        case platform::kHookMiddleUp:
            return RecordedEvent{kMiddleButtonCode, false};
        case platform::kHookSideDown:
        case platform::kHookSideUp:
            if (lParam != 1 && lParam != 2) return std::nullopt;
            return RecordedEvent{lParam == 2 ? kBackwardButtonCode : kForwardButtonCode,
                                 wParam == platform::kHookSideDown};
        default:
            // A value not listed above counts as a key below kHookVirtualKeyEnd and is dropped
            // from there on.
            if (wParam >= platform::kHookVirtualKeyEnd) return std::nullopt;
            return RecordedEvent{VirtualKeyToUsage(static_cast<std::uint32_t>(wParam)).usage,
                                 lParam == 0};
    }
}

std::string MoveText(const MacroAction& step) {
    // Two full 32-bit values need 3 + 11 + 4 + 11 characters and the NUL, 30 bytes in total, so 40
    // also holds offsets beyond the editor's range.
    char text[40];
    std::snprintf(text, sizeof text, "X: %d Y: %d", static_cast<int>(step.x),
                  static_cast<int>(step.y));
    return text;
}

}  // namespace

bool EditMacros(os::WindowHandle owner, MacroStore& store, const platform::HookEntryPoints* hooks) {
    // Store and hooks are borrowed and must outlast the call. They are set before RunDialog
    // because InitWindow fills the list from the store and asks the hooks whether capture works.
    CRV_5_Macro editor;
    editor.SetMacroStore(&store);
    editor.SetHooks(hooks);
    return editor.RunDialog(owner) >= 0;
}

CRV_5_Macro::CRV_5_Macro() = default;

CRV_5_Macro::~CRV_5_Macro() {
    // Here, while this class still handles the window's messages: the hooks go with it.
    DestroyWithoutFinalMessage();
}

// Times are used as 32-bit unsigned differences, which survive a wrap: from 0xFFFFFFFB to 5 is 10
// ms.
std::uint32_t CRV_5_Macro::Now() const {
    const os::Clock& clock = clock_ != nullptr ? *clock_ : os::ProcessClock();
    return static_cast<std::uint32_t>(clock.NowMs());
}

// A control that the skin lacks leaves a null pointer, so code that uses one has to test it first.
// In Notify and OnClick such a member matches no sender, since a null sender is turned away at the
// top.
void CRV_5_Macro::InitWindow() {
    exit_ = m_pm.FindControl("btn_exit");
    macroList_ = m_pm.FindControl<ui::CListUI>("rv_5_macro_list");
    nameEdit_ = m_pm.FindControl<ui::CEditUI>("rv_5_macro_name_edit");
    addButton_ = m_pm.FindControl("rv_5_macro_add_btn");
    deleteButton_ = m_pm.FindControl("rv_5_macro_delete_btn");
    recordButton_ = m_pm.FindControl<ui::CCheckBoxUI>("rv_5_macro_record_btn");
    stepList_ = m_pm.FindControl<ui::CListUI>("rv_5_macro_action_list");
    recordDelayButton_ = m_pm.FindControl("rv_5_record_delay_btn");
    defaultDelayButton_ = m_pm.FindControl("rv_5_default_delay_btn");
    noDelayButton_ = m_pm.FindControl("rv_5_no_delay_btn");
    defaultDelayEdit_ = m_pm.FindControl<ui::CEditUI>("rv_5_default_delay_edit");
    upButton_ = m_pm.FindControl("rv_5_macro_up_btn");
    downButton_ = m_pm.FindControl("rv_5_macro_down_btn");
    deleteStepButton_ = m_pm.FindControl("rv_5_macro_delete_action_btn");
    clearButton_ = m_pm.FindControl("rv_5_macro_clear_action_btn");
    insertMouseCheck_ = m_pm.FindControl<ui::CCheckBoxUI>("rv_5_macro_insert_mouse_btn");
    nameTab_ = m_pm.FindControl("rv_5_macro_name_tab");
    mouseEventTab_ = m_pm.FindControl("rv_5_macro_mouse_event_tab");
    // The names count from 1, the array from 0: "rv_5_macro_key1_btn" is element 0 and inserts
    // kButtonCodes[0], the left button.
    for (std::size_t i = 0; i < clickButtons_.size(); ++i)
        clickButtons_[i] = m_pm.FindControl("rv_5_macro_key" + std::to_string(i + 1) + "_btn");
    editX_ = m_pm.FindControl<ui::CEditUI>("rv_5_edit_x");
    editY_ = m_pm.FindControl<ui::CEditUI>("rv_5_edit_y");
    moveButton_ = m_pm.FindControl("rv_5_macro_move_btn");
    editCheck_ = m_pm.FindControl<ui::CCheckBoxUI>("rv_5_macro_action_edit_check");
    editTab_ = m_pm.FindControl<ui::CTabLayoutUI>("rv_5_macro_action_edit_tab");
    keyEdit_ = m_pm.FindControl<ui::CEditUI>("rv_5_macro_action_edit");
    keyDelayEdit_ = m_pm.FindControl<ui::CEditUI>("rv_5_macro_delay_edit");
    buttonCombo_ = m_pm.FindControl<ui::CComboUI>("rv_5_macro_mouse_action_combo");
    buttonDelayEdit_ = m_pm.FindControl<ui::CEditUI>("rv_5_macro_mouseaction_delay_edit");
    moveXEdit_ = m_pm.FindControl<ui::CEditUI>("mouse_move_edit_x_edit");
    moveYEdit_ = m_pm.FindControl<ui::CEditUI>("mouse_move_edit_y_edit");
    moveDelayEdit_ = m_pm.FindControl<ui::CEditUI>("mouse_move_delay_edit");
    saveButton_ = m_pm.FindControl("rv_5_macro_save_btn");
    cancelButton_ = m_pm.FindControl("rv_5_macro_cancel_btn");
    importButton_ = m_pm.FindControl("rv_5_macro_import_btn");
    exportButton_ = m_pm.FindControl("rv_5_macro_export_btn");
    limitedNote_ = m_pm.FindControl("label_capture_limited");

    if (macroList_ != nullptr) {
        // Emptied first, so that row numbers begin together with the store's index 0.
        macroList_->RemoveAll();
        if (store_ != nullptr) {
            for (std::size_t i = 0; i < store_->Size(); ++i)
                AddMacroRow(store_->At(i).Name(), kOpenedRowHeight);
        }
    }
    ShowCaptureLimited(!CanCapture());
}

// --- the macro list ---

void CRV_5_Macro::AddMacroRow(const std::u16string& name, int height) {
    if (macroList_ == nullptr) return;
    auto* row = new ui::CListLabelElementUI;
    row->SetFixedHeight(height);
    // A long name is cut with an ellipsis rather than run past the narrow list.
    row->SetAttribute("endellipsis", "true");
    row->SetText(os::Utf16ToUtf8(name));
    macroList_->Add(row);
}

void CRV_5_Macro::AddMacro() {
    if (store_ == nullptr) return;
    const MacroRecord& added = store_->AddMacro(LanguageText("add_macro_text"));
    AddMacroRow(added.Name(), kAddedRowHeight);
    // The store appends, so the new macro is the last one. It is loaded here even when there is no
    // list control; StartRecording counts on openMacro_ being set afterwards.
    const int row = static_cast<int>(store_->Size()) - 1;
    if (macroList_ != nullptr) {
        macroList_->SelectItem(row, false, false);
        macroList_->EndDown();
    }
    currentIndex_ = row;
    LoadMacro(row);
}

void CRV_5_Macro::DeleteMacro() {
    if (store_ == nullptr || macroList_ == nullptr) return;
    const int row = macroList_->GetCurSel();
    if (row < 0 || row >= static_cast<int>(store_->Size())) return;
    if (ui::CMsgWnd::Ask(GetHWND(), "warning_title_text", "delete_macro_text") != 1) return;
    // The question ran a loop of its own: take the row again in case the list moved.
    if (macroList_->GetCurSel() != row || row >= static_cast<int>(store_->Size())) return;
    // openMacro_ may point at the record that RemoveAt frees, so it is cleared first; LoadMacro
    // sets it anew below.
    openMacro_ = nullptr;
    store_->RemoveAt(static_cast<std::size_t>(row));
    store_->SaveMacros();
    macroList_->RemoveAt(row);
    if (store_->Empty()) {
        currentIndex_ = -1;
        LoadMacro(-1);
        return;
    }
    // Opens the macro that moved up into the gap, or else the new last one: of five macros,
    // deleting index 1 opens 1, and deleting index 4 opens min(4, 3) = 3.
    const int next = std::min(row, static_cast<int>(store_->Size()) - 1);
    macroList_->SelectItem(next, false, false);
    currentIndex_ = next;
    LoadMacro(next);
}

void CRV_5_Macro::RenameMacro() {
    if (openMacro_ == nullptr || nameEdit_ == nullptr || store_ == nullptr) return;
    const std::u16string typed = os::Utf8ToUtf16(nameEdit_->GetTextKey());
    // Cut before the comparison, so that the name tested for a clash is the one that would be
    // stored.
    const std::u16string wanted(TruncateName(typed, kMacroNameChars));
    const std::u16string current = openMacro_->Name();
    // A change of case alone counts as the same name and is put back, as is a name that another
    // macro bears.
    if (os::EqualsIgnoreCase(wanted, current) || store_->NameExists(wanted)) {
        // What the edit shows is what the store holds.
        nameEdit_->SetText(os::Utf16ToUtf8(current));
        return;
    }
    openMacro_->SetName(wanted);
    nameEdit_->SetText(os::Utf16ToUtf8(openMacro_->Name()));
    // A name is no step: it is saved whatever the steps' size, and steps still being recorded
    // are not taken with it.
    store_->SaveMacros();
    if (macroList_ != nullptr) {
        if (ui::CControlUI* row = macroList_->GetItemAt(currentIndex_))
            row->SetText(os::Utf16ToUtf8(openMacro_->Name()));
    }
}

void CRV_5_Macro::LoadMacro(int index) {
    // With no macro to show, the steps, their count and the selection are reset together, because
    // the step handlers trust them to agree. With openMacro_ null and selected_ at -1 those
    // handlers find nothing to change.
    if (store_ == nullptr || store_->Empty() || index < 0 ||
        index >= static_cast<int>(store_->Size())) {
        openMacro_ = nullptr;
        work_ = {};
        count_ = 0;
        selected_ = -1;
        if (stepList_ != nullptr) stepList_->RemoveAll();
        LeaveEditMode();
        return;
    }
    openMacro_ = &store_->At(static_cast<std::size_t>(index));
    // A copy, not a reference: the store keeps the steps accepted last, and a cancel or a refused
    // commit goes back to them.
    work_ = openMacro_->actions;
    count_ = static_cast<int>(openMacro_->ValidActionCount());
    if (count_ == 0) selected_ = -1;
    if (nameEdit_ != nullptr) nameEdit_->SetText(os::Utf16ToUtf8(openMacro_->Name()));
    RebuildSteps();
    // The panel follows the new selection; with no step to show it would go on showing a step
    // of the macro before and take edits that reach no step.
    if (selected_ < 0) LeaveEditMode();
}

// --- the steps ---

bool CRV_5_Macro::CommitMacro() {
    // The size is tested before anything is copied to the record. 63 moves with short delays make
    // 189 words and pass; 64 make 192 and are refused. The result is true also when no macro is
    // open. After false, work_ may have been reloaded and the rows rebuilt, so a reference or an
    // index that a caller holds can stand for another step.
    const int units = macroUnits(work_, static_cast<std::size_t>(count_));
    if (FitsMacroReport(units)) {
        if (openMacro_ != nullptr) {
            openMacro_->actions = work_;
            openMacro_->actionCount = count_;
            if (store_ != nullptr) store_->SaveMacros();
        }
        return true;
    }
    // Leaving a field commits even when nothing changed, which a macro already beyond the
    // limit (only an import brings one) refuses: only a change that is dropped is worth a word.
    const bool changed =
        openMacro_ != nullptr && (work_ != openMacro_->actions ||
                                  count_ != static_cast<int>(openMacro_->ValidActionCount()));
    // The comparison above has to come before this reload, which makes work_ equal to the stored
    // steps again.
    if (currentIndex_ >= 0) LoadMacro(currentIndex_);
    restoreMode_ = false;
    // Not while the window goes: a recording that ends with it is dropped as any refused edit,
    // but no box may outlive its owner.
    if (changed && !closing_)
        ui::CMsgWnd::Ask(GetHWND(), "warning_title_text", "macro_too_long_text");
    return false;
}

ui::CControlUI* CRV_5_Macro::RowAt(int index) const {
    return stepList_ != nullptr ? stepList_->GetItemAt(index) : nullptr;
}

void CRV_5_Macro::FillRow(ui::CControlUI* row, const MacroAction& step) const {
    // Serves new rows and, from MoveStep, rows that already show another step, so what the former
    // step set must be overwritten or cleared. A row that lacks one of the three labels is left
    // alone.
    auto* box = dynamic_cast<ui::CContainerUI*>(row);
    if (box == nullptr) return;
    ui::CControlUI* key = box->FindSubControl("key");
    ui::CControlUI* action = box->FindSubControl("action");
    ui::CControlUI* delay = box->FindSubControl("delay");
    if (key == nullptr || action == nullptr || delay == nullptr) return;
    if (step.kind == kKindPress || step.kind == kKindRelease) {
        const std::string text = os::Utf16ToUtf8(UsageText(step.code, LanguageText));
        // The flag says whether the text is a language key or plain text. A row that showed a move
        // has it on, so a key name must turn it off, and the move branch turns it on again.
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
        // Clears the press or release picture that a former step may have left in the row.
        action->SetBkImage({});
    } else {
        return;
    }
    delay->SetText(std::to_string(step.delay));
}

void CRV_5_Macro::RebuildSteps() {
    if (stepList_ == nullptr) return;
    stepList_->RemoveAll();
    for (int i = 0; i < count_; ++i) {
        ui::CDialogBuilder builder;
        ui::CControlUI* row = builder.Create(kRowSkin);
        if (row == nullptr) continue;
        row->SetFixedHeight(kStepRowHeight);
        const MacroAction& step = work_[static_cast<std::size_t>(i)];
        // A row of an unknown kind stays empty.
        FillRow(row, step);
        stepList_->Add(row);
    }
    if (count_ == 0) {
        selected_ = -1;
        return;
    }
    // The last row is the default. After a cancel it is the row where the insertion began; after
    // an insertion it is the row before insertAt_. With 5 steps and row 1 selected, a click puts
    // its steps at 2 and 3 and leaves insertAt_ at 4, so row 3, the release, is selected.
    int row = count_ - 1;
    if (restoreMode_ && insertStart_ >= 0) {
        row = std::min(insertStart_, count_ - 1);
        // The scroll is left to the timer, whose handler in HandleCustomMessage calls
        // EnsureVisible for selected_.
        m_pm.SetTimer(kTimerShowRestored, kShowRowDelayMs);
    } else if (insertMode_) {
        row = std::clamp(insertAt_ - 1, 0, count_ - 1);
        if (insertAt_ > 0) m_pm.SetTimer(kTimerShowInserted, kShowRowDelayMs);
    }
    stepList_->SelectItem(row, false, true);
    selected_ = row;
    // Jumping to the end could move a restored or inserted row out of view in a long list.
    if (!restoreMode_ && !insertMode_) stepList_->EndDown();
}

bool CRV_5_Macro::InsertAction(const MacroAction& step) {
    // This limit also guards the shift below, which writes one slot beyond the present last step.
    if (count_ >= static_cast<int>(kMacroSteps)) return false;
    // -1 appends. The min covers steps deleted after insertAt_ was set: with insertAt_ at 6 and 4
    // steps left, the step goes to 4.
    const int at = insertAt_ < 0 ? count_ : std::min(insertAt_, count_);
    // The ranges overlap and the steps go up by one, so the move has to run from the back; from
    // the front it would overwrite steps not yet moved.
    std::move_backward(work_.begin() + at, work_.begin() + count_, work_.begin() + count_ + 1);
    work_[static_cast<std::size_t>(at)] = step;
    ++count_;
    ++selected_;
    // Goes past the new step, so that the next one follows it, as a release follows its press.
    // When appending it stays at -1.
    if (insertAt_ >= 0) insertAt_ = at + 1;
    return true;
}

void CRV_5_Macro::MoveStep(bool up) {
    if (openMacro_ == nullptr || stepList_ == nullptr) return;
    const int s = stepList_->GetCurSel();
    int a = 0;
    if (up) {
        if (s < 1 || s >= count_) return;
        a = s - 1;
    } else {
        if (s < 0 || s >= count_ - 1) return;
        a = s;
    }
    // a is the upper row of the pair: moving row 3 up swaps 2 and 3, moving it down swaps 3 and 4.
    std::swap(work_[static_cast<std::size_t>(a)], work_[static_cast<std::size_t>(a + 1)]);
    // The rows show the delays the steps hold, the last one's too: the mouse waits what the
    // step holds, whatever its place.
    FillRow(RowAt(a), work_[static_cast<std::size_t>(a)]);
    FillRow(RowAt(a + 1), work_[static_cast<std::size_t>(a + 1)]);
    const int moved = up ? s - 1 : s + 1;
    stepList_->SelectItem(moved, false, true);
    selected_ = moved;
    CommitMacro();
}

void CRV_5_Macro::DeleteStep() {
    if (openMacro_ == nullptr || selected_ < 0 || selected_ >= count_) return;
    const int at = selected_;
    std::move(work_.begin() + at + 1, work_.begin() + count_, work_.begin() + at);
    // CommitMacro compares and stores the full array, so a stale step left here would reach the
    // file. With 5 steps, deleting index 2 moves 3 and 4 down and blanks slot 4.
    work_[static_cast<std::size_t>(count_ - 1)] = {};
    --count_;
    if (stepList_ != nullptr) stepList_->RemoveAt(at);
    if (count_ == 0) {
        selected_ = -1;
    } else {
        // The selection stays in place, on the step that followed the deleted one, or goes to the
        // new last step. Repeated deletes thus run down the list.
        selected_ = std::min(at, count_ - 1);
        if (stepList_ != nullptr) stepList_->SelectItem(selected_, false, true);
    }
    CommitMacro();
}

void CRV_5_Macro::ClearSteps() {
    if (openMacro_ == nullptr) return;
    work_ = {};
    count_ = 0;
    insertMode_ = false;
    insertAt_ = -1;
    selected_ = -1;
    // No steps take no words, so this commit passes the size test. insertAt_ at -1 lets a
    // recording that still runs append to the emptied macro.
    CommitMacro();
    RebuildSteps();
}

void CRV_5_Macro::InsertClick(std::uint8_t code) {
    // Both the press and the release must fit.
    if (openMacro_ == nullptr || count_ >= static_cast<int>(kMacroSteps) - 1) return;
    // With no row selected this is 0, the front of the list.
    insertAt_ = selected_ + 1;
    insertMode_ = true;
    std::uint16_t delay = kInsertedDelay;
    if (delayMode_ == kDelayDefault) delay = ClampDelay(NumberIn(defaultDelayEdit_), kMinDelay);
    MacroAction press;
    press.code = code;
    press.kind = kKindPress;
    press.delay = delay;
    MacroAction release = press;
    release.kind = kKindRelease;
    InsertAction(press);
    InsertAction(release);
    // The rebuild needs insertMode_ on and insertAt_ already past both steps to select the
    // release, and so does the reload inside a refused commit. The mode is cleared after both, so
    // that a later load selects the last row.
    RebuildSteps();
    CommitMacro();
    insertMode_ = false;
}

void CRV_5_Macro::InsertMove() {
    if (openMacro_ == nullptr || count_ >= static_cast<int>(kMacroSteps)) return;
    MacroAction move;
    move.code = kMoveCode;
    move.kind = kKindMove;
    move.delay = kInsertedDelay;
    move.x = std::clamp(NumberIn(editX_), -kMaxOffset, kMaxOffset);
    move.y = std::clamp(NumberIn(editY_), -kMaxOffset, kMaxOffset);
    // Goes in after the selected row, or at the end when there is none.
    if (selected_ >= 0) {
        insertAt_ = insertStart_ = selected_ + 1;
        insertMode_ = true;
    } else {
        insertAt_ = -1;
    }
    InsertAction(move);
    // A refused commit has already rebuilt the rows through LoadMacro.
    if (CommitMacro()) RebuildSteps();
    insertMode_ = false;
}

// --- the edit panel ---

void CRV_5_Macro::ShowEditPanel() {
    if (editTab_ == nullptr || selected_ < 0 || selected_ >= count_) return;
    const MacroAction& step = work_[static_cast<std::size_t>(selected_)];
    const std::string delay = std::to_string(step.delay);
    // The pages are 0 blank, 1 key, 2 button and 3 move. A move stays off the button page whatever
    // its code, and a press or release that bears kMoveCode is shown on the move page.
    if (step.kind != kKindMove && IsButtonCode(step.code)) {
        editTab_->SelectItem(2, false);
        // The combo lists the buttons in the order of kButtonCodes, so the position found is the
        // item to select. TakeButton reads the item the same way in reverse.
        const auto* at = std::find(kButtonCodes.begin(), kButtonCodes.end(), step.code);
        if (buttonCombo_ != nullptr)
            buttonCombo_->SelectItem(static_cast<int>(at - kButtonCodes.begin()), false, false);
        if (buttonDelayEdit_ != nullptr) {
            buttonDelayEdit_->SetText(delay);
            buttonDelayEdit_->SetEnabled(true);
        }
    } else if (step.kind == kKindMove || step.code == kMoveCode) {
        editTab_->SelectItem(3, false);
        if (moveXEdit_ != nullptr) moveXEdit_->SetText(std::to_string(step.x));
        if (moveYEdit_ != nullptr) moveYEdit_->SetText(std::to_string(step.y));
        if (moveDelayEdit_ != nullptr) {
            moveDelayEdit_->SetText(delay);
            moveDelayEdit_->SetEnabled(true);
        }
    } else {
        editTab_->SelectItem(1, false);
        if (keyEdit_ != nullptr)
            keyEdit_->SetText(os::Utf16ToUtf8(UsageText(step.code, LanguageText)));
        if (keyDelayEdit_ != nullptr) {
            keyDelayEdit_->SetText(delay);
            keyDelayEdit_->SetEnabled(true);
        }
    }
}

void CRV_5_Macro::HideEditPanel() {
    if (editTab_ != nullptr) editTab_->SelectItem(0, false);
}

void CRV_5_Macro::LeaveEditMode() {
    editMode_ = false;
    if (editCheck_ != nullptr) editCheck_->SetCheck(false, false);
    HideEditPanel();
}

void CRV_5_Macro::TakeKeyDelay(ui::CEditUI* edit, bool showClamped) {
    // The last step's delay is the wait after the macro's end, which these pages leave alone.
    if (selected_ >= 0 && selected_ < count_ - 1) {
        // An empty field reads as 0 and is raised to kMinEditedDelay.
        const std::uint16_t delay = ClampDelay(NumberIn(edit), kMinEditedDelay);
        work_[static_cast<std::size_t>(selected_)].delay = delay;
        if (showClamped && edit != nullptr) edit->SetText(std::to_string(delay));
        // The label is set directly because an accepted commit does not rebuild the rows.
        if (auto* row = dynamic_cast<ui::CContainerUI*>(RowAt(selected_))) {
            if (ui::CControlUI* label = row->FindSubControl("delay"))
                label->SetText(std::to_string(delay));
        }
    }
    CommitMacro();
}

void CRV_5_Macro::TakeMoveDelay() {
    if (selected_ < 0 || selected_ >= count_) return;
    // Unlike TakeKeyDelay, this changes the last step too, and its lower bound is kMinDelay.
    const std::uint16_t delay = ClampDelay(NumberIn(moveDelayEdit_), kMinDelay);
    work_[static_cast<std::size_t>(selected_)].delay = delay;
    if (auto* row = dynamic_cast<ui::CContainerUI*>(RowAt(selected_))) {
        if (ui::CControlUI* label = row->FindSubControl("delay"))
            label->SetText(std::to_string(delay));
    }
    CommitMacro();
}

void CRV_5_Macro::TakeMoveOffset(bool horizontal) {
    if (selected_ < 0 || selected_ >= count_) return;
    MacroAction& step = work_[static_cast<std::size_t>(selected_)];
    const int n =
        std::clamp(NumberIn(horizontal ? moveXEdit_ : moveYEdit_), -kMaxOffset, kMaxOffset);
    (horizontal ? step.x : step.y) = n;
    const MacroAction shown = step;
    // After a refusal the dropped offset must not be written into a row that may show the stored
    // step again.
    if (!CommitMacro()) return;
    if (auto* row = dynamic_cast<ui::CContainerUI*>(RowAt(selected_))) {
        if (ui::CControlUI* label = row->FindSubControl("action")) {
            label->SetResourceText(false);
            label->SetText(MoveText(shown));
        }
    }
}

void CRV_5_Macro::TakeButton(int item) {
    if (item < 0 || item >= static_cast<int>(kButtonCodes.size())) return;
    if (selected_ < 0 || selected_ >= count_) return;
    MacroAction& step = work_[static_cast<std::size_t>(selected_)];
    // The kind stays, so a press remains a press, now of another button. The matching release is a
    // step of its own and does not follow.
    step.code = kButtonCodes[static_cast<std::size_t>(item)];
    if (auto* row = dynamic_cast<ui::CContainerUI*>(RowAt(selected_))) {
        if (ui::CControlUI* key = row->FindSubControl("key")) {
            const std::string text = os::Utf16ToUtf8(UsageText(step.code, LanguageText));
            key->SetText(text);
            key->SetToolTip(text);
        }
    }
    CommitMacro();
}

// --- recording and key capture ---

bool CRV_5_Macro::CanCapture() const {
    // Missing hooks count as no capture. StartRecording and StartKeyCapture rely on this answer
    // when they call installhook and enablehook without testing them for null.
    return hooks_ != nullptr && hooks_->CanCaptureKeys();
}

void CRV_5_Macro::ShowCaptureLimited(bool limited) {
    // More than a note on the window: captureLimited_ also opens the branch of HandleCustomMessage
    // that takes the window's own key messages.
    captureLimited_ = limited;
    if (limitedNote_ != nullptr) limitedNote_->SetVisible(limited);
}

void CRV_5_Macro::StartRecording() {
    if (store_ == nullptr) return;
    if (openMacro_ == nullptr) AddMacro();
    if (openMacro_ == nullptr) return;
    // With a row selected the new steps go in after it. With none the working copy is emptied and
    // the recording takes the place of the macro's steps, though the stored ones remain until a
    // commit. insertStart_ keeps the first place while insertAt_ moves on with the steps.
    if (selected_ >= 0) {
        insertAt_ = insertStart_ = selected_ + 1;
        insertMode_ = true;
    } else {
        work_ = {};
        count_ = 0;
        insertAt_ = insertStart_ = -1;
        insertMode_ = false;
    }
    if (recordButton_ != nullptr) {
        recordButton_->SetText("stop_recording_text");
        recordButton_->SetCheck(true, false);
    }
    // Read once here, so a change of the field during a recording takes effect with the next one.
    defaultDelay_ = ClampDelay(NumberIn(defaultDelayEdit_), kMinDelay);
    recording_ = true;
    route_ = Route::kRecorder;
    // A recording starts afresh: a press that ended the last one (held when it stopped) is no
    // repeat of anything in this one.
    lastEvent_ = {0, 0};
    capturing_ = false;
    if (CanCapture()) {
        capturing_ = hooks_->installhook(GetHWND()) != 0;
        // Set even when installhook returned 0, so that StopKeyCapture still calls removehook.
        // capturing_ holds whether the install succeeded.
        hookInstalled_ = true;
        hooks_->enablehook(1);
        if (hooks_->mousewheelenable != nullptr) hooks_->mousewheelenable(0);
    }
    if (!capturing_) ShowCaptureLimited(true);
    // Taken last, so the time spent on adding a macro and installing the hook is not counted in
    // the first delay.
    lastTime_ = Now();
}

void CRV_5_Macro::StopRecording() {
    // Lets OnDestroy call this without knowing whether a recording runs, and keeps a second call
    // from committing again.
    if (!recording_) return;
    lastTime_ = 0;
    if (recordButton_ != nullptr) {
        recordButton_->SetText("start_recording_text");
        recordButton_->SetCheck(false, false);
    }
    if (hooks_ != nullptr) {
        // Tested one by one, since a recording may have run on the window's key messages with
        // hooks that offer just part of these functions.
        if (hooks_->removehook != nullptr) hooks_->removehook();
        if (hooks_->removemousehook != nullptr) hooks_->removemousehook();
        if (hooks_->enablemousehook != nullptr) hooks_->enablemousehook(0);
        if (hooks_->enablehook != nullptr) hooks_->enablehook(0);
        if (hooks_->mousewheelenable != nullptr) hooks_->mousewheelenable(0);
    }
    hookInstalled_ = false;
    capturing_ = false;
    recording_ = false;
    // The route is closed before the commit, whose message box can run a loop of its own: hook
    // events still queued then must not reach Record.
    route_ = Route::kNowhere;
    CommitMacro();
}

void CRV_5_Macro::Record(os::WParam wParam, os::LParam lParam) {
    // A held key repeats its press with the same pair, which makes one step. A real second press
    // has a release in between, so the pair before it differs.
    if (std::pair(wParam, lParam) == lastEvent_) return;
    lastEvent_ = {wParam, lParam};
    // Tested before the event changes a step: the event at hand is dropped, and the recording so
    // far is committed.
    if (macroUnits(work_, static_cast<std::size_t>(count_)) >= kRecordUnitLimit) {
        StopRecording();
        return;
    }
    const std::optional<RecordedEvent> event = EventOf(wParam, lParam);
    if (!event) return;

    // A step's delay is the wait after it, so the time measured now belongs to the step before.
    // With recorded delays, a press at 1000 ms and its release at 1080 ms put 80 into the press.
    const std::uint32_t now = Now();
    std::uint16_t delay = kMinDelay;
    if (delayMode_ == kDelayRecorded) {
        // Two events within one millisecond still wait 1 ms, as every step the editor makes.
        delay = static_cast<std::uint16_t>(
            std::clamp<std::uint32_t>(now - lastTime_, kMinDelay, kMaxDelay));
    } else if (delayMode_ == kDelayDefault) {
        delay = defaultDelay_;
    }
    if (insertAt_ == -1) {
        // The first step of an empty macro has none before it, and the measured time is dropped.
        if (count_ > 0) work_[static_cast<std::size_t>(count_ - 1)].delay = delay;
    } else if (insertAt_ >= static_cast<int>(kMacroSteps)) {
        // No slot there; the recording stops before it could get here.
    } else if (insertAt_ == insertStart_) {
        work_[static_cast<std::size_t>(insertAt_)].delay = delay;
    } else {
        // insertAt_ has moved past the step recorded last. If the insertion began at 2, the second
        // event finds insertAt_ at 3 and writes its delay to step 2.
        work_[static_cast<std::size_t>(insertAt_ - 1)].delay = delay;
    }

    MacroAction step;
    step.code = event->code;
    step.kind = event->pressed ? kKindPress : kKindRelease;
    // A placeholder until the next event brings the measured or default wait; the last step of a
    // recording keeps it.
    step.delay = kMinDelay;
    InsertAction(step);
    lastTime_ = now;
    // InsertAction would refuse a further step, so a full macro ends the recording.
    if (count_ >= static_cast<int>(kMacroSteps)) StopRecording();
    RebuildSteps();
}

void CRV_5_Macro::StartKeyCapture() {
    // Takes the events away from a recording that may be running. Where capture is impossible the
    // route alone matters, as HandleCustomMessage then passes the window's keys to CaptureKey.
    route_ = Route::kKeyCapture;
    capturing_ = false;
    if (!CanCapture()) return;
    capturing_ = hooks_->installhook(GetHWND()) != 0;
    hookInstalled_ = true;
    hooks_->enablehook(1);
    if (!capturing_) ShowCaptureLimited(true);
}

void CRV_5_Macro::StopKeyCapture() {
    // The route changes only when key capture holds it, so a call after StopRecording leaves it
    // alone.
    if (route_ == Route::kKeyCapture) route_ = recording_ ? Route::kRecorder : Route::kNowhere;
    if (!hookInstalled_) return;
    // The keyboard hook goes: a recording still running receives nothing more until it is
    // stopped and started again.
    hookInstalled_ = false;
    capturing_ = false;
    // hookInstalled_ is set only where CanCapture held, so hooks_ is not null here.
    hooks_->removehook();
    hooks_->enablehook(0);
}

void CRV_5_Macro::CaptureKey(std::uint32_t virtualKey) {
    // Replaces the code alone; the step's kind and delay stay. The release of a key brings the
    // same virtual key and so writes the same code again. If several keys are pressed, the last
    // one counts.
    const std::uint8_t code = VirtualKeyToUsage(virtualKey).usage;
    const std::string text = os::Utf16ToUtf8(UsageText(code, LanguageText));
    if (keyEdit_ != nullptr) keyEdit_->SetText(text);
    if (selected_ < 0 || selected_ >= count_) return;
    work_[static_cast<std::size_t>(selected_)].code = code;
    if (auto* row = dynamic_cast<ui::CContainerUI*>(RowAt(selected_))) {
        if (ui::CControlUI* key = row->FindSubControl("key")) {
            key->SetText(text);
            key->SetToolTip(text);
        }
    }
    CommitMacro();
}

// --- files ---

void CRV_5_Macro::ImportMacro() {
    if (store_ == nullptr) return;
    os::FileDialogRequest request =
        os::OpenFileRequest(GetHWND(), {kMacroFilterName, kMacroFilterPatterns});
    request.initialFolder = store_->DataFolder();
    const auto path = os::CurrentFileDialog().Run(request);
    if (!path) return;
    std::string refused;
    const int index = store_->ImportMacroFromFile(*path, &refused);
    // `refused` tells the two failures apart: it is empty when the file could not be read, and
    // holds the reason when its contents were turned down.
    if (index < 0) {
        ui::CMsgWnd::Ask(
            GetHWND(), "warning_title_text",
            refused.empty() ? "macro_file_read_error_text" : "macro_file_invalid_text");
        return;
    }
    // The store appended the record at `index`, so a row added at the end keeps rows and indexes
    // in step.
    AddMacroRow(store_->At(static_cast<std::size_t>(index)).Name(), kAddedRowHeight);
    if (macroList_ != nullptr) {
        macroList_->SelectItem(index, false, false);
        macroList_->EndDown();
    }
    currentIndex_ = index;
    LoadMacro(index);
}

void CRV_5_Macro::ExportMacro() {
    if (store_ == nullptr || openMacro_ == nullptr) return;
    os::FileDialogRequest request =
        os::SaveFileRequest(GetHWND(), {kMacroFilterName, kMacroFilterPatterns}, kMacroExtension);
    request.initialFolder = store_->DataFolder();
    const auto path = os::CurrentFileDialog().Run(request);
    if (!path) return;
    // Writes the stored record, not work_, so the uncommitted steps of a running recording are not
    // in the file.
    if (!MacroStore::ExportMacroToFile(*openMacro_, *path))
        ui::CMsgWnd::Ask(GetHWND(), "warning_title_text", "macro_file_write_error_text");
}

// --- notifications and messages ---

void CRV_5_Macro::OnClick(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender == nullptr) return;
    if (sender == exit_) {
        Close(1);
    } else if (sender == addButton_) {
        AddMacro();
    } else if (sender == deleteButton_) {
        DeleteMacro();
    } else if (sender == recordDelayButton_) {
        // Record looks at the mode with each event, so a switch during a recording applies from
        // the next event on.
        delayMode_ = kDelayRecorded;
    } else if (sender == defaultDelayButton_) {
        delayMode_ = kDelayDefault;
    } else if (sender == noDelayButton_) {
        delayMode_ = kDelayNone;
    } else if (sender == upButton_) {
        MoveStep(true);
    } else if (sender == downButton_) {
        MoveStep(false);
    } else if (sender == deleteStepButton_) {
        DeleteStep();
    } else if (sender == clearButton_) {
        ClearSteps();
    } else if (sender == moveButton_) {
        InsertMove();
    } else if (sender == saveButton_) {
        CommitMacro();
        editMode_ = false;
        HideEditPanel();
    } else if (sender == cancelButton_) {
        editMode_ = false;
        HideEditPanel();
        // On for this one load, so that RebuildSteps selects the place where the last insertion
        // began. The load itself drops whatever was not committed.
        restoreMode_ = true;
        LoadMacro(currentIndex_);
        restoreMode_ = false;
    } else if (sender == importButton_) {
        ImportMacro();
    } else if (sender == exportButton_) {
        ExportMacro();
    } else {
        for (std::size_t i = 0; i < clickButtons_.size(); ++i) {
            if (sender == clickButtons_[i]) InsertClick(kButtonCodes[i]);
        }
    }
}

void CRV_5_Macro::Notify(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender == nullptr) {
        WindowImplBase::Notify(msg);
        return;
    }
    const std::string& type = msg.sType;
    if (type == ui::kNotifyItemSelect) {
        if (sender == macroList_) {
            currentIndex_ = macroList_->GetCurSel();
            LoadMacro(currentIndex_);
            return;
        }
        if (sender == stepList_) {
            selected_ = stepList_->GetCurSel();
            // In edit mode the panel follows the selected row, because the delay, offset and
            // button handlers write to selected_.
            if (editMode_) ShowEditPanel();
            return;
        }
        if (sender == buttonCombo_) {
            TakeButton(buttonCombo_->GetCurSel());
            return;
        }
    }
    if (type == ui::kNotifyCheckClick) {
        if (sender == recordButton_) {
            // recording_ decides, not the check mark, since a recording can also end by itself at
            // the size limit.
            if (recording_) {
                StopRecording();
            } else {
                StartRecording();
            }
            return;
        }
        if (sender == insertMouseCheck_) {
            const bool mouse = insertMouseCheck_->GetCheck();
            if (mouseEventTab_ != nullptr) mouseEventTab_->SetVisible(mouse);
            if (nameTab_ != nullptr) nameTab_->SetVisible(!mouse);
            return;
        }
        if (sender == editCheck_) {
            editMode_ = editCheck_->GetCheck();
            // There is no step to edit, so the check mark is taken back.
            if (selected_ < 0) {
                editMode_ = false;
                editCheck_->SetCheck(false, false);
            } else if (editMode_) {
                ShowEditPanel();
            } else {
                HideEditPanel();
            }
            return;
        }
    }
    if (sender == recordButton_ && recording_ && hooks_ != nullptr &&
        hooks_->enablemousehook != nullptr) {
        // Mouse buttons count once the cursor has left the button that started the recording,
        // and not while it rests on the one that will stop it.
        if (type == ui::kNotifyMouseLeave) hooks_->enablemousehook(1);
        if (type == ui::kNotifyMouseEnter) hooks_->enablemousehook(0);
    }
    if (type == ui::kNotifyTextChanged) {
        auto* edit = dynamic_cast<ui::CEditUI*>(sender);
        if (edit != nullptr &&
            (edit == editX_ || edit == editY_ || edit == moveXEdit_ || edit == moveYEdit_)) {
            // Runs on each change of these four fields. A number out of range is replaced at once,
            // "1000" by "999", with the caret at the end. The text is set back only when it
            // changed, which leaves the caret alone during plain typing and gives a further notice
            // that SetText may raise nothing more to do.
            std::string text = edit->GetTextKey();
            std::size_t caret = static_cast<std::size_t>(std::max(0, edit->GetCaretPos()));
            bool changed = FilterSignedDigits(text, caret);
            const int n = LeadingNumber(text);
            if (n > kMaxOffset || n < -kMaxOffset) {
                text = std::to_string(std::clamp(n, -kMaxOffset, kMaxOffset));
                caret = text.size();
                changed = true;
            }
            if (changed) {
                edit->SetText(text);
                edit->SetSel(static_cast<long>(caret), static_cast<long>(caret));
            }
            return;
        }
    }
    if (type == ui::kNotifySetFocus && sender == keyEdit_) {
        StartKeyCapture();
        return;
    }
    if (type == ui::kNotifyKillFocus) {
        if (sender == keyEdit_) {
            StopKeyCapture();
            return;
        }
        if (sender == nameEdit_) {
            RenameMacro();
            return;
        }
        if (sender == defaultDelayEdit_) {
            // A number in range is left as typed. StartRecording and InsertClick clamp it again
            // when they read the field.
            const int n = NumberIn(defaultDelayEdit_);
            if (n < kMinDelay || n > kMaxDelay)
                defaultDelayEdit_->SetText(std::to_string(ClampDelay(n, kMinDelay)));
            return;
        }
        if (sender == keyDelayEdit_) {
            TakeKeyDelay(keyDelayEdit_, false);
            return;
        }
        if (sender == buttonDelayEdit_) {
            TakeKeyDelay(buttonDelayEdit_, true);
            return;
        }
        if (sender == moveDelayEdit_) {
            TakeMoveDelay();
            return;
        }
        if (sender == moveXEdit_ || sender == moveYEdit_) {
            TakeMoveOffset(sender == moveXEdit_);
            return;
        }
    }
    WindowImplBase::Notify(msg);
}

os::LResult CRV_5_Macro::HandleCustomMessage(std::uint32_t message, os::WParam wParam,
                                             os::LParam lParam, bool& handled) {
    handled = false;
    if (message == platform::kMsgHookEvent) {
        // An event still queued when its route ended is nothing the user gave the editor.
        if (route_ == Route::kRecorder) {
            Record(wParam, lParam);
        } else if (route_ == Route::kKeyCapture && wParam < platform::kHookVirtualKeyEnd) {
            // Mouse events lie outside the virtual key range and are ignored here, so a click
            // cannot replace the key of the step.
            CaptureKey(static_cast<std::uint32_t>(wParam));
        }
        return 0;
    }
    if (message == ui::kMsgTimer &&
        (wParam == kTimerShowInserted || wParam == kTimerShowRestored)) {
        // Killed at the first tick, as one scroll is enough.
        m_pm.KillTimer(wParam);
        // The steps may have been cleared between the start of the timer and this tick, so the
        // selection is tested again.
        if (stepList_ != nullptr && selected_ >= 0) stepList_->EnsureVisible(selected_);
        handled = true;
        return 0;
    }
    if ((message == ui::kMsgKeyDown || message == ui::kMsgKeyUp) &&
        wParam < platform::kHookVirtualKeyEnd && captureLimited_) {
        // Where the library cannot capture, the keys that reach this window stand in for it.
        if (route_ == Route::kKeyCapture) {
            handled = true;
            CaptureKey(static_cast<std::uint32_t>(wParam));
            return 1;
        }
        if (route_ == Route::kRecorder) {
            handled = true;
            // Gives Record the form that hook events have, lParam 0 for pressed and another value
            // for released, so that both sources share EventOf and the test for repeats.
            Record(wParam, message == ui::kMsgKeyDown ? 0 : 1);
            return 1;
        }
    }
    if ((message == ui::kMsgKeyDown || message == ui::kMsgKeyUp) && route_ != Route::kNowhere) {
        // The library records the key already; Escape or Enter in a recording are steps of the
        // macro, not a close of the editor.
        handled = true;
        return 1;
    }
    return 0;
}

os::LResult CRV_5_Macro::OnDestroy(bool& handled) {
    // Set before StopRecording, whose commit would otherwise put up a message box when it refuses
    // the recorded steps.
    closing_ = true;
    // No hook outlives the window: a recording running at the close ends as its button would
    // end it, and so does key capture.
    StopRecording();
    // If a recording was just stopped, hookInstalled_ is already false and the hook is not removed
    // twice.
    StopKeyCapture();
    m_pm.KillTimer(kTimerShowInserted);
    m_pm.KillTimer(kTimerShowRestored);
    // The base class comes last, since the commit and the timer calls above still work on the
    // window's controls.
    return WindowImplBase::OnDestroy(handled);
}

}  // namespace macro
