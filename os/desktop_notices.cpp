// SPDX-License-Identifier: MIT
#include "os/desktop_notices.h"

#include <atomic>

namespace os {

namespace {

class Dropping final : public DesktopNotices {
  public:
    void Show(const DesktopNotice&) override {}
};

Dropping gDropping;
std::atomic<DesktopNotices*> gNotices{nullptr};

}  // namespace

DesktopNotices& CurrentDesktopNotices() {
    DesktopNotices* n = gNotices.load();
    return n ? *n : gDropping;
}

void SetDesktopNotices(DesktopNotices* notices) {
    gNotices.store(notices);
}

}  // namespace os
