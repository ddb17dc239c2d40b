// SPDX-License-Identifier: MIT
// The Qt widget of one control: it paints the control through the painter of its kind
// (control_kind.h) and turns the user's input, from the pointer, the keyboard and assistive
// tools alike, into the same control calls that tests make (Activate, UserSetText,
// UserSetValue, UserPickColor, SetFocus, DoMouseEnter, ...). Geometry and visibility follow the
// library's own layout (CControlUI::GetPos), so what the library computes (menu anchors,
// dialog positions) is what the user sees.
//
// Keyboard: every control the user can use takes the focus by Tab and Shift+Tab in the order
// of the window's control tree (focus_chain.h), and shows it with a ring in the accent colour
// while the keyboard put it there. A key goes to the library window first (a dialog's Escape,
// a key field, a recording); what the window leaves, the control takes: Space and Enter
// activate, the arrows move a slider, a palette, a combo box's choice, the option of a group
// and the row of a list. A window that becomes active focuses none of its controls by itself,
// only the one the window chose (a dialog's field).
//
// Ownership: a Qt child of its parent control's widget (or of the window's widget for the
// root); the view deletes it when its control leaves the tree. Threads: UI thread only.
//
// The members live by concern: control_widget.cpp mirrors and paints the control,
// control_widget_input.cpp takes the pointer and the keys, control_widget_focus.cpp the focus.
#pragma once

#include <QWidget>
#include <memory>

#include "ui/control_ui.h"
#include "ui/qt/control_kind.h"

class QLineEdit;
class QScrollBar;

namespace ui::qt {

class CQtView;
class ControlPainter;
class PalettePainter;

class ControlWidget : public QWidget {
  public:
    ControlWidget(ui::CControlUI* control, CQtView* view, QWidget* parent);
    ~ControlWidget() override;

    ui::CControlUI* Control() const { return control_; }
    CQtView* View() const { return view_; }
    ControlKind Kind() const { return kind_; }
    // Mirrors a change of the control, and tells assistive technology of it.
    void Sync(ui::Property what);
    // Geometry from the control's rectangle relative to its parent control's.
    void SyncGeometry();
    void SyncVisibility();
    // Whether the control shows within its parent: visible itself, on the page its tab layout
    // shows, and no combo box's item (those drop down from the field).
    static bool ShownInParent(const ui::CControlUI* control);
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
    // An option or a list row shown selected.
    bool Selected() const;
    // Whether the focus ring shows: the control has the focus and the keyboard (or an
    // assistive tool) put it there.
    bool ShowsFocus() const;

    // --- What the user does, whether by key or through an assistive tool ---
    // The click: a button, option or row is activated, a combo box drops down. The control,
    // and this widget, may be gone afterwards.
    void Press();
    // Moves a slider by `steps` of its change step, a palette's hue by `steps` of 5 degrees, a
    // combo box's choice by `steps` visible items; nothing at a bound or for other kinds.
    void Step(int steps);
    // A slider's value (clamped), reported as the user's release of the thumb.
    void SetValue(int value);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

  private:
    void OpenCombo();
    void SyncEdit();
    void SyncEllipsisTip();
    // The keys a focused control takes once its window left them; true when taken.
    bool TakeKey(const QKeyEvent& event);
    // The next or previous option of the same group, or row of the same list, selected and
    // focused as a click and the keyboard would.
    void MoveInGroup(int direction);
    // Focus that arrives (true) with the keyboard, or that a window's activation hands out by
    // itself (false: the focus goes back to the window) to a control the window did not focus.
    bool AcceptFocus(const QFocusEvent& event);
    void NoteFocusOut(const QFocusEvent& event);
    // The window is disabled (a modal dialog of its own runs): Qt takes the focus from its
    // controls, but the one that had it keeps the library's focus and gets Qt's back with the
    // window (CQtView::OnWindowEnabled).
    bool WindowDisabled() const;
    // Scrolls every scrolling container around the control so that it is in view.
    void ScrollIntoView();

    ui::CControlUI* control_;
    CQtView* view_;
    ControlKind kind_;
    std::unique_ptr<ControlPainter> painter_;
    PalettePainter* palette_ = nullptr;  // painter_, for a palette
    QLineEdit* edit_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    bool hot_ = false;
    bool pressed_ = false;
    bool syncing_ = false;
    bool scrollSyncPending_ = false;
    // The keyboard (or an assistive tool) gave the focus; a click takes the ring away.
    bool keyboardFocus_ = false;
    // The focus left with the window's deactivation or a popup and may come back with them.
    bool focusMayReturn_ = false;
};

}  // namespace ui::qt
