// SPDX-License-Identifier: MIT
// Notices shown by the desktop's own notification server, as the program asks for them. The
// D-Bus implementation comes with the window library (org.freedesktop.Notifications); tests
// record what is sent. Without an implementation, or without a server, nothing is shown and
// nothing fails. Texts are UTF-8.
//
// Threads: UI thread only; Show does not wait for the server.
#pragma once

#include <string>

namespace os {

struct DesktopNotice {
    std::string summary;
    std::string body;
    bool urgent = false;  // the server may keep it on the screen until it is seen
};

class DesktopNotices {
  public:
    virtual ~DesktopNotices() = default;
    virtual void Show(const DesktopNotice& notice) = 0;
};

// The implementation in use; one that drops every notice while none is set.
DesktopNotices& CurrentDesktopNotices();
// Not owned; nullptr goes back to dropping them.
void SetDesktopNotices(DesktopNotices* notices);

}  // namespace os
