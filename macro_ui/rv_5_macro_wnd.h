// SPDX-License-Identifier: MIT
// The macro editor: the macro list (add, delete after a question, rename, select), the steps
// of the open macro (insert a click or a cursor move, move up and down, delete, clear, edit one
// step in the edit panel), recording from the keyboard and the mouse, key capture for a key
// step, and the import and export of .macro files. Every change is written into the store and
// the store is saved at once; nothing is undone on close. A change that would make the open
// macro too large for one button's macro report (macroUnits 192 or more) is not stored: the
// macro is shown again as the store holds it, and a message box says why. A rename changes no
// step and is saved whatever the macro's size (an imported macro may be beyond it).
//
// Recording and key capture go through the hook library: recording installs the keyboard hook
// and reports mouse buttons only while the cursor is off the record button, so that the click
// that stops the recording is not recorded. A key held down is recorded as one press (the
// library repeats the same event; a repeat of the last event is dropped). Delays: the recorded
// gap (capped at 25000 ms), the default delay, or 1 ms, after the delay mode. A recording stops
// by itself once the macro holds 190 steps, or at the first event after it has reached 190
// units. When the library cannot capture (missing entry points, or installhook gives 0, as on
// a desktop without X11), recording and key capture take the keys that reach this window
// (kMsgKeyDown / kMsgKeyUp from the view) and the window says so beside the record button
// ("label_capture_limited"); mouse buttons are then inserted with the click buttons. Closing
// the window stops a recording first, so that no hook outlives it. Escape closes it as
// "btn_exit" does, except while a recording or key capture runs: then every key is the macro's.
//
// A .macro file that cannot be read, or written, or that holds no macro the editor could
// show (MacroRecord::Problem), is reported in a message box and changes nothing.
//
// Use: EditMacros, or construct, SetMacroStore / SetHooks (SetClock in tests), Create owned by
// the caller's window, ShowModal. Ownership: the caller owns the object (it never deletes
// itself); the store, the hook table and the clock are not owned and must outlive the window.
// Times are milliseconds of the clock. Threads: UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "macro/macro_store.h"
#include "os/clock.h"
#include "os/message.h"
#include "platform/hook_entry_points.h"
#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/edit_ui.h"
#include "ui/list_ui.h"
#include "ui/tab_layout_ui.h"
#include "ui/window_impl_base.h"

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

class CRV_5_Macro : public ui::WindowImplBase {
  public:
    // Window timers: the selected row scrolled into view after a rebuild.
    static constexpr os::WParam kTimerShowInserted = 6;
    static constexpr os::WParam kTimerShowRestored = 28;
    static constexpr std::uint32_t kShowRowDelayMs = 50;

    CRV_5_Macro();
    ~CRV_5_Macro() override;

    const char* GetWindowClassName() const override { return "RV_5_Macro"; }

    void SetMacroStore(MacroStore* store) { store_ = store; }
    // The hook library's entry points; nullptr (or missing entries) for none.
    void SetHooks(const platform::HookEntryPoints* hooks) { hooks_ = hooks; }
    // The clock recorded gaps are measured on; the process clock unless set.
    void SetClock(const os::Clock* clock) { clock_ = clock; }

    // The open macro's position in the store; -1 when none is open.
    int CurrentIndex() const { return openMacro_ != nullptr ? currentIndex_ : -1; }
    // The working steps of the open macro (what the step list shows).
    std::span<const MacroAction> Steps() const {
        return std::span(work_.data(), static_cast<std::size_t>(count_));
    }
    int SelectedStep() const { return selected_; }
    DelayMode GetDelayMode() const { return delayMode_; }
    bool IsRecording() const { return recording_; }
    // Whether keys are taken only from this window (the note is shown).
    bool IsCaptureLimited() const { return captureLimited_; }

  protected:
    std::string GetSkinFile() override { return "RV/RV_5/rv_5_macropage.xml"; }
    void InitWindow() override;
    void OnClick(ui::TNotifyUI& msg) override;
    void Notify(ui::TNotifyUI& msg) override;
    os::LResult HandleCustomMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam,
                                    bool& handled) override;
    os::LResult OnDestroy(bool& handled) override;

  private:
    enum class Route { kNowhere, kRecorder, kKeyCapture };

    std::uint32_t Now() const;

    // The macro list and the open macro.
    void AddMacroRow(const std::u16string& name, int height);
    void AddMacro();
    void DeleteMacro();
    void RenameMacro();
    void LoadMacro(int index);

    // The steps.
    bool CommitMacro();
    void RebuildSteps();
    void FillRow(ui::CControlUI* row, const MacroAction& step) const;
    ui::CControlUI* RowAt(int index) const;
    bool InsertAction(const MacroAction& step);
    void MoveStep(bool up);
    void DeleteStep();
    void ClearSteps();
    void InsertClick(std::uint8_t code);
    void InsertMove();

    // The edit panel.
    void ShowEditPanel();
    void HideEditPanel();
    // Edit mode off, its check box cleared and the panel hidden.
    void LeaveEditMode();
    void TakeKeyDelay(ui::CEditUI* edit, bool showClamped);
    void TakeMoveDelay();
    void TakeMoveOffset(bool horizontal);
    void TakeButton(int item);

    // Recording and key capture.
    bool CanCapture() const;
    void StartRecording();
    void StopRecording();
    void Record(os::WParam wParam, os::LParam lParam);
    void StartKeyCapture();
    void StopKeyCapture();
    void CaptureKey(std::uint32_t virtualKey);
    void ShowCaptureLimited(bool limited);

    // Files.
    void ImportMacro();
    void ExportMacro();

    MacroStore* store_ = nullptr;
    const platform::HookEntryPoints* hooks_ = nullptr;
    const os::Clock* clock_ = nullptr;

    MacroRecord* openMacro_ = nullptr;
    int currentIndex_ = -1;
    std::array<MacroAction, kMacroSteps> work_{};
    int count_ = 0;
    int selected_ = -1;
    int insertAt_ = -1;
    int insertStart_ = -1;
    bool insertMode_ = false;
    bool restoreMode_ = false;
    bool editMode_ = false;
    DelayMode delayMode_ = kDelayDefault;
    std::uint16_t defaultDelay_ = kInsertedDelay;

    bool recording_ = false;
    // The window is being destroyed: nothing may open a dialog on it any more.
    bool closing_ = false;
    Route route_ = Route::kNowhere;
    // The keyboard hook is installed for this window (by a recording or key capture).
    bool hookInstalled_ = false;
    // The library captures for this window.
    bool capturing_ = false;
    // The library cannot capture here: keys come from the window itself.
    bool captureLimited_ = false;
    std::pair<os::WParam, os::LParam> lastEvent_{0, 0};
    std::uint32_t lastTime_ = 0;

    ui::CControlUI* exit_ = nullptr;
    ui::CListUI* macroList_ = nullptr;
    ui::CEditUI* nameEdit_ = nullptr;
    ui::CControlUI* addButton_ = nullptr;
    ui::CControlUI* deleteButton_ = nullptr;
    ui::CCheckBoxUI* recordButton_ = nullptr;
    ui::CListUI* stepList_ = nullptr;
    ui::CControlUI* recordDelayButton_ = nullptr;
    ui::CControlUI* defaultDelayButton_ = nullptr;
    ui::CControlUI* noDelayButton_ = nullptr;
    ui::CEditUI* defaultDelayEdit_ = nullptr;
    ui::CControlUI* upButton_ = nullptr;
    ui::CControlUI* downButton_ = nullptr;
    ui::CControlUI* deleteStepButton_ = nullptr;
    ui::CControlUI* clearButton_ = nullptr;
    ui::CCheckBoxUI* insertMouseCheck_ = nullptr;
    ui::CControlUI* nameTab_ = nullptr;
    ui::CControlUI* mouseEventTab_ = nullptr;
    std::array<ui::CControlUI*, 5> clickButtons_{};
    ui::CEditUI* editX_ = nullptr;
    ui::CEditUI* editY_ = nullptr;
    ui::CControlUI* moveButton_ = nullptr;
    ui::CCheckBoxUI* editCheck_ = nullptr;
    ui::CTabLayoutUI* editTab_ = nullptr;
    ui::CEditUI* keyEdit_ = nullptr;
    ui::CEditUI* keyDelayEdit_ = nullptr;
    ui::CComboUI* buttonCombo_ = nullptr;
    ui::CEditUI* buttonDelayEdit_ = nullptr;
    ui::CEditUI* moveXEdit_ = nullptr;
    ui::CEditUI* moveYEdit_ = nullptr;
    ui::CEditUI* moveDelayEdit_ = nullptr;
    ui::CControlUI* saveButton_ = nullptr;
    ui::CControlUI* cancelButton_ = nullptr;
    ui::CControlUI* importButton_ = nullptr;
    ui::CControlUI* exportButton_ = nullptr;
    ui::CControlUI* limitedNote_ = nullptr;
};

// Runs the macro editor owned by `owner`, centred on it, on `store` with the hook library
// `hooks` (may be nullptr). Returns once it has closed: true when it was shown.
bool EditMacros(os::WindowHandle owner, MacroStore& store, const platform::HookEntryPoints* hooks);

}  // namespace macro
