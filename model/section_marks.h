// SPDX-License-Identifier: MIT
// Which sections of a profile an apply writes. Kept by the device hub, filled by the
// comparison of the current record with the device copy, or all set when everything must go.
#pragma once

#include <array>
#include <cstddef>

#include "model/profile_settings.h"

namespace model {

struct SectionMarks {
    bool dpiDirty = false;
    bool rateDirty = false;
    bool lightDirty = false;
    bool buttonsDirty = false;
    std::array<bool, kButtonCount> macroDirty{};

    bool operator==(const SectionMarks&) const = default;

    // Also marks what `other` marks.
    SectionMarks& operator|=(const SectionMarks& other) {
        dpiDirty = dpiDirty || other.dpiDirty;
        rateDirty = rateDirty || other.rateDirty;
        lightDirty = lightDirty || other.lightDirty;
        buttonsDirty = buttonsDirty || other.buttonsDirty;
        for (std::size_t k = 0; k < macroDirty.size(); ++k) {
            macroDirty[k] = macroDirty[k] || other.macroDirty[k];
        }
        return *this;
    }

    // Every section marked.
    static SectionMarks All() {
        SectionMarks m{true, true, true, true, {}};
        m.macroDirty.fill(true);
        return m;
    }
};

}  // namespace model
