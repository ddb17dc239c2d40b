// SPDX-License-Identifier: MIT
// The macro picker: the macro list, how the chosen macro repeats ("repeat_1" a set number of
// times, "repeat_2" while the button is held, "repeat_3" until it is pressed again) and the
// number of times for the first. "btn_ok" ends it with 1; "btn_cancel", "btn_exit", Escape and
// the window's own close with 0. The picker only chooses: the mouse carries the repetition out.
//
// Use: PickMacro, or construct, SetMacroStore and the Set* starting values, Create owned by the
// caller's window, ShowModal, and on 1 read the Get* values. Ownership: the caller owns the
// object (it never deletes itself); the store is not owned and must outlive the run.
// Threads: UI thread only.
#pragma once

#include <string>

#include "macro/macro_store.h"
#include "os/message.h"
#include "ui/edit_ui.h"
#include "ui/list_ui.h"
#include "ui/option_ui.h"
#include "ui/window_impl_base.h"

namespace macro {

// What the picker starts from and gives back: the macro's position in the store (-1 none), the
// loop mode (kLoop*) and the loop count (1-255, used by kLoopCounted only).
struct MacroChoice {
    int index = -1;
    int loopMode = kLoopCounted;
    int loopCount = 1;
};

class CRV_5_SelectMacro : public ui::WindowImplBase {
  public:
    const char* GetWindowClassName() const override { return "RV_5_SelectMacro"; }

    // The macros offered, in store order. Taken when the window is made.
    void SetMacroStore(const MacroStore* store) { store_ = store; }
    // Starting values; a value out of its range (an index that names no macro of the store, a
    // mode other than 0-2, a count outside 1-255, as a damaged profile may hold) starts from no
    // macro, kLoopCounted and the nearest bound instead.
    void SetMacroIndex(int index) { choice_.index = index; }
    void SetLoopMode(int mode) { choice_.loopMode = mode; }
    void SetLoopCount(int count) { choice_.loopCount = count; }

    // The current choice; after OK what the user chose.
    int GetMacroIndex() const { return choice_.index; }
    int GetLoopMode() const { return choice_.loopMode; }
    int GetLoopCount() const { return choice_.loopCount; }

  protected:
    std::string GetSkinFile() override { return "RV/RV_5/selectmacro.xml"; }
    void InitWindow() override;
    void OnClick(ui::TNotifyUI& msg) override;
    void Notify(ui::TNotifyUI& msg) override;

  private:
    // Brings the starting values into their ranges.
    void BoundChoice();
    void ShowLoopMode();
    // The loop count from what the field shows, bounded to 1-255; the field shows the bound.
    void TakeLoopCount();

    const MacroStore* store_ = nullptr;
    MacroChoice choice_;
    ui::CControlUI* ok_ = nullptr;
    ui::CControlUI* cancel_ = nullptr;
    ui::CControlUI* exit_ = nullptr;
    ui::CListUI* list_ = nullptr;
    ui::COptionUI* repeat_[3] = {};
    ui::CControlUI* loopRow_ = nullptr;
    ui::CEditUI* loopEdit_ = nullptr;
};

// Runs the macro picker owned by `owner`, centred on it, starting from `choice`. On OK returns
// true and sets `choice` (its index may be -1: OK with no macro chosen); on Cancel, or when the
// picker cannot be shown, returns false and leaves `choice` alone.
bool PickMacro(os::WindowHandle owner, const MacroStore& store, MacroChoice& choice);

}  // namespace macro
