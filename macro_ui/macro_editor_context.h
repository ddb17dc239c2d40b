// SPDX-License-Identifier: MIT
// What every section of the macro editor shares: its window and paint manager, the store, the
// open macro with the working copy of its steps that the step list shows, the modes the
// sections set for one another, and the controls that more than one section reads. The steps
// reach the store only through CommitMacro, which refuses a macro too large for one button's
// macro report (macroUnits 192 or more): the macro is then shown again as the store holds it.
//
// Ownership: the paint manager belongs to the editor's window, the store to the editor's
// caller; both outlive the sections. Threads: UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "macro/key_code_table.h"
#include "macro/macro_store.h"
#include "os/message.h"
#include "ui/check_box_ui.h"
#include "ui/edit_ui.h"
#include "ui/list_ui.h"
#include "ui/notify_pump.h"
#include "ui/paint_manager_ui.h"
#include "ui/tab_layout_ui.h"

namespace macro {

// How recorded steps get their delays.
enum DelayMode : int {
    kDelayRecorded = 0,  // the time to the next event
    kDelayDefault = 1,   // the default-delay edit
    kDelayNone = 2,      // 1 ms
};

inline constexpr std::uint16_t kMinDelay = 1;
// The least delay the key and button pages of the edit panel store.
inline constexpr std::uint16_t kMinEditedDelay = 10;
inline constexpr std::uint16_t kInsertedDelay = 10;

// Window timers: the selected row scrolled into view after a rebuild.
inline constexpr os::WParam kTimerShowInserted = 6;
inline constexpr os::WParam kTimerShowRestored = 28;
inline constexpr std::uint32_t kShowRowDelayMs = 50;

inline constexpr int kOpenedRowHeight = 22;
inline constexpr int kAddedRowHeight = 30;

// The buttons of the click buttons and of the edit panel's combo, in their order.
inline constexpr std::array<std::uint8_t, 5> kButtonCodes = {
    kLeftButtonCode, kRightButtonCode, kMiddleButtonCode, kForwardButtonCode, kBackwardButtonCode};

// The loaded language's text of `key`.
std::u16string LanguageText(std::string_view key);
bool IsButtonCode(std::uint8_t code);
// The decimal number the text begins with (a sign allowed); 0 when none. Too many digits
// saturate, so that they still read as out of range.
int LeadingNumber(std::string_view text);
// LeadingNumber of what the edit holds; 0 without an edit.
int NumberIn(const ui::CEditUI* edit);
std::uint16_t ClampDelay(int n, int low);
// What the step list shows of a cursor move: "X: x Y: y".
std::string MoveText(const MacroAction& step);
// Keeps the text of an edit of a cursor offset to a signed number within ±kMaxOffset, the
// caret where the user left it; nothing without an edit.
void KeepOffsetText(ui::CEditUI* edit);

class MacroEditorContext {
  public:
    explicit MacroEditorContext(ui::CPaintManagerUI& pm) : pm(pm) {}
    MacroEditorContext(const MacroEditorContext&) = delete;
    MacroEditorContext& operator=(const MacroEditorContext&) = delete;

    // Finds the shared controls once the skin is built; a control missing from it is skipped.
    void FindControls(os::WindowHandle editorWindow);

    // Opens macro `index` of the store into the working steps, or none (steps emptied, the
    // edit panel left) for an index the store has not.
    void LoadMacro(int index);
    // Writes the working steps into the open macro and saves the store, unless the macro
    // would be too large: then it is loaded again as stored, and a message box says why when
    // a change was dropped (not while the window goes). False when refused.
    bool CommitMacro();
    // The step list made again from the working steps, with the row to show selected.
    void RebuildSteps();
    // Shows `step` in a row of the step list; a row of an unknown kind stays as it is.
    void FillRow(ui::CControlUI* row, const MacroAction& step) const;
    ui::CControlUI* RowAt(int index) const;
    // Inserts `step` at the insert position (the end without one); false when the steps are
    // full.
    bool InsertAction(const MacroAction& step);
    void HideEditPanel() const;
    // Edit mode off, its check box cleared and the panel hidden.
    void LeaveEditMode();
    // The selected step scrolled into view (the timers above).
    void ShowSelectedStep() const;

    ui::CPaintManagerUI& pm;
    os::WindowHandle window = 0;
    MacroStore* store = nullptr;

    // The open macro, its position, and the working copy of its steps.
    MacroRecord* openMacro = nullptr;
    int currentIndex = -1;
    std::array<MacroAction, kMacroSteps> work{};
    int count = 0;
    int selected = -1;
    // Where the next step goes (-1: at the end), and where the insertion began.
    int insertAt = -1;
    int insertStart = -1;
    bool insertMode = false;
    // A rebuild shows the row the insertion began at (an edit cancelled).
    bool restoreMode = false;
    bool editMode = false;
    DelayMode delayMode = kDelayDefault;
    // The window is being destroyed: nothing may open a dialog on it any more.
    bool closing = false;

    ui::CEditUI* nameEdit = nullptr;
    ui::CListUI* stepList = nullptr;
    ui::CEditUI* defaultDelayEdit = nullptr;
    ui::CCheckBoxUI* editCheck = nullptr;
    ui::CTabLayoutUI* editTab = nullptr;
    ui::CEditUI* keyEdit = nullptr;
};

}  // namespace macro
