// SPDX-License-Identifier: MIT
#include "ui/qt/range_accessible.h"

#include "ui/qt/control_widget.h"
#include "ui/slider_ui.h"

namespace ui::qt {

// Exposes a slider or progress bar to assistive tools through Qt's value interface. Bounds,
// current value and step are read from the control and turned into the skin's scale on the way
// out; a value set from outside is turned back before it goes to the widget. The settable flag
// picks the role and decides whether writes, the two step actions and the slider-only step size
// are available.
RangeAccessible::RangeAccessible(ControlWidget* widget, bool settable)
    : ControlAccessible(widget, settable ? QAccessible::Slider : QAccessible::ProgressBar),
      settable_(settable) {}

const ui::CProgressUI* RangeAccessible::Range() const {
    return static_cast<const ui::CProgressUI*>(Control());
}

// QAccessibleValueInterface is a second base, so the cast must happen before the pointer becomes
// void*, or the caller would get the wrong address.
void* RangeAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return ControlAccessible::interface_cast(t);
}

QAccessible::State RangeAccessible::state() const {
    QAccessible::State s = ControlAccessible::state();
    if (!settable_) s.readOnly = true;
    return s;
}

QString RangeAccessible::Value() const {
    return QString::number(currentValue().toInt());
}

QVariant RangeAccessible::currentValue() const {
    return Range()->ScaledValue(Range()->GetValue());
}

void RangeAccessible::setCurrentValue(const QVariant& value) {
    if (!settable_ || !widget()->isEnabled()) return;
    bool ok = false;
    const int v = value.toInt(&ok);
    if (!ok) return;
    Widget()->SetValue(Range()->ValueForScaled(v));
}

QVariant RangeAccessible::maximumValue() const {
    return Range()->ScaledValue(Range()->GetMaxValue());
}

QVariant RangeAccessible::minimumValue() const {
    return Range()->ScaledValue(Range()->GetMinValue());
}

QVariant RangeAccessible::minimumStepSize() const {
    // Only a settable control is cast to CSliderUI; a progress bar has no change step and counts
    // as 1.
    return Range()->ScaledStep(
        settable_ ? static_cast<const ui::CSliderUI*>(Control())->GetChangeStep() : 1);
}

QStringList RangeAccessible::KindActions() const {
    if (!settable_) return {};
    return {increaseAction(), decreaseAction()};
}

void RangeAccessible::DoKindAction(const QString& name) {
    Widget()->Step(name == increaseAction() ? 1 : -1);
}

}  // namespace ui::qt
