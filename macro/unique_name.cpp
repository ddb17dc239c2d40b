// SPDX-License-Identifier: MIT
#include "macro/unique_name.h"

namespace macro {

// Shortens names by UTF-16 units and, when one is taken, appends growing numbers until `taken`
// reports a free candidate.
std::u16string_view TruncateName(std::u16string_view text, std::size_t maxUnits) {
    if (text.size() <= maxUnits) return text;
    std::size_t n = maxUnits;
    // A high surrogate as the last kept unit has lost its partner to the cut, so it goes too.
    if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    return text.substr(0, n);
}

std::u16string MakeUniqueName(std::u16string_view wanted, std::size_t maxUnits,
                              const std::function<bool(std::u16string_view)>& taken) {
    const std::u16string_view whole = TruncateName(wanted, maxUnits);
    if (!taken(whole)) return std::u16string(whole);
    const std::u16string_view base = TruncateName(wanted, kUniqueNameBaseChars);
    for (unsigned long n = 1;; ++n) {
        const std::string number = "_" + std::to_string(n);
        const std::u16string suffix(number.begin(), number.end());
        if (suffix.size() >= maxUnits) return std::u16string();  // no room for any name
        // With maxUnits 10, the suffix "_12" leaves 7 units for the base.
        std::u16string candidate(TruncateName(base, maxUnits - suffix.size()));
        candidate += suffix;
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace macro
