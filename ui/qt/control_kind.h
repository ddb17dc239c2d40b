// SPDX-License-Identifier: MIT
// The kinds of control the view tells apart, read once from the control's skin class name
// (CControlUI::GetClass), and what each kind gets: its painter, whether the user can use it.
// Threads: UI thread only.
#pragma once

#include <memory>

namespace ui {
class CControlUI;
}

namespace ui::qt {

class ControlPainter;

enum class ControlKind {
    Plain,
    Label,
    Button,
    Option,
    CheckBox,
    Edit,
    Slider,
    Progress,
    Combo,
    List,
    ListRow,
    Palette,
    Container,
};

ControlKind KindOf(const ui::CControlUI* control);
// Kinds the user clicks, types into or moves: they take the keyboard focus.
bool IsInteractive(ControlKind kind);
// The painter of `control`, which is of `kind`; never nullptr.
std::unique_ptr<ControlPainter> MakePainter(ControlKind kind, ui::CControlUI* control);

}  // namespace ui::qt
