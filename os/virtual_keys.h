// SPDX-License-Identifier: MIT
// Windows virtual-key codes. The key capture reports keys with these values, the key code
// table is written in them, and the keyboard layer maps them to and from scan codes.
#pragma once

#include <cstdint>

namespace os::vk {

// Gives names to key codes as plain integers, with no logic or state of its own. Digits, letters,
// numeric keypad digits and function keys are contiguous runs of which only the first code is
// named; the others are reached by adding an offset.
inline constexpr std::uint32_t kBack = 0x08;
inline constexpr std::uint32_t kTab = 0x09;
inline constexpr std::uint32_t kReturn = 0x0D;
inline constexpr std::uint32_t kShift = 0x10;
inline constexpr std::uint32_t kControl = 0x11;
// The Alt key, on either side; the context menu key is kApps.
inline constexpr std::uint32_t kMenu = 0x12;
inline constexpr std::uint32_t kPause = 0x13;
inline constexpr std::uint32_t kCapital = 0x14;
inline constexpr std::uint32_t kEscape = 0x1B;
inline constexpr std::uint32_t kSpace = 0x20;
// Page Up, with Page Down next.
inline constexpr std::uint32_t kPrior = 0x21;
inline constexpr std::uint32_t kNext = 0x22;
inline constexpr std::uint32_t kEnd = 0x23;
inline constexpr std::uint32_t kHome = 0x24;
inline constexpr std::uint32_t kLeft = 0x25;
inline constexpr std::uint32_t kUp = 0x26;
inline constexpr std::uint32_t kRight = 0x27;
inline constexpr std::uint32_t kDown = 0x28;
inline constexpr std::uint32_t kPrint = 0x2A;
// The Print Screen key; kPrint is a separate code.
inline constexpr std::uint32_t kSnapshot = 0x2C;
inline constexpr std::uint32_t kInsert = 0x2D;
// Equals the ASCII code of '.', but the period key is kOemPeriod, so characters cannot stand in
// for key codes in general.
inline constexpr std::uint32_t kDelete = 0x2E;
inline constexpr std::uint32_t k0 = 0x30;  // '0'-'9' are 0x30-0x39
// Letters use their capital's ASCII code: 'C' is kA + 2 = 0x43. A small 'a', 0x61, would instead
// mean keypad 1.
inline constexpr std::uint32_t kA = 0x41;  // 'A'-'Z' are 0x41-0x5A
inline constexpr std::uint32_t kLWin = 0x5B;
inline constexpr std::uint32_t kRWin = 0x5C;
inline constexpr std::uint32_t kApps = 0x5D;
inline constexpr std::uint32_t kNumpad0 = 0x60;  // VK_NUMPAD0-9 are 0x60-0x69
inline constexpr std::uint32_t kMultiply = 0x6A;
inline constexpr std::uint32_t kAdd = 0x6B;
inline constexpr std::uint32_t kSeparator = 0x6C;
inline constexpr std::uint32_t kSubtract = 0x6D;
inline constexpr std::uint32_t kDecimal = 0x6E;
inline constexpr std::uint32_t kDivide = 0x6F;
// F5 is kF1 + 4 = 0x74.
inline constexpr std::uint32_t kF1 = 0x70;  // VK_F1-F24 are 0x70-0x87
inline constexpr std::uint32_t kNumLock = 0x90;
inline constexpr std::uint32_t kScroll = 0x91;
// From here to kRMenu the codes tell left from right; they differ from kShift, kControl and kMenu,
// so a test for one form does not match the other.
inline constexpr std::uint32_t kLShift = 0xA0;
inline constexpr std::uint32_t kRShift = 0xA1;
inline constexpr std::uint32_t kLControl = 0xA2;
inline constexpr std::uint32_t kRControl = 0xA3;
inline constexpr std::uint32_t kLMenu = 0xA4;
inline constexpr std::uint32_t kRMenu = 0xA5;
inline constexpr std::uint32_t kVolumeMute = 0xAD;
inline constexpr std::uint32_t kMediaPlayPause = 0xB3;
// The characters noted on these keys hold for a US layout; other layouts may put different ones
// there.
inline constexpr std::uint32_t kOem1 = 0xBA;  // ';' on a US keyboard
inline constexpr std::uint32_t kOemPlus = 0xBB;
inline constexpr std::uint32_t kOemComma = 0xBC;
inline constexpr std::uint32_t kOemMinus = 0xBD;
inline constexpr std::uint32_t kOemPeriod = 0xBE;
inline constexpr std::uint32_t kOem2 = 0xBF;  // '/'
inline constexpr std::uint32_t kOem3 = 0xC0;  // '`'
inline constexpr std::uint32_t kOem4 = 0xDB;  // '['
inline constexpr std::uint32_t kOem5 = 0xDC;  // '\'
inline constexpr std::uint32_t kOem6 = 0xDD;  // ']'
inline constexpr std::uint32_t kOem7 = 0xDE;  // '\''
inline constexpr std::uint32_t kOem8 = 0xDF;
inline constexpr std::uint32_t kOem102 = 0xE2;  // the extra key beside left Shift
inline constexpr std::uint32_t kOemAttn = 0xF0;

}  // namespace os::vk
