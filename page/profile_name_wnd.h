// SPDX-License-Identifier: MIT
// The profile name dialog: asks for the name of a new profile, or the new name of the current
// one, and refuses a name that is empty (or blank) or that some profile of the list already
// bears in any letter case, with a message box owned by the dialog; the dialog then stays open
// until the user corrects the name or cancels. "btn_ok" (or Enter in the field, which has the
// focus from the start) ends it with 1 once a name is accepted; "btn_cancel", "btn_exit" and the
// window's own close end it with 0.
//
// The accepted name is the field's text without leading or trailing blanks (spaces, tabs and
// the no-break and ideographic spaces), which the list would not show, cut to what a profile's
// name field holds (kProfileNameChars UTF-16 units, never half a surrogate pair). The duplicate
// test is made on that name, so what is accepted is exactly what gets stored. Renaming a
// profile to its own name, in whatever case, counts as a duplicate.
//
// Use: AskProfileName, or construct with the title key and the list, Create owned by the main
// window, CenterWindow, ShowModal, and on 1 with IsAccepted read GetName. Ownership: the
// caller owns the object (the self-delete flag is clear); the list is not owned and must
// outlive the run.
// Threads: UI thread only.
#pragma once

#include <cstddef>
#include <string>

#include "model/profile_settings.h"
#include "model/profile_store.h"
#include "os/message.h"
#include "ui/edit_ui.h"
#include "ui/window_impl_base.h"

namespace page {

// The longest name the dialog gives, in UTF-16 units: the record's field less its NUL.
inline constexpr std::size_t kProfileNameChars = model::kNameUnits - 1;

class CRV_5_ProfileName : public ui::WindowImplBase {
  public:
    // `titleKey`: "profile_name_1_text" when adding, "profile_name_2_text" when renaming.
    // `profiles` is looked at for duplicates only, on every press of "btn_ok".
    CRV_5_ProfileName(std::string titleKey, const model::ProfileList& profiles);

    const char* GetWindowClassName() const override { return "RV_5_ProfileName"; }

    // The accepted name; empty unless the dialog ended through an accepted "btn_ok".
    const std::u16string& GetName() const { return name_; }
    bool IsAccepted() const { return accepted_; }

  protected:
    void InitWindow() override;
    void OnClick(ui::TNotifyUI& msg) override;
    void Notify(ui::TNotifyUI& msg) override;
    std::string GetSkinFile() override { return "RV/RV_5/profilename.xml"; }

  private:
    void OnOk();

    std::string titleKey_;
    const model::ProfileList& profiles_;
    std::u16string name_;
    bool accepted_ = false;
    ui::CControlUI* ok_ = nullptr;
    ui::CControlUI* cancel_ = nullptr;
    ui::CControlUI* exit_ = nullptr;
    ui::CControlUI* title_ = nullptr;
    ui::CEditUI* edit_ = nullptr;
};

// Runs the name dialog owned by `owner`, centred on it, titled by `titleKey`
// ("profile_name_1_text" adding, "profile_name_2_text" renaming); `profiles` is looked at for
// duplicates only. True on OK with `name` set (UTF-16, at most 99 characters, neither empty nor
// a duplicate); false on Cancel, or when the dialog cannot be shown, with `name` untouched.
bool AskProfileName(os::WindowHandle owner, const char* titleKey,
                    const model::ProfileList& profiles, std::u16string& name);

}  // namespace page
