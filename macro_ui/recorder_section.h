// SPDX-License-Identifier: MIT
// Recording and key capture in the macro editor, through the hook library: recording
// installs the keyboard hook and reports mouse buttons only while the cursor is off the
// record button, so that the click that stops the recording is not recorded. A key held down
// is recorded as one press (the library repeats the same event; a repeat of the last event is
// dropped). Delays: the recorded gap (capped at 25000 ms), the default delay, or 1 ms, after
// the delay mode. A recording stops by itself once the macro holds 190 steps, or at the first
// event after it has reached 190 units. Key capture, while the key field of the edit panel
// has the focus, sets the selected step's key.
//
// When the library cannot capture (missing entry points, or installhook gives 0, as on a
// desktop without X11), recording and key capture take the keys that reach the editor's
// window (kMsgKeyDown / kMsgKeyUp from the view) and the window says so beside the record
// button ("label_capture_limited"); mouse buttons are then inserted with the click buttons.
// While either runs, every key is the macro's: none closes
// the window.
//
// Ownership: the hook table and the clock are not owned and must outlive the editor. Times
// are milliseconds of the clock. Threads: UI thread only.
#pragma once

#include <cstdint>
#include <utility>

#include "macro_ui/macro_editor_context.h"
#include "macro_ui/macro_list_section.h"
#include "os/clock.h"
#include "os/message.h"
#include "platform/hook_entry_points.h"
#include "ui/check_box_ui.h"
#include "ui/notify_pump.h"

namespace macro {

class RecorderSection {
  public:
    // `list` opens a new macro when a recording starts with none open.
    RecorderSection(MacroEditorContext& context, MacroListSection& list)
        : ctx_(context), list_(list) {}

    // The hook library's entry points; nullptr (or missing entries) for none.
    void SetHooks(const platform::HookEntryPoints* hooks) { hooks_ = hooks; }
    // The clock recorded gaps are measured on; the process clock unless set.
    void SetClock(const os::Clock* clock) { clock_ = clock; }

    void Bind(const ui::NotifyBinder& bind);
    // Finds the controls once the skin is built and shows whether capture is limited.
    void FindControls();

    bool IsRecording() const { return recording_; }
    bool IsCaptureLimited() const { return captureLimited_; }

    // The hook library's events, and the window's own keys where they stand in for it or
    // belong to a recording or key capture; `handled` says whether the window is done with
    // the message.
    os::LResult HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam,
                              bool& handled);
    // Ends a recording as its button would, committing what it recorded.
    void StopRecording();
    void StopKeyCapture();

  private:
    enum class Route { kNowhere, kRecorder, kKeyCapture };

    std::uint32_t Now() const;
    bool CanCapture() const;
    void StartRecording();
    void Record(os::WParam wParam, os::LParam lParam);
    void StartKeyCapture();
    void CaptureKey(std::uint32_t virtualKey);
    void ShowCaptureLimited(bool limited);

    MacroEditorContext& ctx_;
    MacroListSection& list_;
    const platform::HookEntryPoints* hooks_ = nullptr;
    const os::Clock* clock_ = nullptr;

    std::uint16_t defaultDelay_ = kInsertedDelay;
    bool recording_ = false;
    Route route_ = Route::kNowhere;
    // The keyboard hook is installed for the editor (by a recording or key capture).
    bool hookInstalled_ = false;
    // The library captures for the editor.
    bool capturing_ = false;
    // The library cannot capture here: keys come from the window itself.
    bool captureLimited_ = false;
    std::pair<os::WParam, os::LParam> lastEvent_{0, 0};
    std::uint32_t lastTime_ = 0;

    ui::CCheckBoxUI* recordButton_ = nullptr;
    ui::CControlUI* limitedNote_ = nullptr;
};

}  // namespace macro
