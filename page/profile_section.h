// The profiles section of the device page: its switch and the list of the hub's profiles
// with the current one selected. UI thread only.
#pragma once

#include "page/page_context.h"

namespace page {

class ProfileSection {
  public:
    explicit ProfileSection(const PageContext& context) : ctx_(context) {}

    void Bind(const NotifyBinder& bind) const;
    // One row per profile, the current one selected without a notification.
    void FillProfileList() const;

  private:
    const PageContext& ctx_;
};

}  // namespace page
