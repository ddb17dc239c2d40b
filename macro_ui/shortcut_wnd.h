// SPDX-License-Identifier: MIT
// The shortcut editor: up to four modifiers ("check_flag_1".."4": Ctrl, Shift, Alt, Windows
// key) and one key. "btn_ok" ends it with 1; "btn_cancel", "btn_exit", the window's own close
// and Escape with 0.
//
// The key field, "edit_key", has the focus from the start but does not listen: Tab and
// Shift+Tab move on from it and Escape is Cancel, as everywhere. Enter or Space in it, or a
// click on it, starts listening; then every key is taken, Tab and Escape too, and the first key
// pressed, with the modifiers held down with it, is the combination: Ctrl+Shift+S ticks Ctrl and
// Shift, unticks the others, and sets S. A modifier pressed and released with no other key is a
// key of its own (Shift alone gives Left Shift), with the other modifiers still held. Listening
// stops with that combination, or when the field loses the focus. The line "label_key_state"
// says which of the two the field is in, and the field shows the key, or while listening a
// prompt to press one.
//
// Key capture: the hook library is installed for this window while the field listens and
// removed when it stops or the window goes; its HookEvents (press or release) give the keys.
// When the library cannot capture (an entry point is missing, or installhook gives 0, as on a
// desktop without X11), the keys that reach this window while the field listens give them
// instead (kMsgKeyDown / kMsgKeyUp from the view), and the window says that capture is limited
// to it ("label_capture_limited"). Captured keys are kept in this object only: nothing is
// traced or written anywhere.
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
    // Whether the key field listens for a combination.
    bool IsListening() const { return listening_; }

  protected:
    std::string GetSkinFile() override { return "shortcut.xml"; }
    void InitWindow() override;
    void OnClick(ui::TNotifyUI& msg) override;
    void Notify(ui::TNotifyUI& msg) override;
    os::LResult HandleCustomMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam,
                                    bool& handled) override;
    os::LResult OnDestroy(bool& handled) override;

  private:
    void StartListening();
    void StopListening();
    void InstallHook();
    void RemoveHook();
    // A key of either source went down or up while the field listens.
    void TakeKey(std::uint32_t virtualKey, bool pressed);
    // The field's combination is `virtualKey` with the modifiers held now.
    void SetCombination(std::uint32_t virtualKey);
    void ShowKey();
    void ShowState();
    void ShowCaptureLimited(bool limited);

    const platform::HookEntryPoints* hooks_ = nullptr;
    std::array<bool, kFlags> flags_{};
    std::uint8_t key_ = 0;
    // The library's hook is installed for this window (the field listens).
    bool hookInstalled_ = false;
    // The field listens and the library captures for it.
    bool capturing_ = false;
    bool listening_ = false;
    // The modifiers (flag indexes) held down since listening started, and the one pressed last
    // with no other key after it: released, it is the key.
    std::array<bool, kFlags> held_{};
    int lone_ = -1;
    bool captureLimited_ = false;
    ui::CControlUI* ok_ = nullptr;
    ui::CControlUI* cancel_ = nullptr;
    ui::CControlUI* exit_ = nullptr;
    std::array<ui::CCheckBoxUI*, kFlags> checks_{};
    ui::CEditUI* keyEdit_ = nullptr;
    ui::CControlUI* limitedNote_ = nullptr;
    ui::CControlUI* stateLine_ = nullptr;
};

// Runs the shortcut editor owned by `owner`, centred on it, starting from `choice`, with the
// hook library `hooks` (may be nullptr). On OK returns true and sets `choice`; on Cancel, or
// when the editor cannot be shown, returns false and leaves `choice` alone.
bool EditShortcut(os::WindowHandle owner, const platform::HookEntryPoints* hooks,
                  ShortcutChoice& choice);

}  // namespace macro
