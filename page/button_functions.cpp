// SPDX-License-Identifier: MIT
#include "page/button_functions.h"

#include <span>

#include "macro/key_code_table.h"
#include "os/text.h"
#include "page/page_context.h"

namespace page {

namespace {

// Turns menu item names into function codes and button slots into captions. Plain functions are
// looked up in the catalogue and captioned by key, while key combinations and macros get a text
// put together on the spot. That text is UTF-8; key and macro names arrive as UTF-16 and are
// converted on the way, and this adapter lets UsageText fetch language texts in its own encoding.
std::u16string LanguageText(std::string_view key) {
    return os::Utf8ToUtf16(Text(std::string(key).c_str()));
}

std::string KeyComboCaption(const model::ButtonSlot& slot) {
    static constexpr struct {
        std::uint8_t bit;
        const char* key;
    } kModifiers[] = {
        {0x01, "keyboard_ctrl_text"},
        {0x02, "keyboard_shift_text"},
        {0x04, "keyboard_alt_text"},
        {0x08, "keyboard_win_text"},
    };
    std::string text;
    // The table's order sets the order of the texts: keyModifiers 0x05 gives the Ctrl text, "+",
    // the Alt text, "+".
    for (const auto& modifier : kModifiers) {
        if ((slot.keyModifiers & modifier.bit) != 0) text += Text(modifier.key) + "+";
    }
    const auto usage = static_cast<std::uint8_t>(slot.keyCode & 0xFF);
    return text + os::Utf16ToUtf8(macro::UsageText(usage, LanguageText));
}

std::string MacroCaption(const model::ButtonSlot& slot) {
    // FixedText stops at the field's end when a damaged record leaves out the terminator.
    return Text("assign_macro_text") +
           os::Utf16ToUtf8(model::FixedText(std::span<const char16_t>(slot.macroName)));
}

}  // namespace

std::optional<std::uint8_t> FunctionOfMenuItem(std::string_view name) {
    // The catalogue goes first, so that a listed name keeps its own code and only the leftovers
    // reach the prefix rule.
    for (const ButtonFunctionEntry& entry : kButtonFunctions) {
        if (entry.menuItem != nullptr && os::EqualsIgnoreAsciiCase(entry.menuItem, name))
            return entry.code;
    }
    static constexpr std::string_view kPrefix = "rv_5";
    if (name.size() >= kPrefix.size() &&
        os::EqualsIgnoreAsciiCase(name.substr(0, kPrefix.size()), kPrefix))
        return kFunctionLeftClick;
    return std::nullopt;
}

std::string_view CaptionKeyOf(std::uint8_t code) {
    const ButtonFunctionEntry* entry = model::ButtonFunctionOf(code);
    // A string_view must not be built from a null captionKey, hence the empty one.
    return entry != nullptr && entry->captionKey != nullptr ? entry->captionKey
                                                            : std::string_view();
}

ButtonCaption CaptionOf(const model::ButtonSlot& slot) {
    switch (slot.function) {
        case model::kFunctionKeyCombo:
            return {false, KeyComboCaption(slot)};
        case model::kFunctionMacro:
            return {false, MacroCaption(slot)};
        default:
            return {true, std::string(CaptionKeyOf(slot.function))};
    }
}

}  // namespace page
