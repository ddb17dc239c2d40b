// SPDX-License-Identifier: MIT
// The message box: a title and a message (both text keys of the language file, shown from its
// skin "msg.xml") and the buttons "btn_ok" (result 1) and "btn_cancel" (result 0). A question
// goes on only on 1; a notice ignores the result. A notice may carry a detail beneath its
// message: text already in the user's language (names the program made, such as buttons and
// profiles), one item a line; the box grows to hold it. It lives in the window library rather than
// with the main window because the device page's dialogs and the macro editor, which sit below
// the application shell, ask through it too.
//
// Use: construct, SetTitle / SetMessage, Create owned by the caller's window, CenterWindow,
// ShowModal; or Ask, which does all of that. Ownership: the caller owns the object (the
// self-delete flag is clear). Threads: UI thread only.
#pragma once

#include <string>

#include "os/message.h"
#include "ui/window_impl_base.h"

namespace ui {

class CMsgWnd : public WindowImplBase {
  public:
    const char* GetWindowClassName() const override { return "MsgWnd"; }

    void SetTitle(const std::string& key) { title_ = key; }
    void SetMessage(const std::string& key) { message_ = key; }
    // Literal text, not a key; lines separated by '\n'. Empty: none (the default).
    void SetDetail(const std::string& text) { detail_ = text; }

    // Runs a message box owned by `owner` and returns its result: 1 OK, 0 Cancel (also when
    // the box could not be shown).
    static int Ask(os::WindowHandle owner, const std::string& titleKey,
                   const std::string& messageKey, const std::string& detail = {});

    // The height the detail takes, in pixels at 100 %: each line as many rows as it needs at
    // a width the box's text always has room for.
    static int DetailHeight(const std::string& detail);

  protected:
    std::string GetSkinFile() override { return "msg.xml"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;

  private:
    std::string title_;
    std::string message_;
    std::string detail_;
    CControlUI* ok_ = nullptr;
    CControlUI* cancel_ = nullptr;
};

}  // namespace ui
