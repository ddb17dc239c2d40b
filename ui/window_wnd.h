// SPDX-License-Identifier: MIT
// A top-level window of the library: a handle on the UI queue (os message layer), its screen
// rectangle, visibility and state, and the modal run. Subclasses handle messages in
// HandleMessage.
//
// Life: Create makes the handle (on the installed event loop's queue) and sends kMsgCreate;
// Close(result) posts kMsgClose, whose default handling destroys the window; DestroyWindow
// sends kMsgDestroy, drops the handle and then calls OnFinalMessage. The object may outlive its
// handle; deleting the object destroys a handle that still exists, without OnFinalMessage (a
// class with members the tree or its handlers use destroys its window in its own destructor,
// as WindowImplBase does).
//
// Ownership: the caller owns the object (a self-deleting window deletes itself in
// OnFinalMessage). The owner window is not owned.
// Threads: UI thread only, except that the handle may be posted and sent to from anywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "os/message.h"
#include "ui/ui_defs.h"

namespace ui {

class CPaintManagerUI;

class CWindowWnd : public os::MessageTarget {
  public:
    CWindowWnd();
    ~CWindowWnd() override;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    os::WindowHandle GetHWND() const { return hwnd_; }
    operator os::WindowHandle() const { return hwnd_; }
    // The window that exists under a handle (UI thread); nullptr when none.
    static CWindowWnd* FromHandle(os::WindowHandle hwnd);
    // The first existing window of that class name (UI thread); nullptr when none.
    static CWindowWnd* FindWindow(const std::string& className);

    // Makes the window (screen coordinates, `owner` 0 for none). Returns 0 when no event loop is
    // installed or the window exists already. Subclasses build their skin while handling
    // kMsgCreate, inside this call; kWsVisible in `style` shows the window afterwards.
    os::WindowHandle Create(os::WindowHandle owner, const std::string& title, std::uint32_t style,
                            std::uint32_t exStyle, int x = 0, int y = 0, int cx = 0, int cy = 0);
    os::WindowHandle Create(os::WindowHandle owner, const std::string& title, std::uint32_t style,
                            std::uint32_t exStyle, const Rect& rc);
    bool IsWindow() const { return hwnd_ != 0; }
    os::WindowHandle GetOwner() const { return owner_; }
    std::uint32_t GetExStyle() const { return exStyle_; }

    // Window class name (the single-instance lookup and traces use it).
    virtual const char* GetWindowClassName() const = 0;
    // The window's paint manager; nullptr for windows without a skin.
    virtual CPaintManagerUI* GetPaintManager() { return nullptr; }

    // Shows or hides (a hidden window keeps its handle).
    void ShowWindow(bool show = true, bool takeFocus = true);
    bool IsVisible() const { return visible_; }
    // Minimise and restore, as kMsgSysCommand with kScMinimize / kScRestore does.
    void Minimize();
    void Restore();
    bool IsMinimized() const { return minimized_; }
    // Brings the window to the front.
    void SetForeground();
    // As SetForeground, for a start the desktop launched: with the activation token (Wayland)
    // and the startup id (X11) it was given, either empty, so that the raise is allowed and the
    // launch feedback ends.
    void SetForeground(const std::string& activationToken, const std::string& startupId);
    bool IsEnabled() const { return enabled_; }
    void EnableWindow(bool enable);

    // Runs the window modally: shows it, disables the owner, dispatches every window's messages
    // (timers and posts to other windows included) until the window is destroyed, re-enables
    // the owner and returns the result given to Close. Returns -1 when the window does not
    // exist or the loop could not go on (see IEventLoop::RunModal).
    int ShowModal();
    // The innermost window whose modal run is going on; nullptr when none. Tests use it to act
    // on a dialog that the code under test opened.
    static CWindowWnd* CurrentModal();
    // Ends the window with `result` (the modal result): posts kMsgClose.
    void Close(int result = 1);
    // Destroys the window now: kMsgDestroy, the handle goes, then OnFinalMessage.
    void DestroyWindow();

    // Centres on the owner's rectangle when there is a visible owner, else on the work area.
    // Both keep the window on the work area, as far as it fits.
    void CenterWindow();
    // Moves the window in from wherever it was placed.
    void KeepOnWorkArea();
    // Screen rectangle of the whole window.
    Rect GetWindowRect() const { return rect_; }
    void MoveWindow(int x, int y, int cx, int cy);
    void MoveWindow(const Rect& rc) { MoveWindow(rc.left, rc.top, rc.Width(), rc.Height()); }
    void ResizeClient(int cx, int cy);
    // Position only.
    void SetWindowPos(int x, int y);

    const std::string& GetWindowText() const { return title_; }
    void SetWindowText(const std::string& title);
    // The icon: an image path relative to the skin folder.
    const std::string& GetIcon() const { return icon_; }
    void SetIcon(const std::string& image);

    os::LResult SendMessage(std::uint32_t message, os::WParam wParam = 0, os::LParam lParam = 0);
    bool PostMessage(std::uint32_t message, os::WParam wParam = 0, os::LParam lParam = 0);

    // Every message of the window. The default handles kMsgClose (destroys the window) and
    // kMsgSysCommand (minimise, restore, close); everything else returns 0.
    os::LResult HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) override;

  protected:
    // After the handle has gone. The default does nothing; a self-deleting window deletes
    // itself here and must not be touched afterwards.
    virtual void OnFinalMessage(os::WindowHandle hwnd);
    // After the window was shown, hidden, minimised or restored (IsVisible, IsMinimized say
    // which), by the program or the desktop. The default does nothing.
    virtual void OnShowStateChanged() {}
    // For destructors: destroys a window that still exists, without OnFinalMessage.
    void DestroyWithoutFinalMessage();

  private:
    struct ModalState;
    void Destroy(bool fromDestructor);
    std::shared_ptr<ModalState> modal_;

    os::WindowHandle hwnd_ = 0;
    os::WindowHandle owner_ = 0;
    std::uint32_t exStyle_ = 0;
    Rect rect_;
    std::string title_;
    std::string icon_;
    int modalResult_ = 0;
    bool visible_ = false;
    bool shownOnce_ = false;
    bool minimized_ = false;
    bool enabled_ = true;
    bool destroying_ = false;
};

}  // namespace ui
