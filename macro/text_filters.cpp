// SPDX-License-Identifier: MIT
#include "macro/text_filters.h"

#include <algorithm>

namespace macro {

namespace {

template <typename Keep>
bool Filter(std::string& text, std::size_t& caret, Keep keep) {
    // Every byte of a multi-byte UTF-8 character is >= 0x80 and is removed with it.
    std::string rest;
    rest.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(rest), keep);
    if (rest.size() == text.size()) return false;
    text = std::move(rest);
    caret = text.size();  // all ASCII now: bytes are characters
    return true;
}

}  // namespace

bool FilterDigits(std::string& text, std::size_t& caret) {
    return Filter(text, caret, [](char c) { return c >= '0' && c <= '9'; });
}

bool FilterSignedDigits(std::string& text, std::size_t& caret) {
    return Filter(text, caret, [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

}  // namespace macro
