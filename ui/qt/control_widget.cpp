// SPDX-License-Identifier: MIT
#include "ui/qt/control_widget.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <algorithm>

#include "ui/edit_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/control_accessible.h"
#include "ui/qt/control_painter.h"
#include "ui/qt/palette_painter.h"
#include "ui/qt/qt_view.h"
#include "ui/qt/skin_look.h"
#include "ui/tab_layout_ui.h"

namespace ui::qt {

namespace {

QString EditStyle(const QColor& text) {
    return QStringLiteral(
               "QLineEdit { background: transparent; border: none; color: %1; "
               "selection-background-color: #2B4F4B; selection-color: #FFFFFF; padding: 0; }")
        .arg(text.name());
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
    // The field's text is its content: its name is the one the skin declares, else the
    // control's tooltip.
    const std::string declared = control_->GetAccessibleName();
    edit_->setAccessibleName(
        QString::fromStdString(declared.empty() ? control_->GetToolTip() : declared));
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
    if (QAccessible::isActive()) ControlAccessible::Announce(*this, what);
    update();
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

}  // namespace ui::qt
