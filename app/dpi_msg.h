// SPDX-License-Identifier: MIT
// The DPI display: a small borderless topmost tool window near the bottom right corner of the
// screen that shows "DPI :" and the DPI of the stage the mouse changed to. It does not take
// the focus, so a DPI press in the middle of a game or of typing leaves the keyboard where it
// was.
//
// Ownership: the object deletes itself after its final message; Open returns it to its owner,
// who may use it until `onGone` has been called with it (on the UI thread, from its final message).
// Threads: UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/label_ui.h"
#include "ui/window_impl_base.h"

namespace app {

// How long the display stays after the last change.
inline constexpr std::uint32_t kDpiDisplayMs = 2000;

class CDPIMsg final : public ui::WindowImplBase {
  public:
    // The text of the display for message 1291: "DPI :" and, when `wParam` says that `lParam`
    // is a DPI step, that step's DPI without a space (50 per step up to step 200, then 100 per
    // step above 100).
    static std::string DpiText(std::uintptr_t wParam, std::intptr_t lParam);

    // Shows a display with `text` owned by `owner`, without activating it. nullptr when no
    // window could be made (no event loop; the object is gone then).
    static CDPIMsg* Open(std::uintptr_t owner, std::string text,
                         std::function<void(CDPIMsg*)> onGone);

    const char* GetWindowClassName() const override { return "DPIWnd"; }
    // Replaces the text and shows it.
    void SetText(std::string text);
    const std::string& Text() const { return text_; }

    void OnFinalMessage(os::WindowHandle hwnd) override;

  protected:
    std::string GetSkinFile() override { return "DPImsg.xml"; }
    void InitWindow() override;

  private:
    CDPIMsg(std::string text, std::function<void(CDPIMsg*)> onGone)
        : text_(std::move(text)), onGone_(std::move(onGone)) {}
    ~CDPIMsg() override = default;

    std::string text_;
    std::function<void(CDPIMsg*)> onGone_;
    ui::CLabelUI* label_ = nullptr;
};

}  // namespace app
