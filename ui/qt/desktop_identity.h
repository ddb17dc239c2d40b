// SPDX-License-Identifier: MIT
// What makes the program's windows belong to its desktop entry (os::kDesktopEntryId): the
// Wayland app_id comes from Qt's desktop file name, the instance name of the X11 WM_CLASS from
// "-name" (read by Qt's xcb platform as it starts); its class stays the application name,
// "varok", which screen readers announce. Docks, task switchers and the launch feedback match a
// window to its entry by them (StartupWMClass names the instance).
//
// Threads: the main thread, around the construction of the QApplication.
#pragma once

#include <string>
#include <vector>

namespace ui::qt {

class DesktopIdentity {
  public:
    // The arguments for the QApplication: the program's, with "-name <entry id>" after the
    // program name. They live as long as the object.
    DesktopIdentity(int argc, char** argv);
    DesktopIdentity(const DesktopIdentity&) = delete;
    DesktopIdentity& operator=(const DesktopIdentity&) = delete;

    int& Argc() { return argc_; }
    char** Argv() { return argv_.data(); }

    // Once the QApplication exists, before its first window.
    static void Apply();

  private:
    std::vector<std::string> strings_;
    std::vector<char*> argv_;
    int argc_ = 0;
};

}  // namespace ui::qt
