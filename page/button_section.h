// The buttons section of the device page: the switch that shows it and what the assignment
// menus choose. UI thread only.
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
    // A menu item whose name begins with "rv_5" (the button menus).
    void AssignButtonFunction(const std::string& name) const;

  private:
    const PageContext& ctx_;
};

}  // namespace page
