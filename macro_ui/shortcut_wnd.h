// SPDX-License-Identifier: MIT
// The shortcut editor: up to four modifiers ("check_flag_1".."4": Ctrl, Shift, Alt, Windows
// key) and one key, taken by pressing it while "edit_key" has the focus. A modifier key pressed
// there is a key like any other (Shift gives Left Shift); only the check boxes set modifiers.
// "btn_ok" ends it with 1; "btn_cancel", "btn_exit", the window's own close and Escape outside
// the key field with 0 (in the key field Escape is a key to take).
//
// Key capture: the hook library is installed for this window while "edit_key" has the focus
// and removed when it loses the focus or the window goes; its HookEvents (press or release
// alike) set the key. When the library cannot capture (an entry point is missing, or
// installhook gives 0, as on a desktop without X11), the keys that reach this window while the
// field has the focus set the key instead (kMsgKeyDown / kMsgKeyUp from the view), and the
// window says that capture is limited to it ("label_capture_limited"). Captured keys are kept
// in this object only: nothing is traced or written anywhere.
//
// Use: EditShortcut, or construct, SetHooks / SetModifiers / SetKey, Create owned by the
// caller's window, ShowModal, and on 1 read GetModifiers / GetKey. Ownership: the caller owns
// the object (it never deletes itself); the hook table is not owned and must outlive the
// window. Threads: UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "macro/key_combination.h"
#include "os/message.h"
#include "platform/hook_entry_points.h"
#include "ui/check_box_ui.h"
#include "ui/edit_ui.h"
#include "ui/window_impl_base.h"

namespace macro {

// A key combination: the modifier bits above and the key's HID usage (0 = none).
struct ShortcutChoice {
    std::uint8_t modifiers = 0;
    std::uint8_t key = 0;
};

class CShortcutWnd : public ui::WindowImplBase {
  public:
    static constexpr int kFlags = 4;

    ~CShortcutWnd() override;

    const char* GetWindowClassName() const override { return "ShortcutWnd"; }

    // The hook library's entry points; nullptr (or missing entries) for none.
    void SetHooks(const platform::HookEntryPoints* hooks) { hooks_ = hooks; }
    // Bits 0-3 set the four flags; higher bits are no modifier and are dropped.
    void SetModifiers(std::uint8_t modifiers);
    // HID usage of the starting key; 0 = none.
    void SetKey(std::uint8_t usage) { key_ = usage; }

    // Flag `index` (0 Ctrl .. 3 Windows key) as bit `index`.
    std::uint8_t GetModifiers() const;
    std::uint8_t GetKey() const { return key_; }
    // Whether keys are taken only from this window (the note is shown).
    bool IsCaptureLimited() const { return captureLimited_; }

  protected:
    std::string GetSkinFile() override { return "shortcut.xml"; }
    void InitWindow() override;
    void OnClick(ui::TNotifyUI& msg) override;
    void Notify(ui::TNotifyUI& msg) override;
    os::LResult HandleCustomMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam,
                                    bool& handled) override;
    os::LResult OnDestroy(bool& handled) override;

  private:
    void InstallHook();
    void RemoveHook();
    // A key of either source went down or up.
    void TakeKey(std::uint32_t virtualKey);
    void ShowKey();
    void ShowCaptureLimited(bool limited);

    const platform::HookEntryPoints* hooks_ = nullptr;
    std::array<bool, kFlags> flags_{};
    std::uint8_t key_ = 0;
    // The library's hook is installed for this window (the field has the focus).
    bool hookInstalled_ = false;
    // The field has the focus and the library captures for it.
    bool capturing_ = false;
    bool captureLimited_ = false;
    ui::CControlUI* ok_ = nullptr;
    ui::CControlUI* cancel_ = nullptr;
    ui::CControlUI* exit_ = nullptr;
    std::array<ui::CCheckBoxUI*, kFlags> checks_{};
    ui::CEditUI* keyEdit_ = nullptr;
    ui::CControlUI* limitedNote_ = nullptr;
};

// Runs the shortcut editor owned by `owner`, centred on it, starting from `choice`, with the
// hook library `hooks` (may be nullptr). On OK returns true and sets `choice`; on Cancel, or
// when the editor cannot be shown, returns false and leaves `choice` alone.
bool EditShortcut(os::WindowHandle owner, const platform::HookEntryPoints* hooks,
                  ShortcutChoice& choice);

}  // namespace macro
