// SPDX-License-Identifier: MIT
#include "ui/qt/accessible_factory.h"

#include <QAccessible>

#include "ui/qt/box_accessible.h"
#include "ui/qt/button_accessible.h"
#include "ui/qt/combo_accessible.h"
#include "ui/qt/control_widget.h"
#include "ui/qt/edit_accessible.h"
#include "ui/qt/label_accessible.h"
#include "ui/qt/list_row_accessible.h"
#include "ui/qt/option_accessible.h"
#include "ui/qt/palette_accessible.h"
#include "ui/qt/range_accessible.h"
#include "ui/qt/window_accessible.h"
#include "ui/qt/window_widget.h"

namespace ui::qt {

namespace {

// Builds the object through which assistive technology sees a widget. Qt calls Factory when it
// needs an interface for an object; Factory tells the two widget classes apart by dynamic_cast and
// leaves the choice for a control to ForControl, which goes by the kind the widget reports.
// InstallAccessibleFactory has to run first, or Qt never asks here.
QAccessibleInterface* ForControl(ControlWidget* w) {
    switch (w->Kind()) {
        case ControlKind::Label:
            return new LabelAccessible(w);
        case ControlKind::Button:
            return new ButtonAccessible(w);
        case ControlKind::Option:
        case ControlKind::CheckBox:
            return new OptionAccessible(w, w->Kind());
        case ControlKind::Edit:
            return new EditAccessible(w);
        case ControlKind::Slider:
            return new RangeAccessible(w, true);
        case ControlKind::Progress:
            return new RangeAccessible(w, false);
        case ControlKind::Combo:
            return new ComboAccessible(w);
        case ControlKind::ListRow:
            return new ListRowAccessible(w);
        case ControlKind::Palette:
            return new PaletteAccessible(w);
        case ControlKind::Plain:
        case ControlKind::List:
        case ControlKind::Container:
            return new BoxAccessible(w, w->Kind());
    }
    // Reached only by a value outside the enumerators, as each of those returns from its own case.
    return nullptr;
}

QAccessibleInterface* Factory(const QString& /*className*/, QObject* object) {
    // Our widgets are plain QWidgets to the meta-object system: Qt asks with "QWidget".
    if (auto* control = dynamic_cast<ControlWidget*>(object)) return ForControl(control);
    if (auto* window = dynamic_cast<WindowWidget*>(object)) return new WindowAccessible(window);
    // The normal answer for a foreign object: Qt then goes on to its other interfaces. A null
    // object fails both casts and ends here too.
    return nullptr;
}

}  // namespace

void InstallAccessibleFactory() {
    // A plain flag without a lock, which is enough while the calls come from one thread.
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

}  // namespace ui::qt
