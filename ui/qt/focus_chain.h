// SPDX-License-Identifier: MIT
// The keyboard's way through a window: the controls that take the focus, in the order of the
// window's control tree (the skin's order; rows where their list has them, also rows added
// later), skipping what is hidden, disabled or on a page its tab layout does not show. Tab
// moves forward, Shift+Tab back, and both wrap around.
//
// Threads: UI thread only.
#pragma once

#include <vector>

class QWidget;

namespace ui {
class CControlUI;
class CWindowWnd;
}  // namespace ui

namespace ui::qt {

class CQtView;
class ControlWidget;

class FocusChain {
  public:
    // Every control from `root` down, depth first, `root` first; the items of a combo box,
    // which drop down instead of being laid out, are left out.
    static std::vector<ui::CControlUI*> InOrder(ui::CControlUI* root);
    // Whether the control's widget takes the focus from the keyboard now.
    static bool TakesFocus(const ControlWidget* widget);
    // The widget after (`forward`) or before `from` that takes the focus; `from` nullptr
    // starts at the beginning (or the end). nullptr when no control takes it.
    static ControlWidget* Next(const CQtView& view, ui::CControlUI* root,
                               const ui::CControlUI* from, bool forward);
    // Gives the keyboard focus to that widget; false when there is none.
    static bool Move(const CQtView& view, ui::CControlUI* root, const ui::CControlUI* from,
                     bool forward);
    // Tab and Shift+Tab that reach the window's own widget (no control has the focus) are
    // offered to the library window first, as every key is, then enter the chain. The watcher
    // is a child of `windowWidget` and goes with it.
    static void Watch(QWidget* windowWidget, ui::CWindowWnd* window, CQtView* view);
};

}  // namespace ui::qt
