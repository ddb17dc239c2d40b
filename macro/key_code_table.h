// SPDX-License-Identifier: MIT
// The one table between Windows virtual keys, HID Keyboard/Keypad usages and PC set-1 scan
// codes, the translation of a captured virtual key into the byte the mouse stores, and the
// display text of such a byte.
//
// Key and button bytes: 0x00 no key; 0x04-0xE7 HID usages; 0xF1-0xF5 the mouse buttons
// (left, right, middle, backward, forward); 0xF6 a cursor move; the OEM virtual keys 0xF0-0xF4,
// 0xF7 and 0xF8 pass through as their own value.
//
// Texts come from the caller's language lookup (a text key such as "key_F1" in, the text of
// the loaded language out), so that this code does not depend on the window library. Keys
// are translated on os::KeyboardLayout::Current() unless a layout is given.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "os/keyboard_layout.h"

namespace macro {

using TextLookup = std::function<std::u16string(std::string_view key)>;

struct KeyCodeRow {
    std::uint32_t virtualKey;
    std::uint32_t usage;
    std::uint32_t scanCode;  // set-1 make code; 0 = none
};

inline constexpr std::size_t kKeyCodeRows = 112;
// Searches run from the first row and take the first match.
extern const std::array<KeyCodeRow, kKeyCodeRows> KeyCodeTable;

inline constexpr std::uint8_t kLeftButtonCode = 0xF1;
inline constexpr std::uint8_t kRightButtonCode = 0xF2;
inline constexpr std::uint8_t kMiddleButtonCode = 0xF3;
inline constexpr std::uint8_t kBackwardButtonCode = 0xF4;
inline constexpr std::uint8_t kForwardButtonCode = 0xF5;

struct KeyUsage {
    bool found = false;
    std::uint8_t usage = 0;  // 0 when not found
};

// The usage of a virtual key. Keys of the main block and F1-F12 are translated by position:
// the scan code the layout gives the key decides, so that a physical key gives the same
// usage on every layout.
KeyUsage VirtualKeyToUsage(std::uint32_t virtualKey, const os::KeyboardLayout* layout = nullptr);

// The display text of a key or button byte; empty for bytes that have none. Not traced: the
// keys shown are often keys just captured or recorded, and the trace must not log them.
std::u16string UsageText(std::uint8_t code, const TextLookup& lookup,
                         const os::KeyboardLayout* layout = nullptr);

// The display text of a virtual key: a language text for named keys, else what the key
// types on the layout (upper-cased; a dead key gives its accent; empty when nothing).
std::u16string VirtualKeyText(std::uint32_t virtualKey, const TextLookup& lookup,
                              const os::KeyboardLayout* layout = nullptr);

}  // namespace macro
