// SPDX-License-Identifier: MIT
#include "ui/qt/focus_chain.h"

#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include "ui/container_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/control_widget.h"
#include "ui/qt/qt_view.h"
#include "ui/window_wnd.h"

namespace ui::qt {

namespace {

void Collect(ui::CControlUI* c, std::vector<ui::CControlUI*>& out) {
    out.push_back(c);
    if (KindOf(c) == ControlKind::Combo) return;
    if (auto* box = dynamic_cast<ui::CContainerUI*>(c)) {
        for (int i = 0; i < box->GetCount(); ++i) Collect(box->GetItemAt(i), out);
    }
}

bool IsTab(const QKeyEvent& k) {
    if (k.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    return k.key() == Qt::Key_Tab || k.key() == Qt::Key_Backtab;
}

bool Forward(const QKeyEvent& k) {
    return k.key() == Qt::Key_Tab && !(k.modifiers() & Qt::ShiftModifier);
}

class WindowTabWatcher : public QObject {
  public:
    WindowTabWatcher(QWidget* widget, ui::CWindowWnd* window, CQtView* view)
        : QObject(widget), widget_(widget), window_(window), view_(view) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != widget_ || event->type() != QEvent::KeyPress) return false;
        const auto& k = *static_cast<QKeyEvent*>(event);
        if (!IsTab(k)) return false;
        if (view_->OfferKey(window_->GetHWND(), k)) return true;
        ui::CPaintManagerUI* pm = window_->GetPaintManager();
        if (pm != nullptr && pm->GetRoot() != nullptr)
            FocusChain::Move(*view_, pm->GetRoot(), nullptr, Forward(k));
        return true;
    }

  private:
    QWidget* widget_;
    ui::CWindowWnd* window_;
    CQtView* view_;
};

}  // namespace

std::vector<ui::CControlUI*> FocusChain::InOrder(ui::CControlUI* root) {
    std::vector<ui::CControlUI*> out;
    if (root != nullptr) Collect(root, out);
    return out;
}

bool FocusChain::TakesFocus(const ControlWidget* w) {
    return w != nullptr && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() &&
           w->isVisibleTo(w->window());
}

ControlWidget* FocusChain::Next(const CQtView& view, ui::CControlUI* root,
                                const ui::CControlUI* from, bool forward) {
    const std::vector<ui::CControlUI*> order = InOrder(root);
    const int n = static_cast<int>(order.size());
    if (n == 0) return nullptr;
    int at = forward ? -1 : n;
    for (int i = 0; i < n && from != nullptr; ++i) {
        if (order[static_cast<std::size_t>(i)] == from) at = i;
    }
    for (int step = 1; step <= n; ++step) {
        const int i = ((at + (forward ? step : -step)) % n + n) % n;
        ControlWidget* w = view.FindWidget(order[static_cast<std::size_t>(i)]);
        if (TakesFocus(w)) return w;
    }
    return nullptr;
}

bool FocusChain::Move(const CQtView& view, ui::CControlUI* root, const ui::CControlUI* from,
                      bool forward) {
    ControlWidget* w = Next(view, root, from, forward);
    if (w == nullptr) return false;
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void FocusChain::Watch(QWidget* windowWidget, ui::CWindowWnd* window, CQtView* view) {
    windowWidget->installEventFilter(new WindowTabWatcher(windowWidget, window, view));
}

}  // namespace ui::qt
