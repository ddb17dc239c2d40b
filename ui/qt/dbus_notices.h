// SPDX-License-Identifier: MIT
// The desktop's notices through its notification server on the session bus
// (org.freedesktop.Notifications, Notify), named after the program's desktop entry. Without a
// session bus or a server nothing is sent; the answer is not waited for.
//
// Threads: UI thread only, while the QApplication exists.
#pragma once

#include "os/desktop_notices.h"

namespace ui::qt {

class DBusNotices final : public os::DesktopNotices {
  public:
    void Show(const os::DesktopNotice& notice) override;
};

}  // namespace ui::qt
