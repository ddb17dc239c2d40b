// SPDX-License-Identifier: MIT
#include "ui/qt/control_accessible.h"

#include <QMetaObject>
#include <QPointer>

#include <string_view>

#include "ui/container_ui.h"
#include "ui/control_ui.h"
#include "ui/progress_ui.h"
#include "ui/qt/control_widget.h"

namespace ui::qt {

// Answers assistive technology's questions about one control and reports the control's changes to
// it. Queries read the live control through Widget and Control each time, so no copy of its data
// is kept here. Names pass through DeclaredOrKindName, where the skin's declared name beats the
// kind's virtual Name. Actions enter at doAction, which filters them and hands the kind's own to
// DoKindAction; that may put work off through Later. Changes go the other way, through the static
// Announce, which needs only the widget.
ControlAccessible::ControlAccessible(ControlWidget* widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

ControlWidget* ControlAccessible::Widget() const {
    // The cast holds because the constructor accepts nothing but a ControlWidget.
    return static_cast<ControlWidget*>(widget());
}

ui::CControlUI* ControlAccessible::Control() const {
    return Widget()->Control();
}

bool ControlAccessible::IsExpander(const ui::CControlUI* control) {
    // The string_view makes == compare characters; on two bare char pointers it would compare
    // addresses.
    return std::string_view(control->GetClass()) == "CheckBox" &&
           ui::ParseBool(control->GetAttribute("expander"));
}

QString ControlAccessible::TooltipName() const {
    return QString::fromStdString(Control()->GetToolTip());
}

QString ControlAccessible::LabelledName() const {
    const QString tip = TooltipName();
    if (!tip.isEmpty()) return tip;
    ui::CControlUI* control = Control();
    const ui::CContainerUI* parent = control->GetParent();
    if (parent == nullptr) return {};
    // Walks backwards from the control: among Label "Host", Edit, Label "Port", Edit, the last one
    // starts at index 2 and gets "Port". A first child starts at -1 and gets no name.
    for (int i = parent->GetItemIndex(control) - 1; i >= 0; --i) {
        const ui::CControlUI* sibling = parent->GetItemAt(i);
        // Only a label: the text of a button or an option names that control alone.
        if (std::string_view(sibling->GetClass()) == "Label" && !sibling->GetText().empty())
            return QString::fromStdString(sibling->GetText());
    }
    return {};
}

QString ControlAccessible::Name() const {
    const QString text = QString::fromStdString(Control()->GetText());
    return text.isEmpty() ? TooltipName() : text;
}

QString ControlAccessible::DeclaredOrKindName() const {
    const std::string declared = Control()->GetAccessibleName();
    return declared.empty() ? Name() : QString::fromStdString(declared);
}

QString ControlAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name:
            return DeclaredOrKindName();
        case QAccessible::Description: {
            // A tooltip that is not the name already says more about the control.
            const QString tip = TooltipName();
            // With no declared name, text "OK" and tooltip "Save" give the description "Save"; a
            // control without text is already named by its tooltip, so its description is empty.
            return tip != DeclaredOrKindName() ? tip : QString();
        }
        case QAccessible::Value:
            return Value();
        default:
            return QAccessibleWidget::text(t);
    }
}

QAccessible::State ControlAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    // The widget hides what the library hides, also the pages a tab layout does not show.
    if (!widget()->isVisibleTo(widget()->window())) s.invisible = true;
    return s;
}

QStringList ControlAccessible::actionNames() const {
    QStringList names = KindActions();
    if (widget()->focusPolicy() != Qt::NoFocus) names << setFocusAction();
    return names;
}

void ControlAccessible::doAction(const QString& actionName) {
    // A disabled control ignores every request, setting the focus included.
    if (!widget()->isEnabled()) return;
    if (actionName == setFocusAction()) {
        widget()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // DoKindAction thus sees only names that its kind offers, so an implementation need not handle
    // unknown ones.
    if (KindActions().contains(actionName)) DoKindAction(actionName);
}

void ControlAccessible::Later(void (*what)(ControlWidget&)) const {
    // The lambda holds no reference to this interface, which may be gone by the time the event
    // loop runs it; the QPointer covers the widget.
    QPointer<ControlWidget> w(Widget());
    QMetaObject::invokeMethod(
        w.data(),
        [w, what] {
            if (!w.isNull()) what(*w);
        },
        Qt::QueuedConnection);
}

void ControlAccessible::Announce(ControlWidget& widget, ui::Property what) {
    const ControlKind kind = widget.Kind();
    ui::CControlUI* const control = widget.Control();
    const bool valued = kind == ControlKind::Slider || kind == ControlKind::Progress ||
                        kind == ControlKind::Palette || kind == ControlKind::Combo;
    switch (what) {
        case ui::Property::Text:
        case ui::Property::ToolTip: {
            // A combo's text is its value, so it reports a value change ahead of the name change.
            if (kind == ControlKind::Combo) {
                QAccessibleValueChangeEvent ev(&widget, QString::fromStdString(control->GetText()));
                QAccessible::updateAccessibility(&ev);
            }
            QAccessibleEvent ev(&widget, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&ev);
            break;
        }
        case ui::Property::Selected: {
            if (kind == ControlKind::Combo) {
                QAccessibleValueChangeEvent ev(&widget, QString::fromStdString(control->GetText()));
                QAccessible::updateAccessibility(&ev);
                break;
            }
            QAccessible::State changed;
            if (IsExpander(control)) {
                // The state is a mask of the bits that changed, not their new values, which is why
                // two opposites are both set.
                changed.expanded = true;
                changed.collapsed = true;
            } else {
                changed.checked = true;
                changed.selected = true;
            }
            QAccessibleStateChangeEvent ev(&widget, changed);
            QAccessible::updateAccessibility(&ev);
            break;
        }
        case ui::Property::Value:
        case ui::Property::Range:
            if (valued) {
                // Read through this pointer only for sliders and progress bars: palettes and
                // combos get here too, and their event carries an empty value.
                const auto* range = static_cast<const ui::CProgressUI*>(control);
                QAccessibleValueChangeEvent ev(
                    &widget, kind == ControlKind::Slider || kind == ControlKind::Progress
                                 ? QVariant(range->ScaledValue(range->GetValue()))
                                 : QVariant());
                QAccessible::updateAccessibility(&ev);
            }
            break;
        case ui::Property::Enabled: {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent ev(&widget, changed);
            QAccessible::updateAccessibility(&ev);
            break;
        }
        default:
            break;
    }
}

}  // namespace ui::qt
