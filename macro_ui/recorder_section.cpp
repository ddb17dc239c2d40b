// SPDX-License-Identifier: MIT
#include "macro_ui/recorder_section.h"

#include <algorithm>
#include <optional>

#include "macro/key_code_table.h"
#include "os/text.h"
#include "platform/hook_entry_points.h"
#include "ui/container_ui.h"
#include "ui/ui_defs.h"

namespace macro {

namespace {

// A recording stops at the first event once the macro has reached this many units: one more
// event adds at most 2, which keeps the macro below the report's 192.
constexpr int kRecordUnitLimit = 190;

struct RecordedEvent {
    std::uint8_t code;
    bool pressed;
};

// The step a HookEvent stands for; nothing for an event that is neither a key nor one of the
// mouse's buttons (an unknown key is code 0, an empty caption).
std::optional<RecordedEvent> EventOf(os::WParam wParam, os::LParam lParam) {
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
            if (wParam >= platform::kHookVirtualKeyEnd) return std::nullopt;
            return RecordedEvent{VirtualKeyToUsage(static_cast<std::uint32_t>(wParam)).usage,
                                 lParam == 0};
    }
}

}  // namespace

void RecorderSection::Bind(const ui::NotifyBinder& bind) {
    bind(ui::kNotifyCheckClick, "rv_5_macro_record_btn", [this](ui::TNotifyUI&) {
        if (recording_) {
            StopRecording();
        } else {
            StartRecording();
        }
    });
    // Mouse buttons count once the cursor has left the button that started the recording, and
    // not while it rests on the one that will stop it.
    bind(ui::kNotifyMouseLeave, "rv_5_macro_record_btn", [this](ui::TNotifyUI&) {
        if (recording_ && hooks_ != nullptr && hooks_->enablemousehook != nullptr)
            hooks_->enablemousehook(1);
    });
    bind(ui::kNotifyMouseEnter, "rv_5_macro_record_btn", [this](ui::TNotifyUI&) {
        if (recording_ && hooks_ != nullptr && hooks_->enablemousehook != nullptr)
            hooks_->enablemousehook(0);
    });
    bind(ui::kNotifySetFocus, "rv_5_macro_action_edit",
         [this](ui::TNotifyUI&) { StartKeyCapture(); });
    bind(ui::kNotifyKillFocus, "rv_5_macro_action_edit",
         [this](ui::TNotifyUI&) { StopKeyCapture(); });
}

void RecorderSection::FindControls() {
    recordButton_ = ctx_.pm.FindControl<ui::CCheckBoxUI>("rv_5_macro_record_btn");
    limitedNote_ = ctx_.pm.FindControl("label_capture_limited");
    ShowCaptureLimited(!CanCapture());
}

std::uint32_t RecorderSection::Now() const {
    const os::Clock& clock = clock_ != nullptr ? *clock_ : os::ProcessClock();
    return static_cast<std::uint32_t>(clock.NowMs());
}

bool RecorderSection::CanCapture() const {
    return hooks_ != nullptr && hooks_->CanCaptureKeys();
}

void RecorderSection::ShowCaptureLimited(bool limited) {
    captureLimited_ = limited;
    if (limitedNote_ != nullptr) limitedNote_->SetVisible(limited);
}

void RecorderSection::StartRecording() {
    if (ctx_.store == nullptr) return;
    if (ctx_.openMacro == nullptr) list_.AddMacro();
    if (ctx_.openMacro == nullptr) return;
    if (ctx_.selected >= 0) {
        ctx_.insertAt = ctx_.insertStart = ctx_.selected + 1;
        ctx_.insertMode = true;
    } else {
        ctx_.work = {};
        ctx_.count = 0;
        ctx_.insertAt = ctx_.insertStart = -1;
        ctx_.insertMode = false;
    }
    if (recordButton_ != nullptr) {
        recordButton_->SetText("stop_recording_text");
        recordButton_->SetCheck(true, false);
    }
    defaultDelay_ = ClampDelay(NumberIn(ctx_.defaultDelayEdit), kMinDelay);
    recording_ = true;
    route_ = Route::kRecorder;
    // A recording starts afresh: a press that ended the last one (held when it stopped) is no
    // repeat of anything in this one.
    lastEvent_ = {0, 0};
    capturing_ = false;
    if (CanCapture()) {
        capturing_ = hooks_->installhook(ctx_.window) != 0;
        hookInstalled_ = true;
        hooks_->enablehook(1);
        if (hooks_->mousewheelenable != nullptr) hooks_->mousewheelenable(0);
    }
    if (!capturing_) ShowCaptureLimited(true);
    lastTime_ = Now();
}

void RecorderSection::StopRecording() {
    if (!recording_) return;
    lastTime_ = 0;
    if (recordButton_ != nullptr) {
        recordButton_->SetText("start_recording_text");
        recordButton_->SetCheck(false, false);
    }
    if (hooks_ != nullptr) {
        if (hooks_->removehook != nullptr) hooks_->removehook();
        if (hooks_->removemousehook != nullptr) hooks_->removemousehook();
        if (hooks_->enablemousehook != nullptr) hooks_->enablemousehook(0);
        if (hooks_->enablehook != nullptr) hooks_->enablehook(0);
        if (hooks_->mousewheelenable != nullptr) hooks_->mousewheelenable(0);
    }
    hookInstalled_ = false;
    capturing_ = false;
    recording_ = false;
    route_ = Route::kNowhere;
    ctx_.CommitMacro();
}

void RecorderSection::Record(os::WParam wParam, os::LParam lParam) {
    if (std::pair(wParam, lParam) == lastEvent_) return;
    lastEvent_ = {wParam, lParam};
    if (macroUnits(ctx_.work, static_cast<std::size_t>(ctx_.count)) >= kRecordUnitLimit) {
        StopRecording();
        return;
    }
    const std::optional<RecordedEvent> event = EventOf(wParam, lParam);
    if (!event) return;

    const std::uint32_t now = Now();
    std::uint16_t delay = kMinDelay;
    if (ctx_.delayMode == kDelayRecorded) {
        // Two events within one millisecond still wait 1 ms, as every step the editor makes.
        delay = static_cast<std::uint16_t>(
            std::clamp<std::uint32_t>(now - lastTime_, kMinDelay, kMaxDelay));
    } else if (ctx_.delayMode == kDelayDefault) {
        delay = defaultDelay_;
    }
    if (ctx_.insertAt == -1) {
        if (ctx_.count > 0) ctx_.work[static_cast<std::size_t>(ctx_.count - 1)].delay = delay;
    } else if (ctx_.insertAt >= static_cast<int>(kMacroSteps)) {
        // No slot there; the recording stops before it could get here.
    } else if (ctx_.insertAt == ctx_.insertStart) {
        ctx_.work[static_cast<std::size_t>(ctx_.insertAt)].delay = delay;
    } else {
        ctx_.work[static_cast<std::size_t>(ctx_.insertAt - 1)].delay = delay;
    }

    MacroAction step;
    step.code = event->code;
    step.kind = event->pressed ? kKindPress : kKindRelease;
    step.delay = kMinDelay;
    ctx_.InsertAction(step);
    lastTime_ = now;
    if (ctx_.count >= static_cast<int>(kMacroSteps)) StopRecording();
    ctx_.RebuildSteps();
}

void RecorderSection::StartKeyCapture() {
    route_ = Route::kKeyCapture;
    capturing_ = false;
    if (!CanCapture()) return;
    capturing_ = hooks_->installhook(ctx_.window) != 0;
    hookInstalled_ = true;
    hooks_->enablehook(1);
    if (!capturing_) ShowCaptureLimited(true);
}

void RecorderSection::StopKeyCapture() {
    if (route_ == Route::kKeyCapture) route_ = recording_ ? Route::kRecorder : Route::kNowhere;
    if (!hookInstalled_) return;
    // The keyboard hook goes: a recording still running receives nothing more until it is
    // stopped and started again.
    hookInstalled_ = false;
    capturing_ = false;
    hooks_->removehook();
    hooks_->enablehook(0);
}

void RecorderSection::CaptureKey(std::uint32_t virtualKey) {
    const std::uint8_t code = VirtualKeyToUsage(virtualKey).usage;
    const std::string text = os::Utf16ToUtf8(UsageText(code, LanguageText));
    if (ctx_.keyEdit != nullptr) ctx_.keyEdit->SetText(text);
    if (ctx_.selected < 0 || ctx_.selected >= ctx_.count) return;
    ctx_.work[static_cast<std::size_t>(ctx_.selected)].code = code;
    if (auto* row = dynamic_cast<ui::CContainerUI*>(ctx_.RowAt(ctx_.selected))) {
        if (ui::CControlUI* key = row->FindSubControl("key")) {
            key->SetText(text);
            key->SetToolTip(text);
        }
    }
    ctx_.CommitMacro();
}

os::LResult RecorderSection::HandleMessage(std::uint32_t message, os::WParam wParam,
                                           os::LParam lParam, bool& handled) {
    if (message == platform::kMsgHookEvent) {
        // An event still queued when its route ended is nothing the user gave the editor.
        if (route_ == Route::kRecorder) {
            Record(wParam, lParam);
        } else if (route_ == Route::kKeyCapture && wParam < platform::kHookVirtualKeyEnd) {
            CaptureKey(static_cast<std::uint32_t>(wParam));
        }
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

}  // namespace macro
