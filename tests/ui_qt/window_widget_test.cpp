// SPDX-License-Identifier: MIT
// A window's caption on the offscreen platform, which has no move of its own, so that the
// window follows the drag itself: a press, or a press and a release as a touchpad's tap gives
// them, moves nothing; the window follows only once the pointer has gone the platform's drag
// distance with the button held, and no further once it is released. The window system's move
// is started at the same point, where there is one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <string>

#include "ui/paint_manager_ui.h"
#include "ui/qt/offscreen_session.h"
#include "ui/qt/qt_view.h"
#include "ui/window_impl_base.h"

namespace {

class CaptionWindow : public ui::WindowImplBase {
  public:
    const char* GetWindowClassName() const override { return "CaptionWnd"; }
    std::string GetSkinFile() override {
        return std::string(VAROK_TEST_DATA) + "/ui_qt/keyboard.xml";  // caption 30 px high
    }
};

class WindowWidgetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(w_.Create(0, "Caption", ui::kWsPopup | ui::kWsVisible, 0, 100, 100, 400, 440),
                  0u);
        session_.Settle();
        top_ = session_.View().WindowWidgetOf(&w_);
        ASSERT_NE(top_, nullptr);
    }
    void TearDown() override {
        if (w_.IsWindow()) w_.DestroyWindow();
        session_.Settle();
    }
    // The pointer at `at`, in the window's coordinates as they were when the test began.
    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        const QPoint global = at + QPoint(100, 100);
        const QPoint local = global - top_->geometry().topLeft();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, local, global, button, held, Qt::NoModifier);
        QApplication::sendEvent(top_, &e);
    }
    QPoint TopLeft() const {
        const ui::Rect rc = w_.GetWindowRect();
        return {rc.left, rc.top};
    }

    ui::qt::OffscreenSession session_;
    CaptionWindow w_;
    QWidget* top_ = nullptr;
};

TEST_F(WindowWidgetTest, TheWindowFollowsOnlyADragOnTheCaption) {
    const QPoint start = TopLeft();
    const int near = QApplication::startDragDistance() - 1;
    ASSERT_GE(near, 1);

    // A tap, and the pointer then moved away without a button.
    Send(QEvent::MouseButtonPress, {200, 10}, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {200, 10}, Qt::NoButton);
    Send(QEvent::MouseMove, {260, 60}, Qt::NoButton);
    EXPECT_EQ(TopLeft(), start);

    // A press that wobbles within the drag distance is still a click.
    Send(QEvent::MouseButtonPress, {200, 10}, Qt::LeftButton);
    Send(QEvent::MouseMove, {200 + near, 10}, Qt::LeftButton);
    EXPECT_EQ(TopLeft(), start);
    // Past it the window follows the pointer from where it was pressed, and stops with the
    // release.
    Send(QEvent::MouseMove, {240, 30}, Qt::LeftButton);
    EXPECT_EQ(TopLeft(), start + QPoint(40, 20));
    Send(QEvent::MouseMove, {250, 40}, Qt::LeftButton);
    EXPECT_EQ(TopLeft(), start + QPoint(50, 30));
    Send(QEvent::MouseButtonRelease, {250, 40}, Qt::NoButton);
    Send(QEvent::MouseMove, {300, 90}, Qt::NoButton);
    EXPECT_EQ(TopLeft(), start + QPoint(50, 30));

    // Below the caption a drag moves nothing.
    Send(QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton);
    Send(QEvent::MouseMove, {260, 260}, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, {260, 260}, Qt::NoButton);
    EXPECT_EQ(TopLeft(), start + QPoint(50, 30));
}

}  // namespace
