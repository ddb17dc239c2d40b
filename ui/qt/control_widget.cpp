// SPDX-License-Identifier: MIT
#include "ui/qt/control_widget.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "ui/combo_ui.h"
#include "ui/edit_ui.h"
#include "ui/list_owner_ui.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/control_painter.h"
#include "ui/qt/focus_chain.h"
#include "ui/qt/palette_painter.h"
#include "ui/qt/qt_view.h"
#include "ui/qt/skin_look.h"
#include "ui/slider_ui.h"
#include "ui/tab_layout_ui.h"

namespace ui::qt {

namespace {

QString EditStyle(const QColor& text) {
    return QStringLiteral(
               "QLineEdit { background: transparent; border: none; color: %1; "
               "selection-background-color: #2B4F4B; selection-color: #FFFFFF; padding: 0; }")
        .arg(text.name());
}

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

ControlWidget::ControlWidget(ui::CControlUI* control, CQtView* view, QWidget* parent)
    : QWidget(parent),
      control_(control),
      view_(view),
      kind_(KindOf(control)),
      painter_(MakePainter(kind_, control)) {
    if (kind_ == ControlKind::Palette) palette_ = static_cast<PalettePainter*>(painter_.get());
    setObjectName(QString::fromStdString(control->GetName()));
    const bool interactive = IsInteractive(kind_);
    setFocusPolicy(interactive ? Qt::StrongFocus : Qt::NoFocus);
    if (interactive)
        setCursor(control->GetAttribute("cursor") == "arrow" ? Qt::ArrowCursor
                                                             : Qt::PointingHandCursor);
    if (kind_ == ControlKind::Edit) {
        edit_ = new QLineEdit(this);
        edit_->setFrame(false);
        edit_->setFocusPolicy(Qt::StrongFocus);
        setFocusProxy(edit_);
        edit_->installEventFilter(this);
        setCursor(Qt::IBeamCursor);
        QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& text) {
            if (syncing_) return;
            auto* e = static_cast<ui::CEditUI*>(control_);
            // The model counts the caret in characters, Qt in UTF-16 units.
            const long caret =
                static_cast<long>(text.left(edit_->cursorPosition()).toUcs4().size());
            e->UserSetText(text.toStdString(), caret);
            view_->AfterInput();
        });
        QObject::connect(edit_, &QLineEdit::returnPressed, edit_, [this] {
            static_cast<ui::CEditUI*>(control_)->UserReturn();
            view_->AfterInput();
        });
    }
    auto* box = dynamic_cast<ui::CContainerUI*>(control);
    if (box != nullptr &&
        (SkinLook::AttrBool(control, "vscrollbar") || kind_ == ControlKind::List)) {
        scrollBar_ = new QScrollBar(Qt::Vertical, this);
        scrollBar_->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px 2px 2px; }"
            "QScrollBar::handle:vertical { background: #3E444E; border-radius: 3px; min-height: "
            "24px; }"
            "QScrollBar::handle:vertical:hover { background: #4E5560; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: "
            "transparent; }"));
        // The wheel and the keyboard scroll; the bar is for the pointer.
        scrollBar_->setFocusPolicy(Qt::NoFocus);
        scrollBar_->hide();
        QObject::connect(scrollBar_, &QScrollBar::valueChanged, scrollBar_, [this, box](int v) {
            if (syncing_) return;
            box->SetScrollPos(v);
            if (box->GetManager() != nullptr) box->GetManager()->UpdateNow();
            view_->AfterInput();
        });
    }
    Sync(ui::Property::ToolTip);
    Sync(ui::Property::Enabled);
    SyncEdit();
}

ControlWidget::~ControlWidget() = default;

bool ControlWidget::Selected() const {
    return painter_->Selected();
}

bool ControlWidget::ShowsFocus() const {
    return keyboardFocus_ && hasFocus();
}

void ControlWidget::SyncGeometry() {
    const ui::Rect rc = control_->GetPos();
    ui::Rect base;
    if (control_->GetParent() != nullptr) base = control_->GetParent()->GetPos();
    setGeometry(rc.left - base.left, rc.top - base.top, std::max(0, rc.Width()),
                std::max(0, rc.Height()));
    // A child that moved or a container that was resized may change the container's range.
    if (auto* holder = dynamic_cast<ControlWidget*>(parentWidget()))
        holder->ScheduleScrollBarSync();
    ScheduleScrollBarSync();
}

bool ControlWidget::ShownInParent(const ui::CControlUI* control) {
    if (!control->IsVisible()) return false;
    const ui::CContainerUI* parent = control->GetParent();
    if (parent == nullptr) return true;
    if (KindOf(parent) == ControlKind::Combo) return false;
    if (auto* tab = dynamic_cast<const ui::CTabLayoutUI*>(parent))
        return tab->IsPageShown(tab->GetItemIndex(control));
    return true;
}

void ControlWidget::SyncVisibility() {
    const bool shown = ShownInParent(control_);
    if (shown != isVisibleTo(parentWidget()) && QAccessible::isActive()) {
        // Qt says so only for windows; a screen reader's tree needs it for every part.
        setVisible(shown);
        QAccessibleEvent ev(this, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&ev);
    } else {
        setVisible(shown);
    }
    // A section shown or hidden at the end of a column moves no other child, yet changes the
    // column's range.
    if (auto* holder = dynamic_cast<ControlWidget*>(parentWidget()))
        holder->ScheduleScrollBarSync();
}

void ControlWidget::SyncScrollBar() {
    if (scrollBar_ == nullptr) return;
    auto* box = static_cast<ui::CContainerUI*>(control_);
    syncing_ = true;
    const int range = box->GetScrollRange();
    scrollBar_->setRange(0, range);
    scrollBar_->setPageStep(std::max(1, height()));
    scrollBar_->setSingleStep(24);
    scrollBar_->setValue(box->GetScrollPos());
    scrollBar_->setVisible(range > 0);
    scrollBar_->setGeometry(width() - 8, 0, 8, height());
    scrollBar_->raise();
    syncing_ = false;
}

void ControlWidget::ScheduleScrollBarSync() {
    if (scrollBar_ == nullptr || scrollSyncPending_) return;
    scrollSyncPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scrollSyncPending_ = false;
            // The control may have left the tree meanwhile; its widget then waits for its
            // deferred deletion and must not touch it.
            if (view_->FindWidget(control_) == this) SyncScrollBar();
        },
        Qt::QueuedConnection);
}

void ControlWidget::SyncEdit() {
    if (edit_ == nullptr) return;
    auto* e = static_cast<ui::CEditUI*>(control_);
    syncing_ = true;
    const QString text = QString::fromStdString(e->GetText());
    if (edit_->text() != text) edit_->setText(text);
    if (e->GetMaxChar() > 0) edit_->setMaxLength(e->GetMaxChar());
    // "numberonly" takes digits only from the keyboard, as the library's typing does.
    if (e->IsNumberOnly() != (edit_->validator() != nullptr)) {
        edit_->setValidator(e->IsNumberOnly()
                                ? new QRegularExpressionValidator(
                                      QRegularExpression(QStringLiteral("[0-9]*")), edit_)
                                : nullptr);
    }
    edit_->setReadOnly(e->IsReadOnly());
    edit_->setEchoMode(e->IsPasswordMode() ? QLineEdit::Password : QLineEdit::Normal);
    edit_->setFont(SkinLook::Font(control_));
    const QColor text_color =
        SkinLook::FromArgb(e->GetTextColor() != 0 ? e->GetTextColor() : 0xFFE6E8EB);
    edit_->setStyleSheet(EditStyle(text_color));
    edit_->setAlignment(static_cast<Qt::Alignment>(SkinLook::Alignment(control_, Qt::AlignLeft)));
    const long end = e->GetSelEnd() < 0 ? e->GetTextLength() : e->GetSelEnd();
    edit_->setCursorPosition(static_cast<int>(end));
    const QMargins pad = SkinLook::AttrMargins(control_, "textpadding");
    edit_->setGeometry(rect().marginsRemoved(pad + QMargins(1, 1, 1, 1)));
    // The field's text is its content: its name is the control's tooltip.
    edit_->setAccessibleName(QString::fromStdString(control_->GetToolTip()));
    syncing_ = false;
}

void ControlWidget::Sync(ui::Property what) {
    switch (what) {
        case ui::Property::Position:
            SyncGeometry();
            break;
        case ui::Property::Visible:
            SyncVisibility();
            break;
        case ui::Property::Enabled:
            setEnabled(control_->IsEnabled());
            break;
        case ui::Property::ToolTip:
            setToolTip(QString::fromStdString(control_->GetToolTip()));
            SyncEllipsisTip();
            break;
        case ui::Property::Scroll:
            SyncScrollBar();
            break;
        case ui::Property::Selected:
            // A tab layout shows another page.
            if (dynamic_cast<ui::CTabLayoutUI*>(control_) != nullptr) {
                for (QObject* child : children()) {
                    if (auto* w = dynamic_cast<ControlWidget*>(child)) w->SyncVisibility();
                }
            }
            break;
        case ui::Property::Value:
            if (palette_ != nullptr) palette_->SyncFromControl();
            break;
        case ui::Property::Focus:
            if (edit_ != nullptr && control_->IsFocused() && !edit_->hasFocus()) edit_->setFocus();
            break;
        default:
            break;
    }
    if (what == ui::Property::Text || what == ui::Property::Caret ||
        what == ui::Property::Attribute) {
        SyncEdit();
        SyncEllipsisTip();
    }
    if (QAccessible::isActive()) TellAssistiveTools(what);
    update();
}

void ControlWidget::TellAssistiveTools(ui::Property what) {
    const bool valued = kind_ == ControlKind::Slider || kind_ == ControlKind::Progress ||
                        kind_ == ControlKind::Palette || kind_ == ControlKind::Combo;
    switch (what) {
        case ui::Property::Text:
        case ui::Property::ToolTip: {
            if (kind_ == ControlKind::Combo) {
                QAccessibleValueChangeEvent ev(this, QString::fromStdString(control_->GetText()));
                QAccessible::updateAccessibility(&ev);
            }
            QAccessibleEvent ev(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&ev);
            break;
        }
        case ui::Property::Selected: {
            if (kind_ == ControlKind::Combo) {
                QAccessibleValueChangeEvent ev(this, QString::fromStdString(control_->GetText()));
                QAccessible::updateAccessibility(&ev);
                break;
            }
            QAccessible::State changed;
            changed.checked = true;
            changed.selected = true;
            QAccessibleStateChangeEvent ev(this, changed);
            QAccessible::updateAccessibility(&ev);
            break;
        }
        case ui::Property::Value:
        case ui::Property::Range:
            if (valued) {
                QAccessibleValueChangeEvent ev(
                    this, kind_ == ControlKind::Slider || kind_ == ControlKind::Progress
                              ? QVariant(static_cast<ui::CProgressUI*>(control_)->GetValue())
                              : QVariant());
                QAccessible::updateAccessibility(&ev);
            }
            break;
        case ui::Property::Enabled: {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent ev(this, changed);
            QAccessible::updateAccessibility(&ev);
            break;
        }
        default:
            break;
    }
}

void ControlWidget::SyncEllipsisTip() {
    if (!painter_->ShowsText() || !painter_->EndEllipsis()) return;
    const QFontMetrics fm(SkinLook::Font(control_));
    const QString t = QString::fromStdString(control_->GetText());
    const QMargins pad = painter_->TextPadding();
    const bool fits = fm.horizontalAdvance(t) <= width() - pad.left() - pad.right();
    const QString own = QString::fromStdString(control_->GetToolTip());
    setToolTip(!own.isEmpty() ? own : (fits ? QString() : t));
}

void ControlWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SyncScrollBar();
    SyncEdit();
    // The width decides whether the text fits.
    SyncEllipsisTip();
}

void ControlWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PaintState s;
    // A window that a modal dialog blocks takes no input, but its controls look as they did:
    // painted disabled, dark text on the accent colour would vanish in the disabled grey.
    s.enabled = isEnabledTo(window());
    s.hot = hot_;
    s.pressed = pressed_;
    painter_->Paint(p, rect(), s);
    // A field shows its focus by its border already. The ring is light, as the accent colour
    // would vanish on the accent-coloured buttons.
    if (ShowsFocus() && kind_ != ControlKind::Edit) {
        p.setPen(QPen(kDefaultText, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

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
    if (why == Qt::ActiveWindowFocusReason && !focusMayReturn_) {
        // Qt hands a window that becomes active to its first control; the user gave it to
        // none. Keys then go to the window, as they did before it was focused.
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
    focusMayReturn_ =
        event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason;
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
    if (view_->FindWidget(control_) == this && control_->IsFocused() &&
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
            if (control_->IsFocused() && control_->GetManager() != nullptr)
                control_->GetManager()->SetFocus(nullptr);
            update();
            view_->AfterInput();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui::qt
