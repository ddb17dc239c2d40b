// SPDX-License-Identifier: MIT
#include "ui/qt/palette_accessible.h"

#include "ui/color_palette_ui.h"
#include "ui/qt/control_widget.h"

namespace ui::qt {

// Reads the value from the control itself, and passes actions to the widget as single steps up or
// down.
QString PaletteAccessible::Value() const {
    const std::uint32_t argb = static_cast<const ui::CColorPaletteUI*>(Control())->GetSelectColor();
    // Alpha is masked off and zeros pad to six digits: 0xFF00A0FF reads "#00A0FF".
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QStringList PaletteAccessible::KindActions() const {
    return {increaseAction(), decreaseAction()};
}

void PaletteAccessible::DoKindAction(const QString& name) {
    Widget()->Step(name == increaseAction() ? 1 : -1);
}

}  // namespace ui::qt
