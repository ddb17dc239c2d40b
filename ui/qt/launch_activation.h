// SPDX-License-Identifier: MIT
// What a window raised for another start of the program does with what the desktop launched
// that start with. On Wayland the activation token goes where Qt's xdg-activation takes it on
// the window's next activation request (XDG_ACTIVATION_TOKEN, which Qt clears once used). On
// X11 the window carries the startup id (_NET_STARTUP_ID, which the window manager's focus
// rules read) and the startup notification of that launch is ended with its "remove" message,
// so that the busy pointer and the launcher's feedback stop.
//
// Threads: UI thread only, while the QApplication exists.
#pragma once

#include <string>

class QWidget;

namespace ui::qt {

class LaunchActivation {
  public:
    // Before `window` is raised and activated.
    static void Prepare(QWidget& window, const std::string& token, const std::string& startupId);
    // The message that ends the startup notification of `startupId`, NUL included, as it is
    // cut into the 20-byte pieces of the X11 client messages.
    static std::string RemoveMessage(const std::string& startupId);
};

}  // namespace ui::qt
