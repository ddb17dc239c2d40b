// SPDX-License-Identifier: MIT
// The process around the main window: one copy per user and per Data folder (a later copy
// brings the first to the front and ends with exit code 1), the skin folder, the main window
// created at 800 x 572 and centred, the message loop, and the shut-down in its fixed order. A
// copy that cannot own its Data folder says so and ends with exit code 3 without running on
// it, as two writers would undo each other's saves.
//
// The caller installs the event loop (Qt's in the program, a manual one in tests) and the
// view before Run. Threads: UI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/main_wnd.h"
#include "os/data_folder_lock.h"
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

    // Takes this user's one copy (through the runtime folder) and the Data folder (through
    // its lock); a later copy found by either brings the first to the front instead and gets
    // true: it ends with exit code 1. While the folder's holder is no program (varokctl in
    // the middle of a change) it waits up to 5 s for it. Needs no display, so that the entry
    // point asks before it connects to one (a later copy then ends as well when no display can
    // be reached); Run asks when nobody has.
    bool IsLaterCopy();
    // After IsLaterCopy: the Data folder could not be taken (held for longer than the wait by
    // something that is no program, or the lock cannot be made there). Said on standard error
    // at once; Run shows it in a message box and ends with 3.
    bool DataFolderRefused() const { return dataRefused_; }

    // Runs the program; `arguments` is the command line after the program name: "-auto" (the
    // autostart entry's start at login) starts hidden (CMainWnd::Options::startHidden), nothing
    // else has an effect but a trace. Returns the exit code: 0 after a normal end, 1 for a later
    // copy, 2 when the main window could not be built (a missing skin folder), 3 when the Data
    // folder could not be owned.
    int Run(const std::string& arguments);

    // The skin folder and the main skin for the window library.
    static void SetUpResources(const std::string& skinFolder);

  private:
    void TakeDataFolder();
    void ShowDataFolderRefused();

    Options options_;
    std::optional<os::SingleInstance> instance_;
    std::optional<os::DataFolderLock> dataLock_;
    bool laterCopy_ = false;
    bool dataRefused_ = false;
};

}  // namespace app
