// SPDX-License-Identifier: MIT
// The process around the main window: one copy per user (a later copy brings the first to
// the front and ends with exit code 1), the skin folder, the main window created at 800 x 572
// and centred, the message loop, and the shut-down in its fixed order.
//
// The caller installs the event loop (Qt's in the program, a manual one in tests) and the
// view before Run. Threads: UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/main_wnd.h"
#include "os/single_instance.h"

namespace app {

inline constexpr std::uint32_t kMainWindowStyle = 0x96CA0000;  // popup, visible, caption, ...
inline constexpr int kMainWindowWidth = 800;
inline constexpr int kMainWindowHeight = 572;

class CProgram {
  public:
    struct Options {
        std::string instanceFolder;  // lock and socket; empty: the per-user runtime folder
        std::string skinFolder;      // empty: os::GetSkinFolder()
        CMainWnd::Options main;
        // Called once the main window exists, before the loop runs (tests).
        std::function<void(CMainWnd&)> started;
    };

    explicit CProgram(Options options);

    // Takes this user's one copy; a later copy brings the first to the front instead and gets
    // true: it ends with exit code 1. Needs no display, so that the entry point asks before it
    // connects to one (a later copy then ends as well when no display can be reached); Run
    // asks when nobody has.
    bool IsLaterCopy();

    // Runs the program; `arguments` is the command line after the program name, which has no
    // effect but a trace. Returns the exit code: 0 after a normal end, 1 for a later copy,
    // 2 when the main window could not be built (a missing skin folder).
    int Run(const std::string& arguments);

    // The skin folder and the main skin for the window library.
    static void SetUpResources(const std::string& skinFolder);

  private:
    Options options_;
    std::optional<os::SingleInstance> instance_;
    bool laterCopy_ = false;
};

}  // namespace app
