// SPDX-License-Identifier: MIT
// The top-level Qt widget of one library window: frameless, painted with the skin's window
// background, round corners and border. A drag on the caption band (the pointer moved past
// the platform's drag distance with the button held) starts the window system's own move
// (X11 and Wayland alike), and wherever the window system puts the window the library window
// follows, so that its rectangle, which the program reads, stays the one on screen.
//
// Ownership: owned by the view (deleted when the library window is destroyed).
// Threads: UI thread only.
#pragma once

#include <QWidget>

namespace ui {
class CWindowWnd;
}

namespace ui::qt {

class CQtView;

class WindowWidget : public QWidget {
  public:
    WindowWidget(ui::CWindowWnd* window, CQtView* view, QWidget* transientParent);

    // nullptr once detached.
    ui::CWindowWnd* Window() const { return window_; }
    // The library window is being destroyed: the widget, deleted later, no longer reaches it
    // (events that come meanwhile, such as the hide's, are dropped).
    void Detach() { window_ = nullptr; }
    // Size and position from the library window's rectangle.
    void SyncGeometry();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Keys that no control took: offered to the library window.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // The desktop minimised or restored the window (its task bar, a shortcut): the library
    // window follows, so that what it says of itself stays true.
    void changeEvent(QEvent* event) override;

  private:
    ui::CWindowWnd* window_;
    CQtView* view_;
    // Pressed on the caption, and not yet moved far enough to be a drag.
    bool captionPressed_ = false;
    // Moved by the drag itself, where the platform has no move of its own.
    bool dragging_ = false;
    bool firstFramePosted_ = false;
    QPoint pressAt_;  // global
    QPoint dragOffset_;
};

}  // namespace ui::qt
