// SPDX-License-Identifier: MIT
// The skinned window every window of the program derives from: it builds its skin file into
// its paint manager when created, calls the initialisation hook, receives the notifications of
// its controls (and routes those of virtual windows through its notification pump), and hands
// its messages to HandleCustomMessage before the library's own handling.
//
// A subclass names its window class (GetWindowClassName) and its skin file (GetSkinFile,
// relative to the skin folder, CPaintManagerUI::GetResourcePath) and overrides InitWindow,
// OnClick, Notify and HandleCustomMessage as it needs.
//
// Ownership: the caller owns the object unless it deletes itself in OnFinalMessage.
// Threads: UI thread only.
#pragma once

#include <string>

#include "ui/dialog_builder.h"
#include "ui/notify_pump.h"
#include "ui/paint_manager_ui.h"
#include "ui/window_wnd.h"

namespace ui {

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IDialogBuilderCallback {
  public:
    WindowImplBase();
    ~WindowImplBase() override;

    // The initialisation hook: runs once the skin is built and attached, inside Create.
    virtual void InitWindow() {}
    // The default does nothing (the caller owns the window object).
    void OnFinalMessage(os::WindowHandle hwnd) override;
    // The default: "click" goes to OnClick; every notification then goes through the pump
    // (virtual windows, then the bound handlers).
    void Notify(TNotifyUI& msg) override;
    // The default closes the window with 0 for the conventional close button names
    // ("closebtn"), minimises for "minbtn", and does nothing else.
    virtual void OnClick(TNotifyUI& msg);
    // The buttons that Enter and Escape press while the window runs modally: Enter the default
    // button, Escape the cancel button, each by a click as the user's own (so that the dialog's
    // checks run and a disabled or hidden button does nothing). The defaults take the first of
    // the conventional names that is in the skin: "btn_ok", "confirm_btn" for Enter;
    // "btn_cancel", "cancel_btn", "btn_exit", "closebtn" for Escape. Without a default button
    // Enter goes on to the focused control; without a usable cancel button Escape closes the
    // dialog with 0. A window that needs a key itself (a key field, a recording)
    // takes it in HandleCustomMessage, which sees it first.
    virtual CControlUI* GetDefaultButton();
    virtual CControlUI* GetCancelButton();

    CPaintManagerUI* GetPaintManager() override { return &m_pm; }
    // Whether the skin was found and built.
    bool IsSkinLoaded() const { return m_pm.GetRoot() != nullptr; }

    // Runs the window as a modal dialog owned by `owner`: made at `place` (its skin's size when
    // the size is 0), centred on the owner when `centre`, kept on the work area either way,
    // brought to the front, run, then destroyed. The result given to Close; -1 when the window
    // could not be made, or when its skin is missing (an empty modal window would have no way
    // to be ended).
    int RunDialog(os::WindowHandle owner, const Rect& place = {0, 0, 800, 800}, bool centre = true);

    os::LResult HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) override;

  protected:
    // Enter or Escape in a modal run: presses the default or cancel button. True when the key
    // was taken.
    bool OnDialogKey(std::uint32_t virtualKey);
    // Folder of the skin file inside the skin folder ("" = the skin folder itself).
    virtual std::string GetSkinFolder() { return {}; }
    virtual std::string GetSkinFile() = 0;
    // Custom controls of the skin; nullptr for the library's own kinds.
    CControlUI* CreateControl(const std::string& kind) override;
    // Every message comes here first (after OnDestroy for kMsgDestroy), except kMsgCreate and
    // the paint manager's own messages (its kMsgManager and control timers); set `handled` to
    // stop the library's own handling. Window timers (kMsgTimer with the window's ids) arrive
    // here too.
    virtual os::LResult HandleCustomMessage(std::uint32_t message, os::WParam wParam,
                                            os::LParam lParam, bool& handled);
    // kMsgCreate: builds the skin, sizes the window to the skin's size, calls InitWindow.
    virtual os::LResult OnCreate(bool& handled);
    // kMsgDestroy; the window still has its handle and tree.
    virtual os::LResult OnDestroy(bool& handled);

    CPaintManagerUI m_pm;
};

}  // namespace ui
