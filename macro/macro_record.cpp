// SPDX-License-Identifier: MIT
#include "macro/macro_record.h"

#include <algorithm>
#include <cstdio>

#include "macro/unique_name.h"
#include "os/byte_order.h"
#include "os/trace.h"

namespace macro {

using namespace record_offset;

// Converts a macro between its 3096-byte image and a name, two counts and 190 steps, and checks
// and measures the steps. FromBytes first copies what there is into a zeroed full-size buffer, so
// the field reads cannot run past a short input. The stored actionCount is kept raw:
// ValidActionCount bounds it for code that walks the steps, while Problem checks the raw number,
// so that a bad count is reported rather than hidden. macroUnits gives the size that
// FitsMacroReport compares with the limit.
MacroRecord MacroRecord::FromBytes(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, kMacroRecordSize> full{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), kMacroRecordSize), full.begin());
    const std::span<const std::uint8_t> b(full);
    MacroRecord r;
    for (std::size_t i = 0; i < kMacroNameUnits; ++i) {
        r.name[i] = static_cast<char16_t>(os::GetLe16(b, kName + 2 * i));
    }
    r.loopCount = os::GetLe32s(b, kLoopCount);
    r.actionCount = os::GetLe32s(b, kActionCount);
    for (std::size_t i = 0; i < kMacroSteps; ++i) {
        r.actions[i] =
            MacroAction::FromBytes(b.subspan(kActions + i * kMacroActionSize, kMacroActionSize));
    }
    return r;
}

void MacroRecord::ToBytes(std::span<std::uint8_t> b) const {
    for (std::size_t i = 0; i < kMacroNameUnits; ++i) {
        os::PutLe16(b, kName + 2 * i, static_cast<std::uint16_t>(name[i]));
    }
    os::PutLe32(b, kLoopCount, static_cast<std::uint32_t>(loopCount));
    os::PutLe32(b, kActionCount, static_cast<std::uint32_t>(actionCount));
    for (std::size_t i = 0; i < kMacroSteps; ++i) {
        actions[i].ToBytes(b.subspan(kActions + i * kMacroActionSize, kMacroActionSize));
    }
}

std::array<std::uint8_t, kMacroRecordSize> MacroRecord::ToBytes() const {
    std::array<std::uint8_t, kMacroRecordSize> out{};
    ToBytes(out);
    return out;
}

std::u16string MacroRecord::Name() const {
    const auto end = std::find(name.begin(), name.end(), u'\0');
    return std::u16string(name.begin(), end);
}

void MacroRecord::SetName(std::u16string_view text) {
    // Zeroing first removes the tail of a longer old name and leaves a NUL after the new one.
    name.fill(u'\0');
    const std::u16string_view kept = TruncateName(text, kMacroNameChars);
    std::copy(kept.begin(), kept.end(), name.begin());
}

std::size_t MacroRecord::ValidActionCount() const {
    // -5 becomes 0 and 500 becomes 190.
    return static_cast<std::size_t>(std::clamp<std::int32_t>(actionCount, 0, kMacroSteps));
}

std::string MacroRecord::Problem() const {
    return StepsProblem(actions, actionCount);
}

std::string StepsProblem(std::span<const MacroAction> steps, std::int64_t count) {
    char text[160];
    // The range is tested before the cast to size_t below, where a negative count would turn into
    // a huge one.
    if (count < 0 || count > static_cast<std::int64_t>(std::min(kMacroSteps, steps.size()))) {
        std::snprintf(text, sizeof text, "%lld steps, where a macro holds 0-%zu",
                      static_cast<long long>(count), kMacroSteps);
        return text;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        const std::string problem = steps[i].Problem();
        if (problem.empty()) continue;
        std::snprintf(text, sizeof text, "step %zu: %s", i + 1, problem.c_str());
        return text;
    }
    return {};
}

int macroUnits(std::span<const MacroAction> actions, std::size_t count) {
    int total = 0;
    for (std::size_t i = 0; i < std::min(count, actions.size()); ++i) {
        // A press with 100 ms and a move with 200 ms take 1 + (3 + 1) = 5 words. A delay of
        // exactly 127 adds none.
        total += actions[i].kind == kKindMove ? 3 : 1;
        if (actions[i].delay > 127) ++total;
    }
    os::Trace("iTotalNum = %d\n", total);
    return total;
}

int macroUnits(const MacroRecord& record) {
    return macroUnits(record.actions, record.ValidActionCount());
}

}  // namespace macro
