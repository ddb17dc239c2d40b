// SPDX-License-Identifier: MIT
#include "ui/view.h"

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

}  // namespace ui
