// SPDX-License-Identifier: MIT
#include "ui/qt/qt_view.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QWindow>

#include "os/keyboard_layout.h"
#include "os/virtual_keys.h"
#include "ui/combo_ui.h"
#include "ui/container_ui.h"
#include "ui/event_loop.h"
#include "ui/menu_wnd.h"
#include "ui/paint_manager_ui.h"
#include "ui/qt/accessible_factory.h"
#include "ui/qt/control_widget.h"
#include "ui/qt/focus_chain.h"
#include "ui/qt/launch_activation.h"
#include "ui/qt/qt_event_loop.h"
#include "ui/qt/skin_look.h"
#include "ui/qt/status_notifier_item.h"
#include "ui/qt/tray_watch.h"
#include "ui/qt/window_widget.h"
#include "ui/resource_manager.h"
#include "ui/window_wnd.h"

namespace ui::qt {

namespace {

// The image files that the first paint of the controls with a widget under `top` draws.
QStringList FirstImagesUnder(const QHash<const ui::CControlUI*, ControlWidget*>& widgets,
                             const QWidget* top) {
    QStringList files;
    for (auto it = widgets.cbegin(); it != widgets.cend(); ++it) {
        if (!top->isAncestorOf(it.value())) continue;
        const ui::CControlUI* c = it.key();
        files << SkinLook::Image(c->GetBkImage()).file
              << SkinLook::Image(c->GetAttribute("normalimage")).file
              << SkinLook::Image(c->GetAttribute("selectedimage")).file
              << SkinLook::Image(c->GetAttribute("foreimage")).file;
    }
    return files;
}

// The Windows virtual key of a key event. A platform with a keyboard (xcb, wayland) gives the
// key's X key code, the evdev code + 8, which the keyboard layer maps on the current layout as
// the hook library maps the keys it captures, so that a key reads the same whichever of the two
// reports it. Without one (offscreen) the Qt key decides, for letters, digits and named keys.
std::uint32_t VirtualKeyOf(const QKeyEvent& event) {
    namespace vk = os::vk;
    if (const quint32 xcode = event.nativeScanCode(); xcode > 8) {
        const std::uint32_t scan = os::KeyboardLayout::EvdevToScanCode(xcode - 8);
        if (scan != 0) {
            if (const std::uint32_t key = os::KeyboardLayout::Current()->ScanCodeToVirtualKey(scan))
                return key;
        }
    }
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return vk::kA + static_cast<std::uint32_t>(key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return vk::k0 + static_cast<std::uint32_t>(key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return vk::kF1 + static_cast<std::uint32_t>(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Escape:
            return vk::kEscape;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk::kReturn;
        case Qt::Key_Tab:
            return vk::kTab;
        case Qt::Key_Backspace:
            return vk::kBack;
        case Qt::Key_Space:
            return vk::kSpace;
        case Qt::Key_Insert:
            return vk::kInsert;
        case Qt::Key_Delete:
            return vk::kDelete;
        case Qt::Key_Home:
            return vk::kHome;
        case Qt::Key_End:
            return vk::kEnd;
        case Qt::Key_PageUp:
            return vk::kPrior;
        case Qt::Key_PageDown:
            return vk::kNext;
        case Qt::Key_Left:
            return vk::kLeft;
        case Qt::Key_Right:
            return vk::kRight;
        case Qt::Key_Up:
            return vk::kUp;
        case Qt::Key_Down:
            return vk::kDown;
        case Qt::Key_Shift:
            return vk::kLShift;
        case Qt::Key_Control:
            return vk::kLControl;
        case Qt::Key_Alt:
            return vk::kLMenu;
        case Qt::Key_Meta:
            return vk::kLWin;
        default:
            return 0;
    }
}

}  // namespace

CQtView::CQtView() {
    InstallAccessibleFactory();
    // The skins' images have their own cache (SkinLook); Qt's pixmap cache would hold only
    // the icons' scaled copies, and its flush timer wakes an idle program 30 s after each
    // icon is set. Without room in it, nothing is put there and no timer runs.
    QPixmapCache::setCacheLimit(0);
}

CQtView::~CQtView() {
    trayWatch_.reset();
    for (StatusNotifierItem* item : items_) delete item;
    for (QSystemTrayIcon* t : trays_) delete t;
    for (QMenu* m : menus_) {
        m->blockSignals(true);
        delete m;
    }
    for (WindowWidget* w : windows_) delete w;
}

QWidget* CQtView::WindowWidgetOf(const ui::CWindowWnd* window) const {
    return windows_.value(window, nullptr);
}
ControlWidget* CQtView::FindWidget(const ui::CControlUI* control) const {
    return widgets_.value(control, nullptr);
}
ControlWidget* CQtView::WidgetOf(const ui::CControlUI* control) {
    if (control == nullptr) return nullptr;
    if (ControlWidget* w = FindWidget(control)) return w;
    ui::CContainerUI* parent = control->GetParent();
    if (parent == nullptr || parent->GetItemIndex(control) < 0 ||
        dynamic_cast<ui::CComboUI*>(parent) != nullptr)
        return nullptr;
    ControlWidget* holder = WidgetOf(parent);
    if (holder == nullptr) return nullptr;
    return BuildLate(const_cast<ui::CControlUI*>(control), holder);
}
QMenu* CQtView::MenuOf(const ui::CMenuWnd* menu) const {
    return menus_.value(menu, nullptr);
}

void CQtView::AfterInput() {
    if (auto* loop = dynamic_cast<CQtEventLoop*>(ui::GetEventLoop())) loop->Pump();
}

bool CQtView::OfferKey(os::WindowHandle window, const QKeyEvent& event) {
    const std::uint32_t key = VirtualKeyOf(event);
    if (window == 0 || key == 0) return false;
    const std::uint32_t message =
        event.type() == QEvent::KeyPress ? ui::kMsgKeyDown : ui::kMsgKeyUp;
    const os::LParam repeat = event.isAutoRepeat() ? ui::kKeyRepeat : 0;
    const bool taken = os::SendMessage(window, message, key, repeat) != 0;
    AfterInput();
    return taken;
}

void CQtView::Activate(ui::CControlUI* control) {
    control->Activate();
    AfterInput();
}

// --- controls ---

ControlWidget* CQtView::Build(ui::CControlUI* control, QWidget* parent) {
    auto* w = new ControlWidget(control, this, parent);
    widgets_.insert(control, w);
    auto* box = dynamic_cast<ui::CContainerUI*>(control);
    // Combo items drop down from the field; they are never laid out inside it. A child out of
    // sight (hidden, on a page its tab layout does not show) gets its widget when it shows:
    // most of a window's controls are, and making their widgets would hold up its first frame.
    if (box != nullptr && dynamic_cast<ui::CComboUI*>(control) == nullptr) {
        for (int i = 0; i < box->GetCount(); ++i) {
            if (ControlWidget::ShownInParent(box->GetItemAt(i))) Build(box->GetItemAt(i), w);
        }
    }
    w->SyncGeometry();
    w->SyncVisibility();
    w->Sync(ui::Property::Scroll);
    return w;
}

ControlWidget* CQtView::BuildLate(ui::CControlUI* control, ControlWidget* parent) {
    ControlWidget* w = Build(control, parent);
    // Qt stacks a new child above its siblings; the control tree's order is the one they were
    // all made in, and where controls overlap it decides which one is seen.
    ui::CContainerUI* box = control->GetParent();
    QWidget* above = nullptr;
    for (int i = box->GetItemIndex(control) + 1; i < box->GetCount() && above == nullptr; ++i)
        above = FindWidget(box->GetItemAt(i));
    if (above == nullptr) above = parent->ScrollBar();
    if (above != nullptr) w->stackUnder(above);
    if (QAccessible::isActive()) {
        // Its parent's part has a child more for assistive tools.
        QAccessibleEvent created(w, QAccessible::ObjectCreated);
        QAccessible::updateAccessibility(&created);
    }
    return w;
}

void CQtView::BuildShownChildren(ui::CControlUI* control, ControlWidget* widget) {
    auto* box = dynamic_cast<ui::CContainerUI*>(control);
    if (box == nullptr || dynamic_cast<ui::CComboUI*>(control) != nullptr) return;
    for (int i = 0; i < box->GetCount(); ++i) {
        ui::CControlUI* child = box->GetItemAt(i);
        if (FindWidget(child) == nullptr && ControlWidget::ShownInParent(child))
            BuildLate(child, widget);
    }
}

void CQtView::Forget(ui::CControlUI* control) {
    // A control without a widget has none under it either.
    if (widgets_.remove(control) == 0) return;
    if (auto* box = dynamic_cast<ui::CContainerUI*>(control)) {
        for (int i = 0; i < box->GetCount(); ++i) Forget(box->GetItemAt(i));
    }
}

void CQtView::SyncTree(ui::CControlUI* control) {
    ControlWidget* w = FindWidget(control);
    if (w == nullptr) return;
    BuildShownChildren(control, w);
    w->SyncGeometry();
    w->SyncVisibility();
    w->update();
    if (auto* box = dynamic_cast<ui::CContainerUI*>(control)) {
        for (int i = 0; i < box->GetCount(); ++i) SyncTree(box->GetItemAt(i));
        // After a whole layout the range is final: no need to wait for the loop.
        w->SyncScrollBar();
    }
}

void CQtView::OnControlChanged(ui::CControlUI* control, ui::Property what) {
    ui::CContainerUI* parent = control->GetParent();
    if (ControlWidget* w = FindWidget(control)) {
        // A tab layout that shows another page shows controls that may have no widget yet.
        if (what == ui::Property::Selected) BuildShownChildren(control, w);
        w->Sync(what);
    } else if (what == ui::Property::Visible && parent != nullptr &&
               ControlWidget::ShownInParent(control)) {
        if (ControlWidget* holder = FindWidget(parent);
            holder != nullptr && parent->GetItemIndex(control) >= 0)
            BuildLate(control, holder);
    }
    // Combo items have no widget of their own: the field shows the selected one.
    if (parent != nullptr && dynamic_cast<ui::CComboUI*>(parent) != nullptr) {
        if (ControlWidget* w = FindWidget(parent)) w->update();
    }
}

void CQtView::OnControlAdded(ui::CContainerUI* parent, ui::CControlUI* child, int /*index*/) {
    if (dynamic_cast<ui::CComboUI*>(parent) != nullptr) {
        if (ControlWidget* w = FindWidget(parent)) w->update();
        return;
    }
    ControlWidget* pw = FindWidget(parent);
    if (pw == nullptr || FindWidget(child) != nullptr) return;
    if (!ControlWidget::ShownInParent(child)) return;  // made when it shows
    Build(child, pw);
    pw->Sync(ui::Property::Scroll);  // keeps the scroll bar above the new row
    pw->ScheduleScrollBarSync();     // and gives it the range with the new row
}

void CQtView::OnControlRemoved(ui::CContainerUI* parent, ui::CControlUI* child) {
    if (ControlWidget* pw = FindWidget(parent)) pw->ScheduleScrollBarSync();
    ControlWidget* w = FindWidget(child);
    Forget(child);
    if (w != nullptr) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
}

// --- windows ---

void CQtView::OnWindowCreated(ui::CWindowWnd* window) {
    if (dynamic_cast<ui::CMenuWnd*>(window) != nullptr || windows_.contains(window)) return;
    // No Qt parent: Qt would delete an owned window's widget with its owner's, behind the
    // library's back. The owner is the transient parent only, which Qt does not own.
    auto* w = new WindowWidget(window, this, nullptr);
    windows_.insert(window, w);
    FocusChain::Watch(w, window, this);
    if (ui::CWindowWnd* o = ui::CWindowWnd::FromHandle(window->GetOwner())) {
        if (QWidget* owner = WindowWidgetOf(o)) {
            owner->winId();
            w->winId();
            if (owner->windowHandle() != nullptr && w->windowHandle() != nullptr) {
                w->windowHandle()->setTransientParent(owner->windowHandle());
            }
        }
    }
}

void CQtView::OnWindowSkin(ui::CWindowWnd* window) {
    WindowWidget* ww = windows_.value(window, nullptr);
    ui::CPaintManagerUI* pm = window->GetPaintManager();
    if (ww == nullptr || pm == nullptr || pm->GetRoot() == nullptr) return;
    Build(pm->GetRoot(), ww);
    ww->SyncGeometry();
    // Read while the window is set up and shown, which takes about as long.
    SkinLook::ReadAhead(FirstImagesUnder(widgets_, ww));
}

void CQtView::OnWindowDestroyed(ui::CWindowWnd* window) {
    // The window may be half destroyed already: it is only a key here.
    if (QMenu* m = menus_.take(window)) {
        m->blockSignals(true);  // hiding it now is no user's choice to report
        m->hide();
        m->deleteLater();
    }
    if (WindowWidget* w = windows_.take(window)) {
        for (auto it = widgets_.begin(); it != widgets_.end();) {
            it = w->isAncestorOf(it.value()) ? widgets_.erase(it) : std::next(it);
        }
        w->Detach();
        w->hide();
        w->deleteLater();
    }
}

void CQtView::OnWindowShow(ui::CWindowWnd* window, bool visible) {
    WindowWidget* w = windows_.value(window, nullptr);
    if (w == nullptr) return;
    // While the window system maps the window and asks for its first paint.
    if (visible) fonts_.Start();
    w->SyncGeometry();
    w->setVisible(visible);
}

void CQtView::OnWindowMove(ui::CWindowWnd* window, ui::Rect) {
    if (WindowWidget* w = windows_.value(window, nullptr)) w->SyncGeometry();
    if (auto* menu = dynamic_cast<ui::CMenuWnd*>(window)) {
        if (QMenu* m = MenuOf(menu)) m->move(menu->GetWindowRect().left, menu->GetWindowRect().top);
    }
}

void CQtView::OnWindowMinimized(ui::CWindowWnd* window, bool minimized) {
    WindowWidget* w = windows_.value(window, nullptr);
    if (w == nullptr) return;
    if (minimized) {
        w->showMinimized();
    } else if (window->IsVisible()) {
        w->showNormal();
    }
}

void CQtView::OnWindowTitle(ui::CWindowWnd* window) {
    if (WindowWidget* w = windows_.value(window, nullptr))
        w->setWindowTitle(QString::fromStdString(window->GetWindowText()));
}

void CQtView::OnWindowIcon(ui::CWindowWnd* window) {
    WindowWidget* w = windows_.value(window, nullptr);
    if (w == nullptr || window->GetIcon().empty()) return;
    w->setWindowIcon(QIcon(QString::fromStdString(ui::ResolveResourcePath(window->GetIcon()))));
}

void CQtView::OnWindowActivate(ui::CWindowWnd* window) {
    if (WindowWidget* w = windows_.value(window, nullptr)) {
        w->raise();
        w->activateWindow();
    }
}

void CQtView::OnWindowActivateLaunched(ui::CWindowWnd* window, const std::string& token,
                                       const std::string& startupId) {
    if (WindowWidget* w = windows_.value(window, nullptr))
        LaunchActivation::Prepare(*w, token, startupId);
    OnWindowActivate(window);
}

void CQtView::OnWindowEnabled(ui::CWindowWnd* window, bool enabled) {
    WindowWidget* w = windows_.value(window, nullptr);
    if (w == nullptr) return;
    w->setEnabled(enabled);
    // Qt took the focus from the disabled window; the control that had it (a field waiting to
    // be corrected after a warning) takes it back, and has it once the window is active again.
    ui::CPaintManagerUI* pm = window->GetPaintManager();
    if (!enabled || pm == nullptr || pm->GetFocus() == nullptr) return;
    if (ControlWidget* focused = FindWidget(pm->GetFocus());
        focused != nullptr && focused->isVisible() && !focused->hasFocus())
        focused->setFocus(Qt::OtherFocusReason);
}

void CQtView::OnInvalidate(ui::CPaintManagerUI* manager) {
    for (WindowWidget* w : windows_) {
        if (w->Window()->GetPaintManager() == manager) w->update();
    }
}

void CQtView::OnUpdate(ui::CPaintManagerUI* manager) {
    for (WindowWidget* w : windows_) {
        if (w->Window()->GetPaintManager() == manager && manager->GetRoot() != nullptr)
            SyncTree(manager->GetRoot());
    }
}

void CQtView::LayoutWindow(ui::CWindowWnd* /*window*/) {}

// --- questions ---

ui::Size CQtView::GetScreenSize() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (s == nullptr) return {1920, 1080};
    return {s->geometry().width(), s->geometry().height()};
}

ui::Rect CQtView::GetWorkArea() {
    QScreen* s = QGuiApplication::primaryScreen();
    if (s == nullptr) return {0, 0, 1920, 1040};
    const QRect r = s->availableGeometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

ui::Point CQtView::GetCursorPos() {
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

bool CQtView::RenderToPng(const ui::CWindowWnd* window, const std::string& path, double scale) {
    QWidget* w = WindowWidgetOf(window);
    if (auto* menu = dynamic_cast<const ui::CMenuWnd*>(window)) w = MenuOf(menu);
    if (w == nullptr) return false;
    if (ui::CPaintManagerUI* pm = const_cast<ui::CWindowWnd*>(window)->GetPaintManager()) {
        pm->UpdateNow();
        if (pm->GetRoot() != nullptr) SyncTree(pm->GetRoot());
    }
    w->ensurePolished();
    const QSize size = w->size().isEmpty() ? w->sizeHint() : w->size();
    if (w->size().isEmpty()) w->resize(size);
    QImage img(size * scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(scale);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        w->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    img.setDevicePixelRatio(1.0);
    return img.save(QString::fromStdString(path), "PNG");
}

}  // namespace ui::qt
