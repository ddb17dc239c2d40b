// SPDX-License-Identifier: MIT
// Filters that keep numeric edit fields numeric. Each runs on the field's text and caret
// after every change of the text; binding them to edit controls is the windows' business.
// Text is UTF-8; the caret counts characters.
#pragma once

#include <cstddef>
#include <string>

namespace macro {

// Removes every character that is not '0'-'9'. When anything was removed, `text` becomes
// the rest and `caret` its end, and the result is true; otherwise neither is touched.
bool FilterDigits(std::string& text, std::size_t& caret);
// As FilterDigits, keeping '-' as well, wherever it stands (reading the number later stops
// at the first character that does not belong to it).
bool FilterSignedDigits(std::string& text, std::size_t& caret);

}  // namespace macro
