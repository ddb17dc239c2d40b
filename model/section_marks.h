// Which sections of a profile an apply writes. Kept by the device hub, filled by the
// comparison of the current record with the device copy, or all set when everything must go.
#pragma once

#include <array>

#include "model/profile_settings.h"

namespace model {

struct SectionMarks {
    bool dpiDirty = false;
    bool rateDirty = false;
    bool lightDirty = false;
    bool buttonsDirty = false;
    std::array<bool, kButtonCount> macroDirty{};

    bool operator==(const SectionMarks&) const = default;

    // Every section marked.
    static SectionMarks All() {
        SectionMarks m{true, true, true, true, {}};
        m.macroDirty.fill(true);
        return m;
    }
};

}  // namespace model
