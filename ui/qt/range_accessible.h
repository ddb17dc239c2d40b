// SPDX-License-Identifier: MIT
// Sliders and progress bars, with their value, bounds and step (QAccessibleValueInterface), on
// the scale the skin gives them (CProgressUI::ScaledValue: a DPI rather than a step). A
// slider's value set by an assistive tool, or stepped by "Increase" and "Decrease", reaches the
// control as the user's release of the thumb does ("valuechanged"); a progress bar's is read
// only. Threads: UI thread only.
#pragma once

#include "ui/qt/control_accessible.h"

namespace ui {
class CProgressUI;
}

namespace ui::qt {

class RangeAccessible : public ControlAccessible, public QAccessibleValueInterface {
  public:
    // `settable`: a slider, which the user moves.
    RangeAccessible(ControlWidget* widget, bool settable);

    void* interface_cast(QAccessible::InterfaceType t) override;
    QAccessible::State state() const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

  protected:
    QString Name() const override { return LabelledName(); }
    QString Value() const override;
    QStringList KindActions() const override;
    void DoKindAction(const QString& name) override;

  private:
    const ui::CProgressUI* Range() const;
    bool settable_;
};

}  // namespace ui::qt
