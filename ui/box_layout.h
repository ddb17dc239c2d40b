// SPDX-License-Identifier: MIT
// The stacking rule shared by the vertical and horizontal layouts (library-internal).
#pragma once

#include "ui/container_ui.h"

namespace ui::detail {

// Lays out the visible, non-floating children of `box` along one axis inside `client`,
// shifted back by the scroll position; returns the length the children need.
int StackChildren(CContainerUI& box, Rect client, bool vertical, int scroll);
void PlaceFloating(CContainerUI& box);

}  // namespace ui::detail
