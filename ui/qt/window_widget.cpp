// SPDX-License-Identifier: MIT
#include "ui/qt/window_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

#include "ui/paint_manager_ui.h"
#include "ui/qt/qt_view.h"
#include "ui/qt/skin_look.h"
#include "ui/window_wnd.h"

namespace ui::qt {

WindowWidget::WindowWidget(ui::CWindowWnd* window, CQtView* view, QWidget* transientParent)
    : QWidget(transientParent), window_(window), view_(view) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (window->GetExStyle() & ui::kWsExToolWindow) flags |= Qt::Tool;
    if (window->GetExStyle() & ui::kWsExTopmost) flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_TranslucentBackground);
    if (window->GetExStyle() & ui::kWsExTopmost) setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QString::fromStdString(window->GetWindowText()));
    SyncGeometry();
}

void WindowWidget::SyncGeometry() {
    if (window_ == nullptr) return;
    const ui::Rect rc = window_->GetWindowRect();
    if (rc.Width() <= 0 || rc.Height() <= 0) return;
    const QRect want(rc.left, rc.top, rc.Width(), rc.Height());
    if (geometry() != want) setGeometry(want);
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (window_ == nullptr) return;
    view_->LayoutWindow(window_);
}

void WindowWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (window_ == nullptr) return;
    if (event->type() != QEvent::WindowStateChange) return;
    const bool minimized = isMinimized();
    if (minimized != window_->IsMinimized()) {
        window_->PostMessage(ui::kMsgSysCommand, minimized ? ui::kScMinimize : ui::kScRestore, 0);
    }
}

void WindowWidget::paintEvent(QPaintEvent*) {
    if (window_ == nullptr) return;
    ui::CPaintManagerUI* pm = window_->GetPaintManager();
    if (pm == nullptr) return;
    view_->AwaitFontConfiguration();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Size round = pm->GetRoundCorner();
    QColor bk = SkinLook::FromArgb(pm->GetBkColor());
    if (!bk.isValid() || bk.alpha() == 0) bk = QColor(0x14, 0x16, 0x1A);
    const QColor border = SkinLook::Color(pm->GetWindowAttribute("bordercolor"));
    const int bw =
        border.isValid()
            ? std::max(1, QString::fromStdString(pm->GetWindowAttribute("bordersize")).toInt())
            : 0;
    QPainterPath path;
    const QRectF r = QRectF(rect()).adjusted(bw / 2.0, bw / 2.0, -bw / 2.0, -bw / 2.0);
    if (round.cx > 0) {
        path.addRoundedRect(r, round.cx, round.cy > 0 ? round.cy : round.cx);
    } else {
        path.addRect(r);
    }
    p.fillPath(path, bk);
    if (bw > 0) {
        p.setPen(QPen(border, bw));
        p.drawPath(path);
    }
    // Posted, so that it is handled after this paint has gone to the screen with its
    // children's.
    if (!firstFramePosted_ && window_->IsVisible()) {
        firstFramePosted_ = true;
        window_->PostMessage(ui::kMsgFirstFrame, 0, 0);
    }
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    // A press that no control takes (the background, a label) ends the editing of a field, as
    // a click anywhere else would: the field loses the focus and raises "killfocus".
    if (QWidget* focused = QApplication::focusWidget();
        focused != nullptr && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    captionPressed_ = false;
    dragging_ = false;
    ui::CPaintManagerUI* pm = window_ != nullptr ? window_->GetPaintManager() : nullptr;
    if (pm == nullptr || event->button() != Qt::LeftButton) return;
    const ui::Rect cap = pm->GetCaptionRect();
    const QPoint pt = event->position().toPoint();
    // The caption band: "l,t,r,b" with r and b as distances (0 = to the edge), as the skins
    // write it; only its bottom matters for a top band.
    if (cap.bottom <= 0 || pt.y() < cap.top || pt.y() >= cap.bottom) return;
    // The move waits for the pointer to leave the press: a window system's move started on the
    // press itself can miss a release that follows within milliseconds (a touchpad tap), and
    // then carries the window along until the next click.
    captionPressed_ = true;
    pressAt_ = event->globalPosition().toPoint();
    dragOffset_ = pressAt_ - QPoint(window_->GetWindowRect().left, window_->GetWindowRect().top);
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (window_ == nullptr) return;
    if (captionPressed_) {
        if (!(event->buttons() & Qt::LeftButton)) {
            captionPressed_ = false;
            return;
        }
        const QPoint at = event->globalPosition().toPoint();
        if ((at - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
        captionPressed_ = false;
        // The window system moves the window: it snaps and keeps to its screens, and it is the
        // only way to move one on Wayland. The new place comes back through moveEvent.
        if (QWindow* handle = windowHandle(); handle != nullptr && handle->startSystemMove())
            return;
        // A platform without one (offscreen) is moved by the drag itself.
        dragging_ = true;
    }
    if (!dragging_) return;
    const QPoint topLeft = event->globalPosition().toPoint() - dragOffset_;
    window_->SetWindowPos(topLeft.x(), topLeft.y());
}

void WindowWidget::mouseReleaseEvent(QMouseEvent*) {
    captionPressed_ = false;
    dragging_ = false;
}

void WindowWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (window_ == nullptr) return;
    // Moved by the window system (its move, a snap, its placement): the library window takes
    // the place on screen, so that what the program reads of it and places by it (menus,
    // dialogs centred on it) is where the user sees it.
    if (!isVisible() || isMinimized()) return;
    const QPoint at = geometry().topLeft();
    const ui::Rect rc = window_->GetWindowRect();
    if (at.x() != rc.left || at.y() != rc.top) window_->SetWindowPos(at.x(), at.y());
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
    if (window_ == nullptr) return;
    if (!view_->OfferKey(window_->GetHWND(), *event)) event->ignore();
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event) {
    if (window_ == nullptr) return;
    if (!view_->OfferKey(window_->GetHWND(), *event)) event->ignore();
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    // Closing by the desktop goes through the window like its own close command would.
    event->ignore();
    if (window_ != nullptr) window_->PostMessage(ui::kMsgSysCommand, ui::kScClose, 0);
}

}  // namespace ui::qt
