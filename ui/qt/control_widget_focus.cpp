// SPDX-License-Identifier: MIT
// The focus of a control widget: the focus it accepts and whether the keyboard gave it, Tab
// through the window's chain, the keys and focus of a field, and the scrolling that brings a
// focused control into view.
#include "ui/qt/control_widget.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>

#include "ui/button_ui.h"
#include "ui/container_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/focus_chain.h"
#include "ui/qt/qt_view.h"

namespace ui::qt {

bool ControlWidget::focusNextPrevChild(bool next) {
    ui::CPaintManagerUI* pm = control_->GetManager();
    if (pm == nullptr || pm->GetRoot() == nullptr) return false;
    // Qt moves the focus on from a control that goes out of sight. Unless the keyboard had
    // put it there, no control was chosen: the window keeps it.
    if (!isVisible() && !keyboardFocus_) {
        window()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return FocusChain::Move(*view_, pm->GetRoot(), control_, next);
}

bool ControlWidget::AcceptFocus(const QFocusEvent& event) {
    const Qt::FocusReason why = event.reason();
    // A widget whose window is being destroyed waits for its deletion without its control.
    if (view_->FindWidget(control_) != this) return false;
    if (why == Qt::ActiveWindowFocusReason && !focusMayReturn_ && !control_->IsFocused()) {
        // Qt hands a window that becomes active to its first control; the user gave it to
        // none. Keys then go to the window, as they did before it was focused. A control the
        // window itself focused (a dialog's field, ready for typing) keeps it.
        window()->setFocus(Qt::OtherFocusReason);
        return false;
    }
    focusMayReturn_ = false;
    if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason ||
        why == Qt::ShortcutFocusReason || why == Qt::OtherFocusReason) {
        keyboardFocus_ = true;
    } else if (why == Qt::MouseFocusReason) {
        keyboardFocus_ = false;
    }
    if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason) ScrollIntoView();
    // The window learns which button the keyboard is on, so that its Enter goes to that button.
    if (keyboardFocus_ && dynamic_cast<ui::CButtonUI*>(control_) != nullptr &&
        !control_->IsFocused())
        control_->SetFocus();
    return true;
}

void ControlWidget::NoteFocusOut(const QFocusEvent& event) {
    focusMayReturn_ = event.reason() == Qt::ActiveWindowFocusReason ||
                      event.reason() == Qt::PopupFocusReason || WindowDisabled();
}

bool ControlWidget::WindowDisabled() const {
    const QWidget* top = window();
    return top != nullptr && !top->isEnabled();
}

void ControlWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    AcceptFocus(*event);
    update();
}

void ControlWidget::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    NoteFocusOut(*event);
    // A window being destroyed hides its widgets after its controls are gone: only a control
    // the view still knows is asked.
    if (view_->FindWidget(control_) == this && control_->IsFocused() && !WindowDisabled() &&
        control_->GetManager() != nullptr)
        control_->GetManager()->SetFocus(nullptr);
    update();
}

void ControlWidget::ScrollIntoView() {
    bool moved = false;
    for (ui::CContainerUI* box = control_->GetParent(); box != nullptr; box = box->GetParent()) {
        if (box->GetScrollRange() <= 0) continue;
        const ui::Rect me = control_->GetPos();
        const ui::Rect view = box->GetPos();
        int pos = box->GetScrollPos();
        if (me.top < view.top) {
            pos -= view.top - me.top;
        } else if (me.bottom > view.bottom) {
            pos += std::min(me.bottom - view.bottom, me.top - view.top);
        }
        if (pos != box->GetScrollPos()) {
            box->SetScrollPos(pos);
            if (box->GetManager() != nullptr) box->GetManager()->UpdateNow();
            moved = true;
        }
    }
    if (moved) view_->AfterInput();
}

bool ControlWidget::eventFilter(QObject* watched, QEvent* event) {
    // The window is offered each key of its focused field first, so that it can take keys the
    // field would otherwise type or ignore (a key field, Escape).
    if (watched == edit_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        ui::CPaintManagerUI* pm = control_->GetManager();
        if (pm != nullptr && view_->OfferKey(pm->GetPaintWindow(), *static_cast<QKeyEvent*>(event)))
            return true;
    }
    // A click in the field: its window may act on it (the key field starts listening). The
    // focus the press gave came first.
    if (watched == edit_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        edit_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        QPointer<ControlWidget> self(this);
        view_->Activate(control_);
        if (self.isNull()) return true;
    }
    // A popup over the field (its own context menu) only lends the focus for a while; the field
    // keeps being edited.
    const bool popup = (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) &&
                       static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason;
    if (watched == edit_ && !popup) {
        if (event->type() == QEvent::FocusIn) {
            // Only the user focuses a field, by a click or the keyboard: a window that becomes
            // active would otherwise hand the focus to its first field, raising "setfocus"
            // nobody asked for (the shortcut editor installs its keyboard hook on it).
            if (!AcceptFocus(*static_cast<QFocusEvent*>(event))) return true;
            if (keyboardFocus_) ScrollIntoView();
            if (!control_->IsFocused()) control_->SetFocus();
            update();
            view_->AfterInput();
        } else if (event->type() == QEvent::FocusOut) {
            NoteFocusOut(*static_cast<QFocusEvent*>(event));
            if (control_->IsFocused() && !WindowDisabled() && control_->GetManager() != nullptr)
                control_->GetManager()->SetFocus(nullptr);
            update();
            view_->AfterInput();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui::qt
