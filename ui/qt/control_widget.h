// The Qt widget of one control: it paints the control as its skin attributes describe it and
// turns the user's input into the same control calls that tests make (Activate, UserSetText,
// UserSetValue, UserPickColor, SetFocus, DoMouseEnter, ...). Geometry and visibility follow the
// library's own layout (CControlUI::GetPos), so what the library computes (menu anchors,
// dialog positions) is what the user sees.
//
// Ownership: a Qt child of its parent control's widget (or of the window's widget for the
// root); the view deletes it when its control leaves the tree. Threads: UI thread only.
#pragma once

#include <QWidget>

#include "ui/control_ui.h"

class QLineEdit;
class QScrollBar;

namespace ui::qt {

class CQtView;

class ControlWidget : public QWidget {
  public:
    ControlWidget(ui::CControlUI* control, CQtView* view, QWidget* parent);
    ~ControlWidget() override;

    ui::CControlUI* Control() const { return control_; }
    // Mirrors a change of the control.
    void Sync(ui::Property what);
    // Geometry from the control's rectangle relative to its parent control's.
    void SyncGeometry();
    void SyncVisibility();
    // The scroll bar of a scrolling container follows the range the last layout found.
    void SyncScrollBar();
    // The same, once the layout under way has finished: the library knows a container's range
    // only after it has placed every child, and says nothing when only the range changes. Runs
    // from Qt's event loop; several requests before then run once.
    void ScheduleScrollBarSync();
    // The control's own text field, for edits; nullptr otherwise.
    QLineEdit* LineEdit() const { return edit_; }
    // The vertical scroll bar of a container with "vscrollbar" (and of a list); nullptr
    // otherwise. Shown exactly while the content is taller than the container.
    QScrollBar* ScrollBar() const { return scrollBar_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    enum class Kind {
        Plain,
        Label,
        Button,
        Option,
        Edit,
        Slider,
        Progress,
        Combo,
        ListRow,
        Palette,
        Container
    };
    bool Interactive() const;
    void PaintBackground(class QPainter& p, const QRect& r);
    void PaintText(class QPainter& p, const QRect& r);
    void PaintSlider(class QPainter& p, const QRect& r);
    void PaintProgress(class QPainter& p, const QRect& r);
    void PaintCombo(class QPainter& p, const QRect& r);
    void PaintPalette(class QPainter& p, const QRect& r);
    int SliderValueAt(int x) const;
    void PickColorAt(QPoint pt, bool buttonUp);
    void OpenCombo();
    void SyncEdit();
    // A text that does not fit is cut with an ellipsis ("endellipsis", or "itemendellipsis"
    // on the list of a row) and shown whole as the tooltip.
    bool EndEllipsis() const;
    QMargins TextPadding() const;
    void SyncEllipsisTip();
    bool Selected() const;

    ui::CControlUI* control_;
    CQtView* view_;
    Kind kind_ = Kind::Plain;
    QLineEdit* edit_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    bool hot_ = false;
    bool pressed_ = false;
    bool dragging_ = false;
    int dragValue_ = 0;
    bool syncing_ = false;
    bool scrollSyncPending_ = false;
    // Palette state: hue 0-359, saturation and value 0-255, kept while the user drags.
    int hue_ = 0;
    int sat_ = 0;
    int val_ = 255;
    bool pickingBar_ = false;
};

}  // namespace ui::qt
