// SPDX-License-Identifier: MIT
// A key combination as users write it on a command line ("ctrl+shift+s", "alt+f4", "win+e"):
// modifier names and at most one key, joined by '+', without regard to ASCII case. The key is
// named by its place on a US keyboard, as the mouse stores it (a HID Keyboard/Keypad usage),
// whatever layout the desktop uses. Threads: any; no I/O.
#pragma once

#include <cstdint>
#include <string_view>

namespace macro {

// Modifier bits, as the button slot and the button report keep them.
inline constexpr std::uint8_t kModifierCtrl = 0x01;
inline constexpr std::uint8_t kModifierShift = 0x02;
inline constexpr std::uint8_t kModifierAlt = 0x04;
inline constexpr std::uint8_t kModifierWin = 0x08;

struct KeyCombination {
    std::uint8_t modifiers = 0;  // kModifier* bits
    std::uint8_t usage = 0;      // HID usage of the key; 0: modifiers only

    // Reads `text`: "ctrl", "control", "shift", "alt", "win", "super" or "meta" for the
    // modifiers, and one key: a letter, a digit, "f1"-"f24", "enter", "esc", "space", "tab",
    // "backspace", "delete", "insert", "home", "end", "pageup", "pagedown", "up", "down",
    // "left", "right", the punctuation keys by name or sign, "kp0"-"kp9" and the other keypad
    // keys, and a few more. False, with `out` unchanged, for an empty text or part ("ctrl++s"),
    // an unknown name, a second key, or a modifier named twice.
    static bool Parse(std::string_view text, KeyCombination& out);
};

}  // namespace macro
