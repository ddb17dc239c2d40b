// SPDX-License-Identifier: MIT
#include "ui/view.h"

#include <algorithm>

namespace ui {

namespace {
IView g_headless;
IView* g_view = nullptr;
}  // namespace

IView& GetView() {
    return g_view != nullptr ? *g_view : g_headless;
}

void SetView(IView* view) {
    g_view = view;
}

Point KeptOnWorkArea(Point topLeft, Size size) {
    const Rect work = GetView().GetWorkArea();
    return {std::clamp(topLeft.x, work.left, std::max(work.left, work.right - size.cx)),
            std::clamp(topLeft.y, work.top, std::max(work.top, work.bottom - size.cy))};
}

}  // namespace ui
