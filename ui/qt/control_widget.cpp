#include "ui/qt/control_widget.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "ui/check_box_ui.h"
#include "ui/color_palette_ui.h"
#include "ui/combo_ui.h"
#include "ui/edit_ui.h"
#include "ui/list_container_element_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/list_ui.h"
#include "ui/option_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/qt_view.h"
#include "ui/qt/skin_look.h"
#include "ui/slider_ui.h"
#include "ui/tab_layout_ui.h"

namespace ui::qt {

namespace {

const QColor kDefaultText(0xE6, 0xE8, 0xEB);
const QColor kDefaultAccent(0x2B, 0xB5, 0xA3);

QPainterPath Rounded(const QRectF& r, const QRect& round) {
    // "borderround" gives the corner ellipse's width and height, as the skins write them.
    QPainterPath path;
    const double rx = round.left() / 2.0, ry = round.top() / 2.0;
    if (rx > 0 || ry > 0) {
        path.addRoundedRect(r, rx, ry > 0 ? ry : rx);
    } else {
        path.addRect(r);
    }
    return path;
}

// "borderround" is "cx,cy" (two numbers) in the skins.
QRect RoundOf(const ui::CControlUI* c) {
    const QStringList parts = QString::fromStdString(c->GetAttribute("borderround")).split(',');
    if (parts.size() < 2) return QRect(0, 0, 0, 0);
    return QRect(parts[0].toInt(), parts[1].toInt(), 0, 0);
}

QString EditStyle(const QColor& text) {
    return QStringLiteral(
               "QLineEdit { background: transparent; border: none; color: %1; "
               "selection-background-color: #2B4F4B; selection-color: #FFFFFF; padding: 0; }")
        .arg(text.name());
}

}  // namespace

ControlWidget::ControlWidget(ui::CControlUI* control, CQtView* view, QWidget* parent)
    : QWidget(parent), control_(control), view_(view) {
    if (dynamic_cast<ui::CEditUI*>(control)) {
        kind_ = Kind::Edit;
    } else if (dynamic_cast<ui::CSliderUI*>(control)) {
        kind_ = Kind::Slider;
    } else if (dynamic_cast<ui::CProgressUI*>(control)) {
        kind_ = Kind::Progress;
    } else if (dynamic_cast<ui::COptionUI*>(control)) {
        kind_ = Kind::Option;
    } else if (dynamic_cast<ui::CButtonUI*>(control)) {
        kind_ = Kind::Button;
    } else if (dynamic_cast<ui::CListLabelElementUI*>(control) ||
               dynamic_cast<ui::CListContainerElementUI*>(control)) {
        kind_ = Kind::ListRow;
    } else if (dynamic_cast<ui::CComboUI*>(control)) {
        kind_ = Kind::Combo;
    } else if (dynamic_cast<ui::CColorPaletteUI*>(control)) {
        kind_ = Kind::Palette;
    } else if (dynamic_cast<ui::CLabelUI*>(control)) {
        kind_ = Kind::Label;
    } else if (dynamic_cast<ui::CContainerUI*>(control)) {
        kind_ = Kind::Container;
    }
    setObjectName(QString::fromStdString(control->GetName()));
    setFocusPolicy(Interactive() ? Qt::ClickFocus : Qt::NoFocus);
    if (Interactive())
        setCursor(control->GetAttribute("cursor") == "arrow" ? Qt::ArrowCursor
                                                             : Qt::PointingHandCursor);
    if (kind_ == Kind::Edit) {
        edit_ = new QLineEdit(this);
        edit_->setFrame(false);
        // Only the user's click focuses an edit: a window that becomes active would otherwise
        // hand the focus to its first edit, raising "setfocus" nobody asked for.
        edit_->setFocusPolicy(Qt::ClickFocus);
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
        (SkinLook::AttrBool(control, "vscrollbar") || dynamic_cast<ui::CListUI*>(control))) {
        scrollBar_ = new QScrollBar(Qt::Vertical, this);
        scrollBar_->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px 1px 2px 2px; }"
            "QScrollBar::handle:vertical { background: #3E444E; border-radius: 3px; min-height: "
            "24px; }"
            "QScrollBar::handle:vertical:hover { background: #4E5560; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: "
            "transparent; }"));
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
    if (kind_ == Kind::Palette) Sync(ui::Property::Value);
    SyncEdit();
}

ControlWidget::~ControlWidget() = default;

bool ControlWidget::Interactive() const {
    return kind_ == Kind::Button || kind_ == Kind::Option || kind_ == Kind::Edit ||
           kind_ == Kind::Slider || kind_ == Kind::Combo || kind_ == Kind::ListRow ||
           kind_ == Kind::Palette;
}

bool ControlWidget::Selected() const {
    if (auto* o = dynamic_cast<ui::COptionUI*>(control_)) return o->IsSelected();
    if (auto* r = dynamic_cast<ui::IListItemUI*>(control_)) return r->IsSelected();
    return false;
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

void ControlWidget::SyncVisibility() {
    bool shown = control_->IsVisible();
    ui::CContainerUI* parent = control_->GetParent();
    if (auto* tab = dynamic_cast<ui::CTabLayoutUI*>(parent)) {
        shown = shown && tab->IsPageShown(tab->GetItemIndex(control_));
    }
    if (dynamic_cast<ui::CComboUI*>(parent) != nullptr) shown = false;
    setVisible(shown);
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
            if (view_->WidgetOf(control_) == this) SyncScrollBar();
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
        case ui::Property::ToolTip: {
            QString tip = QString::fromStdString(control_->GetToolTip());
            setToolTip(tip);
            SyncEllipsisTip();
            break;
        }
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
            if (kind_ == Kind::Palette && !dragging_) {
                const QColor c = SkinLook::FromArgb(
                    static_cast<ui::CColorPaletteUI*>(control_)->GetSelectColor());
                int h = 0, s = 0, v = 0;
                c.getHsv(&h, &s, &v);
                if (h >= 0) hue_ = h;
                sat_ = s;
                val_ = v;
            }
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
    update();
}

bool ControlWidget::EndEllipsis() const {
    if (SkinLook::AttrBool(control_, "endellipsis")) return true;
    if (kind_ != Kind::ListRow) return false;
    const auto* item = dynamic_cast<const ui::IListItemUI*>(control_);
    const auto* owner =
        item != nullptr ? dynamic_cast<const ui::CControlUI*>(item->GetOwner()) : nullptr;
    return owner != nullptr && SkinLook::AttrBool(owner, "itemendellipsis");
}

QMargins ControlWidget::TextPadding() const {
    QMargins pad = SkinLook::AttrMargins(control_, "textpadding");
    if (kind_ == Kind::ListRow && pad.isNull()) pad = QMargins(8, 0, 8, 0);
    return pad;
}

void ControlWidget::SyncEllipsisTip() {
    if (kind_ != Kind::Label && kind_ != Kind::Button && kind_ != Kind::Option &&
        kind_ != Kind::ListRow)
        return;
    if (!EndEllipsis()) return;
    const QFontMetrics fm(SkinLook::Font(control_));
    const QString t = QString::fromStdString(control_->GetText());
    const QMargins pad = TextPadding();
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

// --- painting ---

void ControlWidget::PaintBackground(QPainter& p, const QRect& r) {
    const ui::CControlUI* c = control_;
    QColor bk = SkinLook::FromArgb(c->GetBkColor());
    const bool sel = Selected();
    if (kind_ == Kind::Button || kind_ == Kind::Option) {
        if (sel) bk = SkinLook::AttrColor(c, "selectedbkcolor", bk);
        if (pressed_ && hot_) {
            bk = SkinLook::AttrColor(c, "pushedbkcolor",
                                     bk.isValid() && bk.alpha() > 0 ? bk.lighter(125) : bk);
        } else if (hot_ && isEnabled() &&
                   !(sel && kind_ == Kind::Option && !c->GetAttribute("selectedbkcolor").empty())) {
            const QColor derived = bk.alpha() > 0 ? bk.lighter(118) : QColor(255, 255, 255, 18);
            bk = SkinLook::AttrColor(c, "hotbkcolor", derived);
        }
    }
    if (kind_ == Kind::ListRow) {
        const ui::CControlUI* owner = nullptr;
        if (auto* item = dynamic_cast<const ui::IListItemUI*>(c))
            owner = dynamic_cast<const ui::CControlUI*>(item->GetOwner());
        if (owner != nullptr) {
            if (sel) {
                bk = SkinLook::AttrColor(owner, "itemselectedbkcolor", QColor(0x2B, 0x4F, 0x4B));
            } else if (hot_) {
                bk = SkinLook::AttrColor(owner, "itemhotbkcolor", QColor(255, 255, 255, 16));
            }
        }
    }
    const int border =
        SkinLook::AttrInt(c, "bordersize", c->GetAttribute("bordercolor").empty() ? 0 : 1);
    QColor borderColor = SkinLook::AttrColor(c, "bordercolor");
    if (kind_ == Kind::Edit && c->IsFocused()) borderColor = kDefaultAccent;
    if (kind_ == Kind::Option && sel && !c->GetAttribute("selectedbkcolor").empty())
        borderColor = QColor();
    const QRect round = RoundOf(c);
    const QRectF rf = QRectF(r).adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0);
    QPainterPath path = Rounded(rf, round);
    if (bk.isValid() && bk.alpha() > 0) p.fillPath(path, bk);
    SkinLook::DrawImage(p, SkinLook::Image(c->GetBkImage()), r);
    if (border > 0 && borderColor.isValid() && borderColor.alpha() > 0) {
        p.setPen(QPen(borderColor, border));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    // State images of buttons, options and check boxes.
    if (kind_ == Kind::Button || kind_ == Kind::Option) {
        std::string image = c->GetAttribute("normalimage");
        if (sel && !c->GetAttribute("selectedimage").empty())
            image = c->GetAttribute("selectedimage");
        if (!isEnabled() && !c->GetAttribute("disabledimage").empty())
            image = c->GetAttribute("disabledimage");
        if (hot_ && !c->GetAttribute("hotimage").empty() && !sel)
            image = c->GetAttribute("hotimage");
        if (pressed_ && !c->GetAttribute("pushedimage").empty())
            image = c->GetAttribute("pushedimage");
        SkinLook::DrawImage(p, SkinLook::Image(image), r);
        SkinLook::DrawImage(p, SkinLook::Image(c->GetAttribute("foreimage")), r);
    }
}

void ControlWidget::PaintText(QPainter& p, const QRect& r) {
    const QString text = QString::fromStdString(control_->GetText());
    if (text.isEmpty()) return;
    QColor color = kDefaultText;
    if (auto* label = dynamic_cast<const ui::CLabelUI*>(control_)) {
        if (label->GetTextColor() != 0) color = SkinLook::FromArgb(label->GetTextColor());
    }
    if (kind_ == Kind::ListRow) {
        const ui::CControlUI* owner = nullptr;
        if (auto* item = dynamic_cast<const ui::IListItemUI*>(control_))
            owner = dynamic_cast<const ui::CControlUI*>(item->GetOwner());
        if (owner != nullptr) {
            color = SkinLook::AttrColor(owner, "itemtextcolor", color);
            if (Selected()) color = SkinLook::AttrColor(owner, "itemselectedtextcolor", color);
        }
    }
    if (Selected()) color = SkinLook::AttrColor(control_, "selectedtextcolor", color);
    if (!isEnabled())
        color = SkinLook::AttrColor(control_, "disabledtextcolor", QColor(0x8D, 0x95, 0xA1));
    const QRect area = r.marginsRemoved(TextPadding());
    const bool wrap = SkinLook::AttrBool(control_, "wordwrap");
    const int defaultAlign =
        (kind_ == Kind::Button || kind_ == Kind::Option) ? Qt::AlignHCenter : Qt::AlignLeft;
    int flags = SkinLook::Alignment(control_, defaultAlign);
    if (wrap)
        flags = (flags & ~Qt::AlignVCenter) | Qt::TextWordWrap |
                (control_->GetAttribute("valign").empty() ? Qt::AlignTop : 0);
    p.setFont(SkinLook::Font(control_));
    p.setPen(color);
    QString shown = text;
    if (!wrap && EndEllipsis()) {
        shown = QFontMetrics(p.font()).elidedText(text, Qt::ElideRight, area.width());
    }
    p.drawText(area, flags, shown);
}

void ControlWidget::PaintSlider(QPainter& p, const QRect& r) {
    auto* s = static_cast<ui::CSliderUI*>(control_);
    const int lo = s->GetMinValue(), hi = s->GetMaxValue();
    const int value = dragging_ ? dragValue_ : s->GetValue();
    const double frac = hi > lo ? double(value - lo) / double(hi - lo) : 0.0;
    const int thumb = 14;
    const QRectF groove(r.left() + thumb / 2.0, r.center().y() - 2, r.width() - thumb, 4);
    QColor bk = SkinLook::FromArgb(control_->GetBkColor());
    if (!bk.isValid() || bk.alpha() == 0) bk = QColor(0x30, 0x35, 0x3E);
    QColor fore = SkinLook::Color(control_->GetAttribute("foreimage"));
    if (!fore.isValid()) fore = kDefaultAccent;
    if (!isEnabled()) fore = QColor(0x5A, 0x60, 0x6A);
    p.setPen(Qt::NoPen);
    p.setBrush(bk);
    p.drawRoundedRect(groove, 2, 2);
    QRectF filled = groove;
    filled.setWidth(groove.width() * frac);
    p.setBrush(fore);
    p.drawRoundedRect(filled, 2, 2);
    const QPointF centre(groove.left() + groove.width() * frac, groove.center().y());
    p.setBrush(hot_ || dragging_ ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xE6, 0xE8, 0xEB));
    p.setPen(QPen(fore, 2));
    p.drawEllipse(centre, thumb / 2.0 - 1, thumb / 2.0 - 1);
}

void ControlWidget::PaintProgress(QPainter& p, const QRect& r) {
    auto* s = static_cast<ui::CProgressUI*>(control_);
    const int lo = s->GetMinValue(), hi = s->GetMaxValue();
    const double frac =
        hi > lo ? std::clamp(double(s->GetValue() - lo) / double(hi - lo), 0.0, 1.0) : 0.0;
    QColor bk = SkinLook::FromArgb(control_->GetBkColor());
    if (!bk.isValid() || bk.alpha() == 0) bk = QColor(0x30, 0x35, 0x3E);
    const QColor fore = SkinLook::AttrColor(control_, "forecolor", kDefaultAccent);
    const double radius = std::min(r.height() / 2.0, 4.0);
    p.setPen(Qt::NoPen);
    p.setBrush(bk);
    p.drawRoundedRect(QRectF(r), radius, radius);
    if (frac > 0) {
        p.setBrush(fore);
        p.drawRoundedRect(
            QRectF(r.left(), r.top(), std::max(r.height() * 1.0, r.width() * frac), r.height()),
            radius, radius);
    }
    SkinLook::DrawImage(p, SkinLook::Image(control_->GetAttribute("foreimage")), r);
}

void ControlWidget::PaintCombo(QPainter& p, const QRect& r) {
    PaintBackground(p, r);
    auto* combo = static_cast<ui::CComboUI*>(control_);
    const QMargins pad = SkinLook::AttrMargins(control_, "textpadding");
    const QRect area = r.adjusted(pad.left(), 0, -pad.right(), 0);
    p.setFont(SkinLook::Font(control_));
    QColor color = kDefaultText;
    const QColor attr = SkinLook::AttrColor(control_, "textcolor");
    if (attr.isValid()) color = attr;
    p.setPen(isEnabled() ? color : QColor(0x8D, 0x95, 0xA1));
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(p.font()).elidedText(QString::fromStdString(combo->GetText()),
                                                 Qt::ElideRight, area.width()));
    // the drop-down arrow
    const QPointF c(r.right() - 13, r.center().y() + 0.5);
    QPainterPath arrow;
    arrow.moveTo(c.x() - 4, c.y() - 2);
    arrow.lineTo(c.x(), c.y() + 2);
    arrow.lineTo(c.x() + 4, c.y() - 2);
    p.setPen(QPen(QColor(0x8D, 0x95, 0xA1), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrow);
}

void ControlWidget::PaintPalette(QPainter& p, const QRect& r) {
    const int barH = SkinLook::AttrInt(control_, "barheight", 10);
    const int fieldH =
        std::max(10, SkinLook::AttrInt(control_, "palletheight", r.height() - barH - 6));
    const QRect field(r.left(), r.top(), r.width(), std::min(fieldH, r.height() - barH - 4));
    const QRect bar(r.left(), field.bottom() + 5, r.width(), barH);
    QImage img(field.size(), QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        const int s = 255 - y * 255 / std::max(1, img.height() - 1);
        for (int x = 0; x < img.width(); ++x) {
            img.setPixelColor(x, y,
                              QColor::fromHsv(x * 359 / std::max(1, img.width() - 1), s, val_));
        }
    }
    QPainterPath clip;
    clip.addRoundedRect(QRectF(field), 4, 4);
    p.save();
    p.setClipPath(clip);
    p.drawImage(field.topLeft(), img);
    p.restore();
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, QColor::fromHsv(hue_, sat_, 255));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(bar), 3, 3);
    // markers
    const QPointF at(field.left() + hue_ * (field.width() - 1) / 359.0,
                     field.top() + (255 - sat_) * (field.height() - 1) / 255.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(at, 4, 4);
    p.setPen(QPen(Qt::black, 0.8));
    p.drawEllipse(at, 5.2, 5.2);
    const double bx = bar.left() + val_ * (bar.width() - 1) / 255.0;
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(bx, bar.top() - 1), QPointF(bx, bar.bottom() + 1));
}

void ControlWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRect r = rect();
    switch (kind_) {
        case Kind::Slider:
            PaintSlider(p, r);
            return;
        case Kind::Progress:
            PaintProgress(p, r);
            return;
        case Kind::Combo:
            PaintCombo(p, r);
            return;
        case Kind::Palette:
            PaintPalette(p, r);
            return;
        case Kind::Edit:
            PaintBackground(p, r);
            return;
        default:
            break;
    }
    PaintBackground(p, r);
    if (kind_ != Kind::Container && kind_ != Kind::Plain) PaintText(p, r);
}

// --- input ---

int ControlWidget::SliderValueAt(int x) const {
    auto* s = static_cast<ui::CSliderUI*>(control_);
    const int thumb = 14;
    const double frac = std::clamp(double(x - thumb / 2) / std::max(1, width() - thumb), 0.0, 1.0);
    const int step = std::max(1, s->GetChangeStep());
    int v = s->GetMinValue() + static_cast<int>(frac * (s->GetMaxValue() - s->GetMinValue()) + 0.5);
    v = s->GetMinValue() + (v - s->GetMinValue()) / step * step;
    return v;
}

void ControlWidget::PickColorAt(QPoint pt, bool buttonUp) {
    const QRect r = rect();
    const int barH = SkinLook::AttrInt(control_, "barheight", 10);
    const int fieldH =
        std::min(std::max(10, SkinLook::AttrInt(control_, "palletheight", r.height() - barH - 6)),
                 r.height() - barH - 4);
    if (pickingBar_) {
        val_ = std::clamp(pt.x() * 255 / std::max(1, r.width() - 1), 0, 255);
    } else {
        hue_ = std::clamp(pt.x() * 359 / std::max(1, r.width() - 1), 0, 359);
        sat_ = std::clamp(255 - pt.y() * 255 / std::max(1, fieldH - 1), 0, 255);
        if (val_ < 40) val_ = 255;  // picking a hue on a black bar would show nothing
    }
    const QColor c = QColor::fromHsv(hue_, sat_, val_);
    const std::uint32_t argb = 0xFF000000u | (static_cast<std::uint32_t>(c.red()) << 16) |
                               (static_cast<std::uint32_t>(c.green()) << 8) |
                               static_cast<std::uint32_t>(c.blue());
    static_cast<ui::CColorPaletteUI*>(control_)->UserPickColor(argb, buttonUp);
    update();
    view_->AfterInput();
}

void ControlWidget::OpenCombo() {
    auto* combo = static_cast<ui::CComboUI*>(control_);
    QMenu menu(this);
    view_->StyleMenu(&menu, control_);
    menu.setMinimumWidth(width());
    for (int i = 0; i < combo->GetCount(); ++i) {
        ui::CControlUI* item = combo->GetItemAt(i);
        if (!item->IsVisible()) continue;
        QAction* a = menu.addAction(QString::fromStdString(item->GetText()));
        a->setCheckable(true);
        a->setChecked(i == combo->GetCurSel());
        a->setData(i);
    }
    QPointer<ControlWidget> self(this);
    QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height() + 2)));
    // The drop-down runs a loop of its own, in which the window may have gone.
    if (self.isNull() || view_->WidgetOf(combo) != this) return;
    if (chosen != nullptr) {
        ui::CControlUI* item = combo->GetItemAt(chosen->data().toInt());
        if (item != nullptr) item->Activate();
        view_->AfterInput();
    }
}

void ControlWidget::mousePressEvent(QMouseEvent* event) {
    if (!Interactive() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    if (kind_ == Kind::Slider) {
        dragging_ = true;
        dragValue_ = SliderValueAt(event->position().toPoint().x());
    } else if (kind_ == Kind::Palette) {
        const int barH = SkinLook::AttrInt(control_, "barheight", 10);
        pickingBar_ = event->position().y() > height() - barH - 3;
        dragging_ = true;
        PickColorAt(event->position().toPoint(), false);
    } else if (kind_ == Kind::Edit) {
        QWidget::mousePressEvent(event);
    }
    update();
}

void ControlWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        event->ignore();
        return;
    }
    if (kind_ == Kind::Slider) {
        dragValue_ = SliderValueAt(event->position().toPoint().x());
        update();
    } else if (kind_ == Kind::Palette) {
        PickColorAt(event->position().toPoint(), false);
    }
}

void ControlWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (!Interactive() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (kind_ == Kind::Slider && dragging_) {
        dragging_ = false;
        static_cast<ui::CSliderUI*>(control_)->UserSetValue(
            SliderValueAt(event->position().toPoint().x()));
        view_->AfterInput();
    } else if (kind_ == Kind::Palette && dragging_) {
        dragging_ = false;
        PickColorAt(event->position().toPoint(), true);
    } else if (kind_ == Kind::Combo && inside && wasPressed) {
        OpenCombo();
    } else if (inside && wasPressed && kind_ != Kind::Edit) {
        // The control may be deleted by what the click starts (a list rebuilt, a window closed).
        view_->Activate(control_);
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
    if (!Interactive()) return;
    hot_ = true;
    if (kind_ == Kind::Button || kind_ == Kind::Option) control_->DoMouseEnter();
    update();
}

void ControlWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!Interactive()) return;
    hot_ = false;
    if (kind_ == Kind::Button || kind_ == Kind::Option) control_->DoMouseLeave();
    update();
}

void ControlWidget::keyPressEvent(QKeyEvent* event) {
    // An edit's keys were offered to the window before its field saw them (eventFilter); what
    // the field leaves must not reach the window a second time through the window's widget.
    if (kind_ == Kind::Edit) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ControlWidget::keyReleaseEvent(QKeyEvent* event) {
    if (kind_ == Kind::Edit) {
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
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
            if (!control_->IsFocused()) control_->SetFocus();
            update();
            view_->AfterInput();
        } else if (event->type() == QEvent::FocusOut) {
            if (control_->IsFocused() && control_->GetManager() != nullptr)
                control_->GetManager()->SetFocus(nullptr);
            update();
            view_->AfterInput();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui::qt
