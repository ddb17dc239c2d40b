// SPDX-License-Identifier: MIT
// The buttons section of the device page: the switch that shows it, the captions of the
// eighteen button controls "rv_5_btn_key_%d" (control k + 1 shows slot k), the function menu of
// buttons 1-12 with what it assigns, and the macro buttons bound again after the macro list has
// been edited. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/profile_settings.h"
#include "os/message.h"
#include "page/page_context.h"
#include "platform/hook_entry_points.h"

namespace page {

// Buttons 1-12 open the function menu; 13-18 only show their captions.
inline constexpr int kMenuButtons = 12;
// Each menu item is taken as this high, with this much frame, when the menu is placed.
inline constexpr int kMenuItemHeight = 22;
inline constexpr int kMenuFrame = 4;

class ButtonSection {
  public:
    explicit ButtonSection(const PageContext& context) : ctx_(context) {}
    ~ButtonSection();
    ButtonSection(const ButtonSection&) = delete;
    ButtonSection& operator=(const ButtonSection&) = delete;

    void Bind(const NotifyBinder& bind);
    // The hook table the shortcut editor captures keys through (not owned; may be null).
    void SetHookLibrary(const platform::HookEntryPoints* hooks) { hooks_ = hooks; }

    // Loads the eighteen captions from `profile`.
    void Refresh(const model::ProfileSettings& profile) const;
    // Shows `slot` on the caption control of button `k` (0-17; nothing for another k). Run
    // again after a language change: only catalogue captions follow the language by
    // themselves, the composed ones (key combination, macro) are built in the language
    // loaded at the time.
    void UpdateButtonCaption(int k, const model::ButtonSlot& slot) const;
    // A menu item whose name begins with "rv_5": the function of the button whose menu was
    // opened last, after the follow-up dialog of a key combination or a macro.
    void AssignButtonFunction(const std::string& name);
    // Binds the macro buttons of every profile to the macro list again (after the macro
    // editor has closed); the captions and the mouse follow when the current profile changed.
    // Buttons whose macro is gone went back to their factory function: a notice names them,
    // with their profiles unless all are of the current one.
    void RebindMacroButtons() const;
    // The macro editor on the hub's macro list, modal and centred on the main window; the
    // macro buttons are bound again when it closes.
    void OpenMacroEditor() const;

    // The function menu of button `k` (0-11), beside its caption; any earlier one is closed.
    void OpenMenu(int k);
    // The menu window open now; 0 when none.
    os::WindowHandle MenuWindow() const;

  private:
    void CloseMenu();
    // The follow-up dialogs: true when `slot` was filled in and the assignment goes on.
    bool AskKeyCombination(model::ButtonSlot& slot) const;
    bool AskMacro(model::ButtonSlot& slot) const;
    // The notice's detail: a line per profile, "[name: ]Buttons 2, 5".
    std::string ResetButtonsText(const std::vector<device::DeviceHub::ButtonReset>& reset) const;

    const PageContext& ctx_;
    const platform::HookEntryPoints* hooks_ = nullptr;
    int lastButton_ = 0;
    // The profile shown when the menu was opened: the one its choice is for.
    device::DeviceHub::ProfileId menuProfile_ = 0;
    // The menu deletes itself when it closes: it is known by its handle, which then names no
    // window.
    os::WindowHandle menu_ = 0;
};

}  // namespace page
