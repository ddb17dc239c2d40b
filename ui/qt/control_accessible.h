// SPDX-License-Identifier: MIT
// What assistive technology learns of one control through Qt's accessibility layer (and so
// over AT-SPI): its role, its name (the one its skin declares, else by its kind: its text,
// else its tooltip), its state, and the actions the kind offers. Each kind of control has an
// interface of its own derived from this one; the factory (accessible_factory.h) picks it by the
// control's kind.
//
// Ownership: Qt's accessibility cache owns the interface and drops it with the widget.
// Threads: UI thread only. Actions that run the control's own reaction (a click may open a
// modal window) are queued, so that the assistive tool's call returns first.
#pragma once

#include <QAccessibleWidget>

#include "ui/control_ui.h"

namespace ui::qt {

class ControlWidget;

class ControlAccessible : public QAccessibleWidget {
  public:
    ControlAccessible(ControlWidget* widget, QAccessible::Role role);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // Tells assistive technology of a change of the widget's control: its name, its value, its
    // selection or whether it is enabled.
    static void Announce(ControlWidget& widget, ui::Property what);
    // A check box that the skin makes a section's header ("expander"): it shows its section
    // while checked, and assistive tools learn of it as expanded rather than checked.
    static bool IsExpander(const ui::CControlUI* control);

  protected:
    ControlWidget* Widget() const;
    ui::CControlUI* Control() const;
    QString TooltipName() const;
    // The name when the kind's text is no name (a field's content, a combo's selection, a
    // slider's value): the tooltip, else the text of the nearest plain label before the control
    // among its siblings, the caption a reader of the window pairs it with.
    QString LabelledName() const;
    // What the text is named by default: the control's text, else its tooltip.
    virtual QString Name() const;
    // The value as text; empty for kinds without one.
    virtual QString Value() const { return {}; }
    // The kind's own actions, the default one first; "setfocus" follows them for controls
    // the keyboard reaches.
    virtual QStringList KindActions() const { return {}; }
    virtual void DoKindAction(const QString& /*name*/) {}
    // Runs `what` on the control widget once the assistive tool's call has returned; nothing
    // when the widget is gone by then.
    void Later(void (*what)(ControlWidget&)) const;

  private:
    // The name the skin declares (CControlUI::GetAccessibleName), else the kind's Name().
    QString DeclaredOrKindName() const;
};

}  // namespace ui::qt
