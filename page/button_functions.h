// SPDX-License-Identifier: MIT
// The button menus and captions on the catalogue of button functions (model/button_functions.h):
// which code a menu item sets, which text key captions a code, and the caption a slot shows.
//
// Threads: the table and the lookups any thread; CaptionOf reads the loaded language, so UI
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/button_functions.h"
#include "model/profile_settings.h"

namespace page {

// The catalogue and the left-click rule live in the model, shared with varokctl.
using model::ButtonFunctionEntry;
using model::kButtonFunctions;
using model::kFunctionLeftClick;

// The code the menu item `name` sets, compared without regard to case. A name that begins
// with "rv_5" (in any case) but is not in the catalogue sets the left click; any other name
// sets nothing.
std::optional<std::uint8_t> FunctionOfMenuItem(std::string_view name);

// The text key that captions `code`; empty for a code outside the catalogue and for the
// composed captions of codes 16 and 17.
std::string_view CaptionKeyOf(std::uint8_t code);

// What a button's caption control shows.
struct ButtonCaption {
    // True: `text` is a key of the language file and the control shows that key's text in
    // whichever language is loaded. False: `text` is composed in the language loaded now
    // and must be built again after a language change.
    bool languageText = true;
    std::string text;  // UTF-8
};

// The caption of `slot`: the catalogue key, or for a key combination the modifier texts
// (Ctrl, Shift, Alt, Windows key, each followed by "+") and the key's name, or for a macro
// "assign_macro_text" followed by the macro's name.
ButtonCaption CaptionOf(const model::ButtonSlot& slot);

}  // namespace page
