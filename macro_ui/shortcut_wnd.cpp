// SPDX-License-Identifier: MIT
#include "macro_ui/shortcut_wnd.h"

#include <string_view>

#include "macro/key_code_table.h"
#include "os/text.h"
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
    ShowKey();
    ShowCaptureLimited(!CanCapture(hooks_));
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

void CShortcutWnd::TakeKey(std::uint32_t virtualKey) {
    key_ = VirtualKeyToUsage(virtualKey).usage;
    ShowKey();
}

void CShortcutWnd::ShowKey() {
    if (keyEdit_ != nullptr) keyEdit_->SetText(os::Utf16ToUtf8(UsageText(key_, LanguageText)));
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
    }
}

void CShortcutWnd::Notify(ui::TNotifyUI& msg) {
    ui::CControlUI* sender = msg.pSender;
    if (sender != nullptr && sender == keyEdit_) {
        if (msg.sType == ui::kNotifySetFocus) {
            InstallHook();
            return;
        }
        if (msg.sType == ui::kNotifyKillFocus) {
            RemoveHook();
            return;
        }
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

os::LResult CShortcutWnd::HandleCustomMessage(std::uint32_t message, os::WParam wParam, os::LParam,
                                              bool& handled) {
    handled = false;
    if (message == platform::kMsgHookEvent) {
        handled = true;
        // Only while the field has the focus: an event still queued when it lost the focus is
        // no key the user gave the field.
        if (capturing_ && wParam < platform::kHookVirtualKeyEnd)
            TakeKey(static_cast<std::uint32_t>(wParam));
        return 0;
    }
    if (message != ui::kMsgKeyDown && message != ui::kMsgKeyUp) return 0;
    if (keyEdit_ != nullptr && m_pm.GetFocus() == keyEdit_) {
        // Every key in the field is the key to take, Escape and Tab too. A capturing library
        // reports it itself; taking it here as well would count it twice.
        handled = true;
        if (!capturing_ && wParam < platform::kHookVirtualKeyEnd)
            TakeKey(static_cast<std::uint32_t>(wParam));
        return 1;
    }
    return 0;
}

os::LResult CShortcutWnd::OnDestroy(bool& handled) {
    // The field keeps the focus up to the end when OK or Cancel closes the window; the hook
    // must not outlive it.
    RemoveHook();
    return WindowImplBase::OnDestroy(handled);
}

}  // namespace macro
