// SPDX-License-Identifier: MIT
// The view: whoever shows the control tree on a screen (the Qt view in ui/qt/). The library
// calls it on every change of a control, window, menu or tray icon, so that it can mirror the
// tree; it answers the few questions only a screen can answer. Headless, the default view does
// nothing and answers with a fixed 1920 x 1080 screen.
//
// Ownership: SetView does not take ownership; the view must outlive its installation.
// Threads: UI thread only; every call comes from the UI thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/control_ui.h"
#include "ui/ui_defs.h"

namespace ui {

class CWindowWnd;
class CMenuWnd;
class CTrayIcon;
class CPaintManagerUI;

class IView {
  public:
    virtual ~IView() = default;

    // --- Controls ---
    // A property of `control` changed (see ui::Property).
    virtual void OnControlChanged(CControlUI* /*control*/, Property /*what*/) {}
    // `child` entered `parent` at `index` (the tree of a window being built is announced once,
    // by OnWindowSkin, not child by child).
    virtual void OnControlAdded(CContainerUI* /*parent*/, CControlUI* /*child*/, int /*index*/) {}
    // `child` is about to leave its parent and be deleted; forget it.
    virtual void OnControlRemoved(CContainerUI* /*parent*/, CControlUI* /*child*/) {}

    // --- Windows ---
    // The window got its handle (its skin is not built yet).
    virtual void OnWindowCreated(CWindowWnd* /*window*/) {}
    // The window's skin was built and attached to its paint manager (before its init hook).
    virtual void OnWindowSkin(CWindowWnd* /*window*/) {}
    // About to be destroyed: its handle goes after this call and its tree with the window
    // object (changes to that tree may still be reported until then; ignore them). May come
    // from a destructor: use `window` as a key only, call nothing on it.
    virtual void OnWindowDestroyed(CWindowWnd* /*window*/) {}
    virtual void OnWindowShow(CWindowWnd* /*window*/, bool /*visible*/) {}
    // Whether the view posts kMsgFirstFrame to a window itself, once it has painted the
    // window's first frame after it was shown. A view that paints nothing leaves it to the
    // window, which posts it when it is first shown.
    virtual bool ReportsFirstFrame() const { return false; }
    // Screen rectangle of the whole window changed.
    virtual void OnWindowMove(CWindowWnd* /*window*/, Rect /*rc*/) {}
    virtual void OnWindowMinimized(CWindowWnd* /*window*/, bool /*minimized*/) {}
    virtual void OnWindowTitle(CWindowWnd* /*window*/) {}
    virtual void OnWindowIcon(CWindowWnd* /*window*/) {}
    // Bring to the front and activate.
    virtual void OnWindowActivate(CWindowWnd* /*window*/) {}
    // An activation asked for by another start of the program, with what the desktop gave it
    // (CWindowWnd::SetForeground).
    virtual void OnWindowActivateLaunched(CWindowWnd* window, const std::string& /*token*/,
                                          const std::string& /*startupId*/) {
        OnWindowActivate(window);
    }
    virtual void OnWindowEnabled(CWindowWnd* /*window*/, bool /*enabled*/) {}
    // A modal run of `window` starts (its owner is disabled) or ends.
    virtual void OnModalStart(CWindowWnd* /*window*/) {}
    virtual void OnModalEnd(CWindowWnd* /*window*/) {}
    // The paint manager asked for a repaint (Invalidate) or an immediate update (UpdateNow).
    virtual void OnInvalidate(CPaintManagerUI* /*manager*/) {}
    virtual void OnUpdate(CPaintManagerUI* /*manager*/) {}

    // --- Menus and the tray ---
    // A menu window was opened at its position (it is also a window: OnWindowCreated etc.
    // came first) or its items or size changed.
    virtual void OnMenuPopup(CMenuWnd* /*menu*/) {}
    virtual void OnTrayChanged(CTrayIcon* /*tray*/) {}
    virtual void OnTrayRemoved(CTrayIcon* /*tray*/) {}

    // --- Questions ---
    virtual Size GetScreenSize() { return {1920, 1080}; }
    // The desktop's work area (the screen without panels).
    virtual Rect GetWorkArea() { return {0, 0, 1920, 1040}; }
    virtual Point GetCursorPos() { return {}; }
    // Whether the desktop shows tray icons now (headless: yes). When the answer changes while
    // the program runs, the view tells every tray icon (CTrayIcon::OnTrayAvailability).
    virtual bool IsTrayAvailable() { return true; }
};

// The current view (never null: the headless default when none is installed).
IView& GetView();
// Installs `view`; nullptr goes back to the headless default.
void SetView(IView* view);
// Where a window of `size` meant to have its top-left corner at `topLeft` goes so that it lies
// on the current view's work area: moved in as far as it fits, and with its top-left corner on
// the work area when it is larger.
Point KeptOnWorkArea(Point topLeft, Size size);

}  // namespace ui
