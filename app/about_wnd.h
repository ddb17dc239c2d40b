// SPDX-License-Identifier: MIT
// The About window: the program's version and three settings (language, start with the
// desktop session, window feedback). It changes no setting itself; every change is posted to
// the main window, which applies and stores it while this window is still open.
//
// Life: made by the main window with its remembered lanId, Startup and Feedback, run
// modally, closed by "exit" (and Escape, which presses it) with result 0. Ownership: the caller
// owns the object (the self-delete flag is clear). Threads: UI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "os/message.h"
#include "ui/check_box_ui.h"
#include "ui/combo_ui.h"
#include "ui/window_impl_base.h"

namespace app {

// The version resource's two halves: MS = major << 16 | minor, LS = patch << 16 | build.
struct VersionInfo {
    std::uint32_t ms = 0;
    std::uint32_t ls = 0;
    bool present = false;
};

class CAboutWnd : public ui::WindowImplBase {
  public:
    CAboutWnd(int lanId, int startup, int feedback, os::WindowHandle mainWindow);

    const char* GetWindowClassName() const override { return "AboutWnd"; }

    // The program's own version, from the build.
    static VersionInfo ProgramVersion();
    // "%d.%d.%d.%d" of the four parts, each modulo 256 (the version resource's rule).
    static std::string FormatVersion(std::uint32_t ms, std::uint32_t ls);

  protected:
    std::string GetSkinFile() override { return "about.xml"; }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    ui::CControlUI* GetCancelButton() override { return exit_; }

  private:
    int lanId_;
    int startup_;
    int feedback_;
    os::WindowHandle main_;
    VersionInfo version_;
    ui::CControlUI* exit_ = nullptr;
    ui::CComboUI* comboLan_ = nullptr;
    ui::CCheckBoxUI* checkStartup_ = nullptr;
    ui::CCheckBoxUI* checkFeedback_ = nullptr;
    ui::CControlUI* versionLabel_ = nullptr;
};

}  // namespace app
