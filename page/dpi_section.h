// The DPI stages section of the device page: its switch, its apply button and the selected
// stage. UI thread only.
#pragma once

#include "model/profile_settings.h"
#include "page/page_context.h"

namespace page {

class DpiSection {
  public:
    explicit DpiSection(const PageContext& context) : ctx_(context) {}

    void Bind(const NotifyBinder& bind) const;
    // Loads the section's controls from `profile`.
    void Refresh(const model::ProfileSettings& profile) const;
    // Selects the option of `stage` (0-7); nothing for another value.
    void SelectDpiStage(int stage) const;

  private:
    const PageContext& ctx_;
};

}  // namespace page
