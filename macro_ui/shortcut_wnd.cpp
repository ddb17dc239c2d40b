// SPDX-License-Identifier: MIT
#include "macro_ui/shortcut_wnd.h"

#include <string_view>

#include "macro/key_code_table.h"
#include "os/text.h"
#include "os/virtual_keys.h"
#include "ui/resource_manager.h"

namespace macro {

namespace {

std::u16string LanguageText(std::string_view key) {
    return os::Utf8ToUtf16(ui::CResourceManager::GetInstance()->GetText(std::string(key)));
}

bool CanCapture(const platform::HookEntryPoints* hooks) {
    return hooks != nullptr && hooks->CanCaptureKeys();
}

}  // namespace

bool EditShortcut(os::WindowHandle owner, const platform::HookEntryPoints* hooks,
                  ShortcutChoice& choice) {
    CShortcutWnd editor;
    editor.SetHooks(hooks);
    editor.SetModifiers(choice.modifiers);
    editor.SetKey(choice.key);
    // A run that could not finish is no choice.
    if (editor.RunDialog(owner) != 1) return false;
    choice = {editor.GetModifiers(), editor.GetKey()};
    return true;
}

CShortcutWnd::~CShortcutWnd() {
    // Here, while this class still handles the window's messages: the hook goes with it.
    DestroyWithoutFinalMessage();
}

void CShortcutWnd::SetModifiers(std::uint8_t modifiers) {
    for (int i = 0; i < kFlags; ++i) flags_[static_cast<std::size_t>(i)] = (modifiers >> i) & 1;
}

std::uint8_t CShortcutWnd::GetModifiers() const {
    std::uint8_t bits = 0;
    for (int i = 0; i < kFlags; ++i) {
        if (flags_[static_cast<std::size_t>(i)]) bits |= static_cast<std::uint8_t>(1u << i);
    }
    return bits;
}

void CShortcutWnd::InitWindow() {
    ok_ = m_pm.FindControl("btn_ok");
    cancel_ = m_pm.FindControl("btn_cancel");
    exit_ = m_pm.FindControl("btn_exit");
    for (int i = 0; i < kFlags; ++i) {
        auto* box = m_pm.FindControl<ui::CCheckBoxUI>("check_flag_" + std::to_string(i + 1));
        checks_[static_cast<std::size_t>(i)] = box;
        if (box != nullptr) box->SetCheck(flags_[static_cast<std::size_t>(i)], false);
    }
    keyEdit_ = m_pm.FindControl<ui::CEditUI>("edit_key");
    limitedNote_ = m_pm.FindControl("label_capture_limited");
    stateLine_ = m_pm.FindControl("label_key_state");
    ShowKey();
    ShowState();
    ShowCaptureLimited(!CanCapture(hooks_));
    // Ready for Enter at once; listening waits for it.
    if (keyEdit_ != nullptr) keyEdit_->SetFocus();
}

void CShortcutWnd::StartListening() {
    if (listening_ || keyEdit_ == nullptr) return;
    if (m_pm.GetFocus() != keyEdit_) keyEdit_->SetFocus();
    listening_ = true;
    held_ = {};
    lone_ = -1;
    InstallHook();
    ShowKey();
    ShowState();
}

void CShortcutWnd::StopListening() {
    if (!listening_) return;
    listening_ = false;
    RemoveHook();
    ShowKey();
    ShowState();
}

void CShortcutWnd::InstallHook() {
    capturing_ = false;
    if (!CanCapture(hooks_)) return;
    capturing_ = hooks_->installhook(GetHWND()) != 0;
    hookInstalled_ = true;
    hooks_->enablehook(1);
    // No X11 session: the library is there but sees no key.
    if (!capturing_) ShowCaptureLimited(true);
}

void CShortcutWnd::RemoveHook() {
    capturing_ = false;
    if (!hookInstalled_) return;
    hookInstalled_ = false;
    hooks_->removehook();
    hooks_->enablehook(0);
}

namespace {

// The flag a modifier key sets (0 Ctrl .. 3 Windows key), either side; -1 for other keys.
int ModifierFlag(std::uint32_t virtualKey) {
    namespace vk = os::vk;
    switch (virtualKey) {
        case vk::kControl:
        case vk::kLControl:
        case vk::kRControl:
            return 0;
        case vk::kShift:
        case vk::kLShift:
        case vk::kRShift:
            return 1;
        case vk::kMenu:
        case vk::kLMenu:
        case vk::kRMenu:
            return 2;
        case vk::kLWin:
        case vk::kRWin:
            return 3;
        default:
            return -1;
    }
}

}  // namespace

void CShortcutWnd::TakeKey(std::uint32_t virtualKey, bool pressed) {
    if (!listening_) return;
    const int flag = ModifierFlag(virtualKey);
    if (flag < 0) {
        // A release is of a key pressed before listening began (the Enter that started it).
        if (pressed) SetCombination(virtualKey);
        return;
    }
    const auto at = static_cast<std::size_t>(flag);
    if (pressed) {
        held_[at] = true;
        lone_ = flag;
        return;
    }
    held_[at] = false;
    if (lone_ == flag) SetCombination(virtualKey);
}

void CShortcutWnd::SetCombination(std::uint32_t virtualKey) {
    key_ = VirtualKeyToUsage(virtualKey).usage;
    flags_ = held_;
    for (int i = 0; i < kFlags; ++i) {
        if (ui::CCheckBoxUI* box = checks_[static_cast<std::size_t>(i)])
            box->SetCheck(flags_[static_cast<std::size_t>(i)], false);
    }
    StopListening();
}

void CShortcutWnd::ShowKey() {
    if (keyEdit_ == nullptr) return;
    keyEdit_->SetText(os::Utf16ToUtf8(listening_ ? LanguageText("shortcut_press_keys_text")
                                                 : UsageText(key_, LanguageText)));
}

void CShortcutWnd::ShowState() {
    if (stateLine_ != nullptr)
        stateLine_->SetText(listening_ ? "shortcut_listening_text" : "shortcut_hint_text");
}

void CShortcutWnd::ShowCaptureLimited(bool limited) {
    captureLimited_ = limited;
    if (limitedNote_ != nullptr) limitedNote_->SetVisible(limited);
}

void CShortcutWnd::OnClick(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender == nullptr) return;
    if (sender == ok_) {
        Close(1);
    } else if (sender == cancel_ || sender == exit_) {
        Close(0);
    } else if (sender == keyEdit_) {
        StartListening();
    }
}

void CShortcutWnd::Notify(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender != nullptr && sender == keyEdit_ && msg.sType == ui::kNotifyKillFocus) {
        StopListening();
        return;
    }
    if (sender != nullptr && msg.sType == ui::kNotifyCheckClick) {
        for (int i = 0; i < kFlags; ++i) {
            ui::CCheckBoxUI* box = checks_[static_cast<std::size_t>(i)];
            if (box != nullptr && sender == box) {
                flags_[static_cast<std::size_t>(i)] = box->GetCheck();
                return;
            }
        }
    }
    WindowImplBase::Notify(msg);
}

os::LResult CShortcutWnd::HandleCustomMessage(std::uint32_t message, os::WParam wParam,
                                              os::LParam lParam, bool& handled) {
    handled = false;
    if (message == platform::kMsgHookEvent) {
        handled = true;
        // Only while listening: an event still queued when it stopped is no key the user gave
        // the field.
        if (capturing_ && wParam < platform::kHookVirtualKeyEnd)
            TakeKey(static_cast<std::uint32_t>(wParam), lParam == 0);
        return 0;
    }
    if (message != ui::kMsgKeyDown && message != ui::kMsgKeyUp) return 0;
    if (keyEdit_ == nullptr || m_pm.GetFocus() != keyEdit_) return 0;
    const bool pressed = message == ui::kMsgKeyDown;
    if (!listening_) {
        // Enter and Space start listening; every other key does what it does in any dialog.
        if (wParam != os::vk::kReturn && wParam != os::vk::kSpace) return 0;
        handled = true;
        if (pressed && (lParam & ui::kKeyRepeat) == 0) StartListening();
        return 1;
    }
    // Every key while listening is the field's, Escape and Tab too. A capturing library
    // reports it itself; taking it here as well would count it twice. A held key's repeats
    // are no new press.
    handled = true;
    if (!capturing_ && wParam < platform::kHookVirtualKeyEnd &&
        !(pressed && (lParam & ui::kKeyRepeat) != 0))
        TakeKey(static_cast<std::uint32_t>(wParam), pressed);
    return 1;
}

os::LResult CShortcutWnd::OnDestroy(bool& handled) {
    // The field may still listen when OK or Cancel closes the window; the hook must not
    // outlive it.
    RemoveHook();
    return WindowImplBase::OnDestroy(handled);
}

}  // namespace macro
