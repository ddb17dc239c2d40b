// SPDX-License-Identifier: MIT
// Names that stay unique within a list (macros, profiles), compared without regard to case,
// and the bounded fixed-width fields they are stored in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "os/text.h"

namespace macro {

// A taken name is made unique from at most this many characters of it plus "_n".
inline constexpr std::size_t kUniqueNameBaseChars = 49;

// True when `nameOf(record)` equals `name`, without regard to case, for some record of
// `records`.
template <typename Records, typename NameOf>
bool NameExists(const Records& records, std::u16string_view name, NameOf nameOf) {
    for (const auto& record : records) {
        if (os::EqualsIgnoreCase(nameOf(record), name)) return true;
    }
    return false;
}

// The names of `records`, each folded by os::FoldCase. Made once before a search for a free
// name, it answers each "is this taken" in constant time, where NameExists walks every record:
// a store of n names needs up to n tries, so the walk would make one search quadratic.
template <typename Records, typename NameOf>
std::unordered_set<std::u16string> FoldedNames(const Records& records, NameOf nameOf) {
    std::unordered_set<std::u16string> folded;
    folded.reserve(records.size());
    for (const auto& record : records) folded.insert(os::FoldCase(nameOf(record)));
    return folded;
}

// True when `folded` (from FoldedNames) holds `name` without regard to case.
inline bool NameTaken(const std::unordered_set<std::u16string>& folded, std::u16string_view name) {
    return folded.count(os::FoldCase(name)) != 0;
}

// At most `maxUnits` UTF-16 units of `text`, never ending in half a surrogate pair.
std::u16string_view TruncateName(std::u16string_view text, std::size_t maxUnits);

// `wanted` (cut to `maxUnits`) when `taken` says it is free; else the first free name of
// "%s_%d" for 1, 2, 3, ... of its first kUniqueNameBaseChars characters, the base cut further
// so that base and suffix fit in `maxUnits`. The result always fits and is free.
std::u16string MakeUniqueName(std::u16string_view wanted, std::size_t maxUnits,
                              const std::function<bool(std::u16string_view)>& taken);

}  // namespace macro
