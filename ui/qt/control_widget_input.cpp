// SPDX-License-Identifier: MIT
// What the user does to a control widget, by the pointer or by a key: the clicks, steps and
// choices that become the control's own calls.
#include "ui/qt/control_widget.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <algorithm>

#include "ui/combo_ui.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/control_painter.h"
#include "ui/qt/focus_chain.h"
#include "ui/qt/palette_painter.h"
#include "ui/qt/qt_view.h"
#include "ui/slider_ui.h"

namespace ui::qt {

namespace {

bool Clickable(ControlKind kind) {
    return kind == ControlKind::Button || kind == ControlKind::Option ||
           kind == ControlKind::CheckBox || kind == ControlKind::ListRow ||
           kind == ControlKind::Combo;
}

bool Hovers(ControlKind kind) {
    return kind == ControlKind::Button || kind == ControlKind::Option ||
           kind == ControlKind::CheckBox;
}

}  // namespace

// --- what the user does ---

void ControlWidget::Press() {
    if (!isEnabled()) return;
    if (kind_ == ControlKind::Combo) {
        OpenCombo();
        return;
    }
    // The control may be deleted by what the click starts (a list rebuilt, a window closed).
    view_->Activate(control_);
}

void ControlWidget::SetValue(int value) {
    if (kind_ != ControlKind::Slider || !isEnabled()) return;
    static_cast<ui::CSliderUI*>(control_)->UserSetValue(value);
    view_->AfterInput();
}

void ControlWidget::Step(int steps) {
    if (!isEnabled() || steps == 0) return;
    if (kind_ == ControlKind::Slider) {
        auto* s = static_cast<ui::CSliderUI*>(control_);
        const int v = std::clamp(s->GetValue() + steps * std::max(1, s->GetChangeStep()),
                                 s->GetMinValue(), s->GetMaxValue());
        if (v != s->GetValue()) SetValue(v);
    } else if (palette_ != nullptr) {
        palette_->Step(steps * 5, 0, 0);
        update();
        view_->AfterInput();
    } else if (kind_ == ControlKind::Combo) {
        auto* combo = static_cast<ui::CComboUI*>(control_);
        const int dir = steps > 0 ? 1 : -1;
        int at = combo->GetCurSel();
        for (int left = std::abs(steps), i = at + dir; left > 0 && i >= 0 && i < combo->GetCount();
             i += dir) {
            ui::CControlUI* item = combo->GetItemAt(i);
            if (item->IsVisible() && item->IsEnabled()) {
                at = i;
                --left;
            }
        }
        if (at == combo->GetCurSel() || at < 0) return;
        combo->GetItemAt(at)->Activate();
        view_->AfterInput();
    }
}

void ControlWidget::MoveInGroup(int direction) {
    ui::CControlUI* root =
        control_->GetManager() != nullptr ? control_->GetManager()->GetRoot() : nullptr;
    std::vector<ui::CControlUI*> peers;
    if (kind_ == ControlKind::Option) {
        const std::string group = static_cast<ui::COptionUI*>(control_)->GetGroup();
        for (ui::CControlUI* c : FocusChain::InOrder(root)) {
            if (KindOf(c) == ControlKind::Option &&
                static_cast<ui::COptionUI*>(c)->GetGroup() == group)
                peers.push_back(c);
        }
    } else if (ui::CContainerUI* list = control_->GetParent()) {
        for (int i = 0; i < list->GetCount(); ++i) {
            if (KindOf(list->GetItemAt(i)) == ControlKind::ListRow)
                peers.push_back(list->GetItemAt(i));
        }
    }
    const auto me = std::find(peers.begin(), peers.end(), control_);
    if (me == peers.end()) return;
    const int n = static_cast<int>(peers.size());
    const int from = static_cast<int>(me - peers.begin());
    // A group of options goes round, as radio buttons do; a list stops at its ends.
    const bool wraps = kind_ == ControlKind::Option;
    for (int step = 1; step < n; ++step) {
        int i = from + direction * step;
        if (wraps) {
            i = (i % n + n) % n;
        } else if (i < 0 || i >= n) {
            return;
        }
        ControlWidget* w = view_->FindWidget(peers[static_cast<std::size_t>(i)]);
        if (!FocusChain::TakesFocus(w)) continue;
        w->setFocus(Qt::OtherFocusReason);
        w->keyboardFocus_ = true;
        w->Press();
        return;
    }
}

bool ControlWidget::TakeKey(const QKeyEvent& event) {
    const int key = event.key();
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!Clickable(kind_) || event.isAutoRepeat()) return Clickable(kind_);
        keyboardFocus_ = true;
        Press();
        return true;
    }
    switch (kind_) {
        case ControlKind::Slider: {
            auto* s = static_cast<ui::CSliderUI*>(control_);
            const int page = std::max(
                1, (s->GetMaxValue() - s->GetMinValue()) / std::max(1, s->GetChangeStep()) / 10);
            // Up raises a slider, as it does a volume.
            if (key == Qt::Key_Right || key == Qt::Key_Up) {
                Step(1);
            } else if (key == Qt::Key_Left || key == Qt::Key_Down) {
                Step(-1);
            } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
                Step(key == Qt::Key_PageUp ? page : -page);
            } else if (key == Qt::Key_Home || key == Qt::Key_End) {
                const int v = key == Qt::Key_Home ? s->GetMinValue() : s->GetMaxValue();
                if (v != s->GetValue()) SetValue(v);
            } else {
                return false;
            }
            return true;
        }
        case ControlKind::Palette:
            if (key == Qt::Key_Left || key == Qt::Key_Right) {
                Step(key == Qt::Key_Right ? 1 : -1);
            } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
                palette_->Step(0, key == Qt::Key_Up ? 8 : -8, 0);
            } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
                palette_->Step(0, 0, key == Qt::Key_PageUp ? 16 : -16);
            } else {
                return false;
            }
            update();
            view_->AfterInput();
            return true;
        case ControlKind::Combo:
            if (key == Qt::Key_Down && (event.modifiers() & Qt::AltModifier)) {
                Press();
            } else if (forward || back) {
                Step(forward ? 1 : -1);
            } else {
                return false;
            }
            return true;
        case ControlKind::Option:
            if (static_cast<ui::COptionUI*>(control_)->GetGroup().empty()) return false;
            [[fallthrough]];
        case ControlKind::ListRow:
            if (kind_ == ControlKind::ListRow && key != Qt::Key_Up && key != Qt::Key_Down)
                return false;
            if (!forward && !back) return false;
            MoveInGroup(forward ? 1 : -1);
            return true;
        default:
            return false;
    }
}

void ControlWidget::OpenCombo() {
    auto* combo = static_cast<ui::CComboUI*>(control_);
    QMenu menu(this);
    view_->StyleMenu(&menu, control_);
    menu.setMinimumWidth(width());
    QAction* current = nullptr;
    for (int i = 0; i < combo->GetCount(); ++i) {
        ui::CControlUI* item = combo->GetItemAt(i);
        if (!item->IsVisible()) continue;
        QAction* a = menu.addAction(QString::fromStdString(item->GetText()));
        a->setCheckable(true);
        a->setChecked(i == combo->GetCurSel());
        a->setData(i);
        if (i == combo->GetCurSel()) current = a;
    }
    // From the keyboard the drop-down opens on the current item, so that the arrows go on
    // from it.
    if (current != nullptr && keyboardFocus_) menu.setActiveAction(current);
    QPointer<ControlWidget> self(this);
    QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height() + 2)));
    // The drop-down runs a loop of its own, in which the window may have gone.
    if (self.isNull() || view_->FindWidget(combo) != this) return;
    if (chosen != nullptr) {
        ui::CControlUI* item = combo->GetItemAt(chosen->data().toInt());
        if (item != nullptr) item->Activate();
        view_->AfterInput();
    }
}

// --- input ---

void ControlWidget::mousePressEvent(QMouseEvent* event) {
    if (!IsInteractive(kind_) || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    keyboardFocus_ = false;
    if (painter_->Press(event->position().toPoint(), rect())) {
        view_->AfterInput();
    } else if (kind_ == ControlKind::Edit) {
        QWidget::mousePressEvent(event);
    }
    update();
}

void ControlWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!painter_->Dragging()) {
        event->ignore();
        return;
    }
    painter_->DragTo(event->position().toPoint(), rect());
    if (palette_ != nullptr) view_->AfterInput();
    update();
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!IsInteractive(kind_) || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (painter_->Dragging()) {
        painter_->Release(event->position().toPoint(), rect());
        view_->AfterInput();
    } else if (inside && wasPressed && kind_ != ControlKind::Edit) {
        Press();
        return;
    }
    update();
}

void ControlWidget::wheelEvent(QWheelEvent* event) {
    auto* box = dynamic_cast<ui::CContainerUI*>(control_);
    if (scrollBar_ == nullptr || box == nullptr || box->GetScrollRange() <= 0) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    box->SetScrollPos(box->GetScrollPos() - delta / 120 * 40);
    if (box->GetManager() != nullptr) box->GetManager()->UpdateNow();
    view_->AfterInput();
}

void ControlWidget::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (!IsInteractive(kind_)) return;
    hot_ = true;
    if (Hovers(kind_)) control_->DoMouseEnter();
    update();
}

void ControlWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!IsInteractive(kind_)) return;
    hot_ = false;
    if (Hovers(kind_)) control_->DoMouseLeave();
    update();
}

bool ControlWidget::event(QEvent* event) {
    // Every key is the window's first (a dialog's Escape, a recording, a key field); what it
    // leaves is the control's, and goes no further up: the window has had it already. An edit's
    // keys were offered by its field (eventFilter).
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        kind_ != ControlKind::Edit) {
        auto* k = static_cast<QKeyEvent*>(event);
        ui::CPaintManagerUI* pm = control_->GetManager();
        QPointer<ControlWidget> self(this);
        if (pm != nullptr && view_->OfferKey(pm->GetPaintWindow(), *k)) {
            event->accept();
            return true;
        }
        // The window's reaction may have removed the control.
        if (self.isNull() || view_->FindWidget(control_) != this) return true;
    }
    return QWidget::event(event);
}

void ControlWidget::keyPressEvent(QKeyEvent* event) {
    if (kind_ != ControlKind::Edit) TakeKey(*event);
    event->accept();
}

void ControlWidget::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
}

}  // namespace ui::qt
