// SPDX-License-Identifier: MIT
// The Qt Widgets view of the window library: mirrors every window, control, menu and tray icon
// onto Qt widgets (ui::IView) and turns the user's input into the same control calls tests
// make. Install it with ui::SetView after the QApplication exists; without it the library
// runs headless.
//
// Ownership: owns every Qt object it makes; the library objects are not owned and are
// forgotten when the library says they go. Threads: UI thread only.
//
// The members live by concern: qt_view.cpp mirrors the windows and the controls and answers
// the library's questions, qt_view_tray.cpp the menus, the tray icons and the desktop's tray.
#pragma once

#include <QHash>
#include <QPointer>
#include <memory>
#include <string>

#include "os/message.h"
#include "ui/qt/font_config_reader.h"
#include "ui/view.h"

class QKeyEvent;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace ui::qt {

class ControlWidget;
class StatusNotifierItem;
class TrayWatch;
class WindowWidget;

class CQtView final : public ui::IView {
  public:
    CQtView();
    ~CQtView() override;
    CQtView(const CQtView&) = delete;
    CQtView& operator=(const CQtView&) = delete;

    void OnControlChanged(ui::CControlUI* control, ui::Property what) override;
    void OnControlAdded(ui::CContainerUI* parent, ui::CControlUI* child, int index) override;
    void OnControlRemoved(ui::CContainerUI* parent, ui::CControlUI* child) override;

    void OnWindowCreated(ui::CWindowWnd* window) override;
    void OnWindowSkin(ui::CWindowWnd* window) override;
    void OnWindowDestroyed(ui::CWindowWnd* window) override;
    void OnWindowShow(ui::CWindowWnd* window, bool visible) override;
    bool ReportsFirstFrame() const override { return true; }
    void OnWindowMove(ui::CWindowWnd* window, ui::Rect rc) override;
    void OnWindowMinimized(ui::CWindowWnd* window, bool minimized) override;
    void OnWindowTitle(ui::CWindowWnd* window) override;
    void OnWindowIcon(ui::CWindowWnd* window) override;
    void OnWindowActivate(ui::CWindowWnd* window) override;
    void OnWindowActivateLaunched(ui::CWindowWnd* window, const std::string& token,
                                  const std::string& startupId) override;
    void OnWindowEnabled(ui::CWindowWnd* window, bool enabled) override;
    void OnInvalidate(ui::CPaintManagerUI* manager) override;
    void OnUpdate(ui::CPaintManagerUI* manager) override;

    void OnMenuPopup(ui::CMenuWnd* menu) override;
    void OnTrayChanged(ui::CTrayIcon* tray) override;
    void OnTrayRemoved(ui::CTrayIcon* tray) override;

    ui::Size GetScreenSize() override;
    ui::Rect GetWorkArea() override;
    ui::Point GetCursorPos() override;
    // Whether a StatusNotifier host shows one of the icons, or an XEmbed tray is there (before
    // the first tray icon: QSystemTrayIcon's answer). From the first tray icon on, the
    // desktop's tray is followed: each icon is a StatusNotifierItem of its own on the session
    // bus, registered with every watcher that comes, and shown through QSystemTrayIcon in an
    // XEmbed tray where no host shows that item; when the answer changes every tray icon's
    // window is told (CTrayIcon::OnTrayAvailability).
    bool IsTrayAvailable() override;
    // The StatusNotifierItem of a tray icon; nullptr without a session bus.
    StatusNotifierItem* ItemOf(const ui::CTrayIcon* tray) const;

    // --- For the widgets and for tests ---
    // The widget of a window, of an open menu; nullptr when none.
    QWidget* WindowWidgetOf(const ui::CWindowWnd* window) const;
    QMenu* MenuOf(const ui::CMenuWnd* menu) const;
    // The widget of a control. A control gets its widget when it first shows (the window's
    // start makes only what the user sees); asked for one that has not shown yet, this makes
    // it now, hidden, with those of its parents. nullptr for a combo box's item and for a
    // control outside every window the view shows.
    ControlWidget* WidgetOf(const ui::CControlUI* control);
    // The widget of a control if it has one yet; never makes one (a control without one is
    // out of sight, and so are its children).
    ControlWidget* FindWidget(const ui::CControlUI* control) const;
    // A user click on `control` (it may be gone afterwards).
    void Activate(ui::CControlUI* control);
    // After every user input: lets the event loop dispatch what the input posted.
    void AfterInput();
    // Offers a key press or release to `window` as kMsgKeyDown / kMsgKeyUp with the key's
    // Windows virtual key; true when the window took it (the caller then drops the event).
    // Keys without a virtual key are offered to nobody.
    bool OfferKey(os::WindowHandle window, const QKeyEvent& event);
    // The menu look, from a menu skin's root or a combo box's attributes.
    void StyleMenu(QMenu* menu, const ui::CControlUI* source);
    void LayoutWindow(ui::CWindowWnd* window);

    // Renders the window (or open menu) as the screen shows it into a PNG file, at `scale`
    // times its size (2.0 for 200 %). False when the window has no widget or the file cannot
    // be written.
    bool RenderToPng(const ui::CWindowWnd* window, const std::string& path, double scale = 1.0);

    // Called before a window's first paint draws any text: fontconfig, read on a thread since
    // the first window began to show, is ready then.
    void AwaitFontConfiguration() { fonts_.Wait(); }

  private:
    // The widget of `control` and of its children that show, under `parent`.
    ControlWidget* Build(ui::CControlUI* control, QWidget* parent);
    // A widget for a control that shows after its parent's widget was made: stacked among its
    // siblings in the control tree's order, as if it had been made with them.
    ControlWidget* BuildLate(ui::CControlUI* control, ControlWidget* parent);
    // The widgets of the children of `box` that show now and have none yet.
    void BuildShownChildren(ui::CControlUI* box, ControlWidget* widget);
    void Forget(ui::CControlUI* control);
    void SyncTree(ui::CControlUI* control);
    // The desktop's tray came, went or was replaced.
    void OnTrayHostChanged();
    StatusNotifierItem* MakeItem(ui::CTrayIcon* tray);
    // Whether QSystemTrayIcon shows `tray`: no StatusNotifier host shows it already.
    bool ShowsQtIcon(ui::CTrayIcon* tray) const;

    QHash<const ui::CWindowWnd*, WindowWidget*> windows_;
    QHash<const ui::CControlUI*, ControlWidget*> widgets_;
    QHash<const ui::CWindowWnd*, QMenu*> menus_;  // keyed by the menu window
    QHash<ui::CTrayIcon*, QSystemTrayIcon*> trays_;
    QHash<const ui::CTrayIcon*, StatusNotifierItem*> items_;
    int itemsMade_ = 0;
    std::unique_ptr<TrayWatch> trayWatch_;
    bool trayShown_ = false;  // the last answer the tray icons' windows were given
    FontConfigReader fonts_;
};

}  // namespace ui::qt
