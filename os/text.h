// SPDX-License-Identifier: MIT
// Conversions between the UTF-16 text of records and stores and the UTF-8 text of the
// window library, files and the command line. Invalid input is replaced by U+FFFD; nothing
// throws.
#pragma once

#include <string>
#include <string_view>

namespace os {

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Case-insensitive equality as names are compared (simple per-character folding of ASCII and
// the Latin, Greek and Cyrillic letters that have a one-to-one case pair).
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);
// `text` with every character folded as EqualsIgnoreCase folds it: two texts compare equal
// without regard to case exactly when their folded forms are equal, so a folded form can key
// a hash set of names.
std::u16string FoldCase(std::u16string_view text);
// `text` upper-cased byte by byte by the C library (the ASCII letters; other bytes stay in a
// UTF-8 locale). Device interface names are compared in this form.
std::string UpperCase(std::string text);
// ASCII-only case folding, for names that are ASCII by definition (command-line and menu names).
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

}  // namespace os
