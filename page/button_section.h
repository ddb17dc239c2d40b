// The buttons section of the device page: the switch that shows it, the captions of the
// eighteen button controls "rv_5_btn_key_%d" (control k + 1 shows slot k) and what the
// assignment menus choose. UI thread only.
#pragma once

#include <string>

#include "model/profile_settings.h"
#include "page/page_context.h"

namespace page {

class ButtonSection {
  public:
    explicit ButtonSection(const PageContext& context) : ctx_(context) {}

    void Bind(const NotifyBinder& bind) const;
    // Loads the eighteen captions from `profile`.
    void Refresh(const model::ProfileSettings& profile) const;
    // Shows `slot` on the caption control of button `k` (0-17; nothing for another k). Run
    // again after a language change: only catalogue captions follow the language by
    // themselves, the composed ones (key combination, macro) are built in the language
    // loaded at the time.
    void UpdateButtonCaption(int k, const model::ButtonSlot& slot) const;
    // A menu item whose name begins with "rv_5" (the button menus).
    void AssignButtonFunction(const std::string& name) const;

  private:
    const PageContext& ctx_;
};

}  // namespace page
