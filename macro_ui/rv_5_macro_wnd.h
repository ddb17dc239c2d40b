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
// The work is done by one part per section, each binding the notifications of its controls
// into the window's map: the macro list and its files (MacroListSection), the steps
// (StepSection), the edit panel (EditPanelSection), and recording and key capture
// (RecorderSection, which says how they go through the hook library). They share the open
// macro through a MacroEditorContext. Closing the window stops a recording first, so that no
// hook outlives it. Escape closes it as "btn_exit" does, except while a recording or key
// capture runs: then every key is the macro's.
//
// Use: EditMacros, or construct, SetMacroStore / SetHooks (SetClock in tests), Create owned by
// the caller's window, ShowModal. Ownership: the caller owns the object (it never deletes
// itself); the store, the hook table and the clock are not owned and must outlive the window.
// Times are milliseconds of the clock. Threads: UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "macro/macro_store.h"
#include "macro_ui/edit_panel_section.h"
#include "macro_ui/macro_editor_context.h"
#include "macro_ui/macro_list_section.h"
#include "macro_ui/recorder_section.h"
#include "macro_ui/step_section.h"
#include "os/clock.h"
#include "os/message.h"
#include "platform/hook_entry_points.h"
#include "ui/window_impl_base.h"

namespace macro {

class CRV_5_Macro : public ui::WindowImplBase {
  public:
    CRV_5_Macro();
    ~CRV_5_Macro() override;

    const char* GetWindowClassName() const override { return "RV_5_Macro"; }

    void SetMacroStore(MacroStore* store) { ctx_.store = store; }
    // The hook library's entry points; nullptr (or missing entries) for none.
    void SetHooks(const platform::HookEntryPoints* hooks) { recorder_.SetHooks(hooks); }
    // The clock recorded gaps are measured on; the process clock unless set.
    void SetClock(const os::Clock* clock) { recorder_.SetClock(clock); }

    // The open macro's position in the store; -1 when none is open.
    int CurrentIndex() const { return ctx_.openMacro != nullptr ? ctx_.currentIndex : -1; }
    // The working steps of the open macro (what the step list shows).
    std::span<const MacroAction> Steps() const {
        return std::span(ctx_.work.data(), static_cast<std::size_t>(ctx_.count));
    }
    int SelectedStep() const { return ctx_.selected; }
    DelayMode GetDelayMode() const { return ctx_.delayMode; }
    bool IsRecording() const { return recorder_.IsRecording(); }
    // Whether keys are taken only from this window (the note is shown).
    bool IsCaptureLimited() const { return recorder_.IsCaptureLimited(); }

  protected:
    std::string GetSkinFile() override { return "RV/RV_5/rv_5_macropage.xml"; }
    void InitWindow() override;
    os::LResult HandleCustomMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam,
                                    bool& handled) override;
    os::LResult OnDestroy(bool& handled) override;

  private:
    MacroEditorContext ctx_{m_pm};
    MacroListSection list_{ctx_};
    StepSection steps_{ctx_};
    EditPanelSection panel_{ctx_};
    RecorderSection recorder_{ctx_, list_};
};

// Runs the macro editor owned by `owner`, centred on it, on `store` with the hook library
// `hooks` (may be nullptr). Returns once it has closed: true when it was shown.
bool EditMacros(os::WindowHandle owner, MacroStore& store, const platform::HookEntryPoints* hooks);

}  // namespace macro
