// SPDX-License-Identifier: MIT
#include "page/button_section.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "macro/macro_store.h"
#include "macro/unique_name.h"
#include "macro_ui/rv_5_macro_wnd.h"
#include "macro_ui/select_macro_wnd.h"
#include "macro_ui/shortcut_wnd.h"
#include "os/text.h"
#include "os/trace.h"
#include "page/button_functions.h"
#include "ui/menu_wnd.h"
#include "ui/view.h"

namespace page {

namespace {

// Keeps the captions of the button controls in step with the profile's slots and runs the menu
// that changes them. OpenMenu records the button and the profile; the chosen item comes later, by
// name, to AssignButtonFunction, which therefore relies on an earlier OpenMenu. The assignment is
// prepared on a copy, may wait for a modal dialog, and is checked against the left-click rule both
// before the dialog and again when it is written. Closing the macro editor leads to a rebind in
// the hub, after which captions, mouse and notice follow.
constexpr char kMenuSkin[] = "RV/RV_5/rv_5_menu.xml";
// The notice of buttons sent back to their factory function names this many profiles at most,
// each by this many characters at most, so that it stays a short list.
constexpr std::size_t kResetProfileLines = 4;
constexpr std::size_t kResetNameChars = 20;

}  // namespace

ButtonSection::~ButtonSection() {
    CloseMenu();
}

void ButtonSection::Bind(const NotifyBinder& bind) {
    ctx_.BindSectionSwitch(bind, "rv_5_check_button", "rv_5_hor_button");
    // Controls are numbered from 1 and slots from 0. Each handler captures its own k by value, as
    // the loop variable is gone when the click comes.
    for (int k = 0; k < kMenuButtons; ++k)
        bind(ui::kNotifyClick, Numbered("rv_5_btn_key_%d", k + 1),
             [this, k](ui::TNotifyUI&) { OpenMenu(k); });
    bind(ui::kNotifyClick, "rv_5_btn_macro", [this](ui::TNotifyUI&) { OpenMacroEditor(); });
}

void ButtonSection::OpenMacroEditor() const {
    macro::EditMacros(ctx_.MainWindow(), ctx_.Hub().Macros(), hooks_);
    // Whatever the editor did to the list, the buttons follow it.
    RebindMacroButtons();
}

void ButtonSection::Refresh(const model::ProfileSettings& profile) const {
    for (std::size_t k = 0; k < model::kButtonCount; ++k)
        UpdateButtonCaption(static_cast<int>(k), profile.buttons[k]);
}

void ButtonSection::UpdateButtonCaption(int k, const model::ButtonSlot& slot) const {
    if (k < 0 || k >= static_cast<int>(model::kButtonCount)) return;
    ui::CControlUI* caption = ctx_.Find(Numbered("rv_5_btn_key_%d", k + 1));
    if (caption == nullptr) return;
    const ButtonCaption shown = CaptionOf(slot);
    caption->SetResourceText(shown.languageText);
    caption->SetText(shown.text);
}

os::WindowHandle ButtonSection::MenuWindow() const {
    // menu_ is not cleared when the menu closes by itself, so the handle counts only while it
    // still names a window.
    return ui::CWindowWnd::FromHandle(menu_) != nullptr ? menu_ : 0;
}

void ButtonSection::CloseMenu() {
    // The cast gives null both for a handle without a window and for one that names another kind
    // of window, and then nothing is destroyed.
    if (auto* menu = dynamic_cast<ui::CMenuWnd*>(ui::CWindowWnd::FromHandle(menu_)))
        menu->DestroyMenu();
    menu_ = 0;
}

void ButtonSection::OpenMenu(int k) {
    if (k < 0 || k >= kMenuButtons) return;
    // Noted before the menu exists, because the choice arrives after this method has returned.
    lastButton_ = k;
    menuProfile_ = ctx_.Hub().CurrentProfileId();
    CloseMenu();
    const ui::CControlUI* caption = ctx_.Find(Numbered("rv_5_btn_key_%d", k + 1));
    const ui::CWindowWnd* window = ui::CWindowWnd::FromHandle(ctx_.MainWindow());
    if (caption == nullptr || window == nullptr) return;
    // The caption's rectangle counts from the window's corner and the menu's place from the
    // screen's, so the two are added. The anchor is the caption's top right corner.
    const ui::Rect page = window->GetWindowRect();
    const ui::Rect at = caption->GetPos();
    const ui::Point anchor{page.left + at.right, page.top + at.top};
    ui::CMenuWnd* menu =
        ui::CMenuWnd::CreateMenu(nullptr, kMenuSkin, anchor, ctx_.PaintManager(), nullptr,
                                 ui::eMenuAlignment_Left | ui::eMenuAlignment_Top);
    if (menu == nullptr) return;
    menu_ = menu->GetHWND();
    const int n = menu->GetVisibleItemCount();
    // Ten items give 22 * 10 + 4 = 224. With the button's top at 1000 on a screen 1080 high, 1224
    // is past the end, so the menu's top moves to 1000 - 220 + 21 = 801 and its bottom to 1025.
    const int height = kMenuItemHeight * n + kMenuFrame;
    ui::Point topLeft = anchor;
    // Near the bottom of the screen the menu goes up, so that its bottom edge lies a little
    // below the button's top edge.
    if (anchor.y + height >= ui::GetView().GetScreenSize().cy)
        topLeft.y = page.top + at.top - kMenuItemHeight * n + 21;
    // Whatever the screen, the menu stays on it.
    const ui::Rect placed = menu->GetWindowRect();
    // This uses the size the window really has, not the estimate above.
    topLeft = ui::KeptOnWorkArea(topLeft, {placed.Width(), placed.Height()});
    if (topLeft.x != placed.left || topLeft.y != placed.top) menu->MoveMenu(topLeft);
}

void ButtonSection::AssignButtonFunction(const std::string& name) {
    os::Trace("AssignButtonFunction %s\n", name.c_str());
    const std::optional<std::uint8_t> code = FunctionOfMenuItem(name);
    if (!code) return;
    // OpenMenu alone sets lastButton_ and turns away anything outside 0-11, so it can index the
    // slots unchecked.
    const int k = lastButton_;
    const auto at = static_cast<std::size_t>(k);
    device::DeviceHub& hub = ctx_.Hub();
    // The function belongs to the profile whose button was clicked, whichever is current by
    // the time the dialog closes (varokctl or the mouse may select another meanwhile).
    const device::DeviceHub::ProfileId profile =
        menuProfile_ != 0 ? menuProfile_ : hub.CurrentProfileId();
    model::ProfileSettings copy;
    if (!hub.CopyProfile(profile, copy)) {
        // Profile 0 stands for none at all and ends quietly; the notice is for a profile that has
        // gone since the menu was opened.
        if (profile != 0) ctx_.Tell("warning_title_text", "profile_gone_text");
        return;
    }

    // One left click must remain among the buttons the mouse reads, before any dialog.
    if (!model::KeepsLeftClick(copy, at, *code)) {
        ctx_.Tell("warning_title_text", "one_click_text");
        return;
    }

    // Starting from the stored slot carries over the fields that the new function does not set.
    model::ButtonSlot slot = copy.buttons[at];
    if (*code == model::kFunctionKeyCombo) {
        // A button that was no key combination opens the dialog without a key. The zero is stored
        // in the profile beforehand, so it stays there even if the dialog is cancelled.
        if (slot.function != model::kFunctionKeyCombo) {
            slot.keyCode = 0;
            hub.EditProfile(profile, [at](model::ProfileSettings& p) {
                p.buttons[at].keyCode = 0;
                return true;
            });
        }
        if (!AskKeyCombination(slot)) return;
    } else if (*code == model::kFunctionMacro) {
        if (!AskMacro(slot)) return;
    }
    // Set only after the dialogs: AskMacro reads the old function to tell whether the slot's macro
    // fields are a choice to start from.
    slot.function = *code;
    // The profile may have changed while the dialog was open: the rule holds for it as it is.
    bool refused = false;
    const bool current = ctx_.EditAfterDialog(profile, [&](model::ProfileSettings& p) {
        refused = !model::KeepsLeftClick(p, at, *code);
        if (!refused) p.buttons[at] = slot;
        return !refused;
    });
    // `refused` stays false if the edit never ran, so this notice speaks only for the left-click
    // rule.
    if (refused) ctx_.Tell("warning_title_text", "one_click_text");
    if (!current) return;
    ctx_.RequestApply();
    UpdateButtonCaption(k, slot);
}

// `slot` may be changed even when the result is false; the caller then drops its copy.
bool ButtonSection::AskKeyCombination(model::ButtonSlot& slot) const {
    macro::ShortcutChoice choice;
    choice.modifiers = slot.keyModifiers & 0x0F;
    choice.key = static_cast<std::uint8_t>(slot.keyCode & 0xFF);
    if (!macro::EditShortcut(ctx_.MainWindow(), hooks_, choice)) return false;
    // Only the low byte is replaced: keyCode 0x1204 with key 0x1D becomes 0x121D.
    slot.keyCode = (slot.keyCode & ~0xFFu) | choice.key;
    slot.keyModifiers = choice.modifiers;
    // No key and no modifier is no combination.
    return choice.modifiers != 0 || choice.key != 0;
}

bool ButtonSection::AskMacro(model::ButtonSlot& slot) const {
    const macro::MacroStore& macros = ctx_.Hub().Macros();
    macro::MacroChoice choice;
    if (slot.function == model::kFunctionMacro) {
        choice.index = slot.macroIndex;
        choice.loopMode = slot.macroLoopMode;
        choice.loopCount = slot.macroLoopCount;
    }
    if (!macro::PickMacro(ctx_.MainWindow(), macros, choice)) return false;
    // An index outside the list counts as no choice and must not reach At.
    if (choice.index < 0 || static_cast<std::size_t>(choice.index) >= macros.Size()) return false;
    const macro::MacroRecord& picked = macros.At(static_cast<std::size_t>(choice.index));
    slot.macroLoopMode = choice.loopMode;
    slot.macroLoopCount = choice.loopCount;
    slot.macroIndex = choice.index;
    // The caption is made from this name, not from the index, so the two have to change together.
    model::SetFixedText(slot.macroName, picked.Name());
    slot.macroActionCount = static_cast<std::uint16_t>(picked.ValidActionCount());
    slot.macroActions = picked.actions;
    return true;
}

void ButtonSection::RebindMacroButtons() const {
    const device::DeviceHub::MacroRebind rebind = ctx_.Hub().RebindMacroButtons();
    if (rebind.currentVisited) {
        model::ProfileSettings copy;
        if (ctx_.CopyCurrent(copy)) Refresh(copy);
        ctx_.RequestApply();
    }
    // Buttons reset in a profile that is not on show are reported too, even when the captions had
    // no need to change.
    if (!rebind.reset.empty())
        ctx_.Tell("warning_title_text", "macro_buttons_reset_text", ResetButtonsText(rebind.reset));
}

// Each run of neighbouring entries with the same profile makes one line, so the entries of a
// profile must stand together. Slots 1 and 4 of one profile are listed as 2 and 5.
std::string ButtonSection::ResetButtonsText(
    const std::vector<device::DeviceHub::ButtonReset>& reset) const {
    const model::ProfileList& profiles = ctx_.Hub().Profiles();
    // Only the profile on show goes without its name.
    const bool named = std::any_of(reset.begin(), reset.end(), [&](const auto& r) {
        return r.profile != ctx_.Hub().CurrentIndex();
    });
    const std::string buttons = Text("buttons_text");
    std::string text;
    std::size_t lines = 0;
    // The inner loop advances i. It takes at least the entry that `profile` was read from, so the
    // outer loop always ends.
    for (std::size_t i = 0; i < reset.size();) {
        const std::size_t profile = reset[i].profile;
        // A fifth profile gets no line of its own: one ellipsis stands for it and everything after
        // it.
        if (lines == kResetProfileLines) {
            text += "\n\u2026";
            break;
        }
        if (lines++ > 0) text += '\n';
        // A profile index beyond the list still gets its line, only without a name.
        if (named && profile < profiles.size()) {
            const std::u16string name = profiles[profile]->Name();
            const std::u16string_view cut = macro::TruncateName(name, kResetNameChars);
            text += os::Utf16ToUtf8(cut);
            if (cut.size() < name.size()) text += "\u2026";
            text += ": ";
        }
        text += buttons;
        for (bool first = true; i < reset.size() && reset[i].profile == profile; ++i) {
            text += first ? " " : ", ";
            text += std::to_string(reset[i].button + 1);
            first = false;
        }
    }
    return text;
}

}  // namespace page
