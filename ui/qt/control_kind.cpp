// SPDX-License-Identifier: MIT
#include "ui/qt/control_kind.h"

#include <cstring>

#include "ui/check_box_ui.h"
#include "ui/color_palette_ui.h"
#include "ui/container_ui.h"
#include "ui/list_container_element_ui.h"
#include "ui/list_label_element_ui.h"
#include "ui/qt/button_painter.h"
#include "ui/qt/combo_painter.h"
#include "ui/qt/edit_painter.h"
#include "ui/qt/label_painter.h"
#include "ui/qt/list_row_painter.h"
#include "ui/qt/palette_painter.h"
#include "ui/qt/progress_painter.h"
#include "ui/qt/slider_painter.h"
#include "ui/slider_ui.h"

namespace ui::qt {

namespace {

// Sorts controls into kinds by class name and gives each kind its painter. KindOf looks the name
// up in kClasses; IsInteractive and MakePainter switch on the kind it returns. MakePainter casts
// statically on the strength of that kind, so a table entry must map a name only to a kind whose
// cast fits the class, and the kind passed in must be the one that belongs to the control.
struct ClassKind {
    const char* cls;
    ControlKind kind;
};

// Every class of the window library by the name its skins use. Each class names itself, so
// the name is also the C++ type the kind's painter may take the control as.
constexpr ClassKind kClasses[] = {
    {"Control", ControlKind::Plain},
    {"Label", ControlKind::Label},
    {"Text", ControlKind::Label},
    {"Button", ControlKind::Button},
    {"Option", ControlKind::Option},
    {"CheckBox", ControlKind::CheckBox},
    {"Edit", ControlKind::Edit},
    {"RichEdit", ControlKind::Edit},
    {"Slider", ControlKind::Slider},
    {"Progress", ControlKind::Progress},
    {"Combo", ControlKind::Combo},
    {"List", ControlKind::List},
    {"Menu", ControlKind::List},
    {"ListLabelElement", ControlKind::ListRow},
    {"MenuElement", ControlKind::ListRow},
    {"ListContainerElement", ControlKind::ListRow},
    {"ColorPalette", ControlKind::Palette},
    {"Container", ControlKind::Container},
    {"HorizontalLayout", ControlKind::Container},
    {"VerticalLayout", ControlKind::Container},
    {"TabLayout", ControlKind::Container},
};

}  // namespace

ControlKind KindOf(const ui::CControlUI* control) {
    // A class derived from a button that returns an unlisted name of its own becomes Plain, unless
    // it is also a container; it then gets the base painter and no cast is made.
    const char* cls = control->GetClass();
    for (const ClassKind& c : kClasses) {
        // The whole name has to match, case included: "button" would not find "Button".
        if (std::strcmp(c.cls, cls) == 0) return c.kind;
    }
    // A class of someone else's: shown as what it is at least.
    return dynamic_cast<const ui::CContainerUI*>(control) != nullptr ? ControlKind::Container
                                                                     : ControlKind::Plain;
}

bool IsInteractive(ControlKind kind) {
    switch (kind) {
        case ControlKind::Button:
        case ControlKind::Option:
        case ControlKind::CheckBox:
        case ControlKind::Edit:
        case ControlKind::Slider:
        case ControlKind::Combo:
        case ControlKind::ListRow:
        case ControlKind::Palette:
            return true;
        // Plain, Label, Progress, List and Container end here; a list's rows count as interactive,
        // the list itself does not.
        default:
            return false;
    }
}

std::unique_ptr<ControlPainter> MakePainter(ControlKind kind, ui::CControlUI* control) {
    switch (kind) {
        case ControlKind::Label:
            return std::make_unique<LabelPainter>(static_cast<ui::CLabelUI*>(control));
        case ControlKind::Button:
            return std::make_unique<ButtonPainter>(static_cast<ui::CButtonUI*>(control), nullptr);
        case ControlKind::Option:
        case ControlKind::CheckBox: {
            auto* option = static_cast<ui::COptionUI*>(control);
            // The same object goes in twice, as the button to draw and as the source of the
            // selected state; a plain button passes nullptr for the second.
            return std::make_unique<ButtonPainter>(option, option);
        }
        case ControlKind::Edit:
            return std::make_unique<EditPainter>(control);
        case ControlKind::Slider:
            return std::make_unique<SliderPainter>(static_cast<ui::CSliderUI*>(control));
        case ControlKind::Progress:
            return std::make_unique<ProgressPainter>(static_cast<ui::CProgressUI*>(control));
        case ControlKind::Combo:
            return std::make_unique<ComboPainter>(control);
        case ControlKind::ListRow:
            // One kind covers two different casts, so the class name is checked again.
            // "ListLabelElement" and "MenuElement" take the else branch; only the container row
            // passes nullptr as the third argument.
            if (std::strcmp(control->GetClass(), "ListContainerElement") == 0) {
                auto* row = static_cast<ui::CListContainerElementUI*>(control);
                return std::make_unique<ListRowPainter>(row, row, nullptr);
            } else {
                auto* row = static_cast<ui::CListLabelElementUI*>(control);
                return std::make_unique<ListRowPainter>(row, row, row);
            }
        case ControlKind::Palette:
            return std::make_unique<PalettePainter>(static_cast<ui::CColorPaletteUI*>(control));
        // Plain, List and Container need no painter of their own: the base one draws background,
        // image and border, but no text.
        default:
            return std::make_unique<ControlPainter>(control);
    }
}

}  // namespace ui::qt
