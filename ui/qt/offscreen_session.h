// SPDX-License-Identifier: MIT
// Everything a test (or a tool) needs to show real windows without a screen: the offscreen Qt
// platform, a QApplication, the Qt event loop and the Qt view, installed in that order and
// removed in reverse order. Windows created meanwhile are real widgets that render to PNG.
//
// Ownership: owns what it makes; an existing QApplication is used and left alone.
// Threads: create, use and destroy on one thread, the UI thread. One session at a time.
#pragma once

#include <memory>
#include <string>

class QApplication;

namespace ui {
class CWindowWnd;
}

namespace ui::qt {

class CQtEventLoop;
class CQtView;

class OffscreenSession {
  public:
    OffscreenSession();
    ~OffscreenSession();
    OffscreenSession(const OffscreenSession&) = delete;
    OffscreenSession& operator=(const OffscreenSession&) = delete;

    CQtEventLoop& Loop() { return *loop_; }
    CQtView& View() { return *view_; }

    // Dispatches what is due, lays the window out and writes it as a PNG (see
    // CQtView::RenderToPng). False when the window has no widget or the file cannot be written.
    bool Render(const ui::CWindowWnd& window, const std::string& path, double scale = 1.0);
    // Runs what is due: queued messages, Qt's posted events and deferred deletions.
    void Settle();

  private:
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<CQtEventLoop> loop_;
    std::unique_ptr<CQtView> view_;
};

}  // namespace ui::qt
