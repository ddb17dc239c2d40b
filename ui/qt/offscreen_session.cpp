// SPDX-License-Identifier: MIT
#include "ui/qt/offscreen_session.h"

#include <QApplication>
#include <cstdlib>

#include "ui/qt/qt_event_loop.h"
#include "ui/qt/qt_view.h"
#include "ui/view.h"

namespace ui::qt {

namespace {
int g_argc = 1;
char g_name[] = "varok";
char* g_argv[] = {g_name, nullptr};
}  // namespace

OffscreenSession::OffscreenSession() {
    if (QApplication::instance() == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Without this Qt may start a session bus of its own for every run.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        app_ = std::make_unique<QApplication>(g_argc, g_argv);
    }
    loop_ = std::make_unique<CQtEventLoop>();
    view_ = std::make_unique<CQtView>();
    ui::SetView(view_.get());
}

OffscreenSession::~OffscreenSession() {
    Settle();
    ui::SetView(nullptr);
    view_.reset();
    loop_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app_.reset();
}

void OffscreenSession::Settle() {
    loop_->Pump();
    // Exposes too: a window's first paint posts what runs after its first frame.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    loop_->Pump();
}

bool OffscreenSession::Render(const ui::CWindowWnd& window, const std::string& path, double scale) {
    Settle();
    return view_->RenderToPng(&window, path, scale);
}

}  // namespace ui::qt
