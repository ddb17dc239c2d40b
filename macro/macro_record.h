// SPDX-License-Identifier: MIT
// One macro as the macro store, .macro files and the macro editor keep it: a name and up to
// 190 steps. Its byte image is 3096 bytes, little-endian, no padding; macro.data is these
// images back to back and a .macro file is exactly one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "macro/macro_action.h"

namespace macro {

inline constexpr std::size_t kMacroRecordSize = 3096;
inline constexpr std::size_t kMacroNameUnits = 24;  // 23 characters and the NUL
inline constexpr std::size_t kMacroNameChars = kMacroNameUnits - 1;
inline constexpr std::size_t kMacroSteps = 190;
// A macro must stay below this many 2-byte words in one button's macro report.
inline constexpr int kMacroUnitLimit = 192;

// How a macro bound to a button repeats, as the picker offers it and the button slot and the
// macro report keep it.
inline constexpr int kLoopCounted = 0;  // repeat the loop count's number of times
inline constexpr int kLoopWhileHeld = 1;
inline constexpr int kLoopUntilPressed = 2;
inline constexpr int kLoopModes = 3;
inline constexpr int kMinLoopCount = 1;
inline constexpr int kMaxLoopCount = 255;

namespace record_offset {
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kLoopCount = 48;
inline constexpr std::size_t kActionCount = 52;
inline constexpr std::size_t kActions = 56;
static_assert(kLoopCount == kName + 2 * kMacroNameUnits);
static_assert(kActionCount == kLoopCount + 4 && kActions == kActionCount + 4);
static_assert(kActions + kMacroSteps * kMacroActionSize == kMacroRecordSize);
}  // namespace record_offset

struct MacroRecord {
    std::array<char16_t, kMacroNameUnits> name{};
    std::int32_t loopCount = 0;    // set from an imported profile's slot; nothing reads it
    std::int32_t actionCount = 0;  // valid steps, 0-190; a damaged file may say otherwise
    std::array<MacroAction, kMacroSteps> actions{};

    bool operator==(const MacroRecord&) const = default;

    // Reads as many bytes as there are, up to kMacroRecordSize; missing bytes read as zero.
    // Fields are taken as they are.
    static MacroRecord FromBytes(std::span<const std::uint8_t> bytes);
    // `bytes` holds at least kMacroRecordSize bytes.
    void ToBytes(std::span<std::uint8_t> bytes) const;
    std::array<std::uint8_t, kMacroRecordSize> ToBytes() const;

    // The name up to its NUL (all 24 units when a damaged record has none).
    std::u16string Name() const;
    // Stores at most 23 characters and the NUL; the rest of the field is zeroed.
    void SetName(std::u16string_view text);
    // actionCount bounded to 0-190: what any reader of the steps may use.
    std::size_t ValidActionCount() const;

    // Why the macro cannot be taken from a file, in English for traces and varokctl; empty
    // when it can: StepsProblem of its steps. The name and loopCount are not looked at (an
    // import makes the name unique), and neither is the size in report words: a macro too
    // large for the mouse is kept, and the editor says so when it is changed.
    std::string Problem() const;
};

// Why the first `count` of `steps` cannot be taken from a file, naming the first step that
// fails ("step 3: ..."); empty when they can. A count outside 0-190 is itself the problem.
// The one rule for steps that come from outside: a .macro file and the macro copy of a
// button in a profile.
std::string StepsProblem(std::span<const MacroAction> steps, std::int64_t count);

// The size of steps in the macro report's 2-byte words: 3 for a cursor move, 1 for any
// other step, one more for each delay above 127 ms. Counts the first `count` steps (bounded
// by the span). Traced as "iTotalNum = %d\n".
int macroUnits(std::span<const MacroAction> actions, std::size_t count);
int macroUnits(const MacroRecord& record);
// Whether steps of that size can be stored (below 192 words).
inline bool FitsMacroReport(int units) {
    return units < kMacroUnitLimit;
}

}  // namespace macro
