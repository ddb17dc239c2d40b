// Names that stay unique within a list (macros, profiles), compared without regard to case,
// and the bounded fixed-width fields they are stored in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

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

// At most `maxUnits` UTF-16 units of `text`, never ending in half a surrogate pair.
std::u16string_view TruncateName(std::u16string_view text, std::size_t maxUnits);

// `wanted` (cut to `maxUnits`) when `taken` says it is free; else the first free name of
// "%s_%d" for 1, 2, 3, ... of its first kUniqueNameBaseChars characters, the base cut further
// so that base and suffix fit in `maxUnits`. The result always fits and is free.
std::u16string MakeUniqueName(std::u16string_view wanted, std::size_t maxUnits,
                              const std::function<bool(std::u16string_view)>& taken);

}  // namespace macro
