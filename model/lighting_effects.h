// SPDX-License-Identifier: MIT
// The lighting effects: the code a record's `lightMode` holds, the text key of its item in the
// lighting combo box, and which of the brightness, speed and colour settings it uses. The page
// shows the rows of what an effect uses, the lighting report sends its brightness only when it
// uses it, and the range an edit or an import allows is the table's. Adding an effect is one
// row here, its item in the skin's combo box and its text in the language files.
//
// Threads: any; no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace model {

struct LightingEffect {
    std::int32_t code;  // also the index of its item in the combo box
    const char* textKey;
    bool brightness;
    bool speed;
    bool colour;
};

// In code order, from 0 without gaps.
inline constexpr std::array<LightingEffect, 12> kLightingEffects = {{
    {0, "light_mode_0_text", false, false, false},   // off
    {1, "light_mode_1_text", true, false, true},     // static
    {2, "light_mode_2_text", false, true, true},     // breathing
    {3, "light_mode_3_text", false, true, false},    // colour cycle
    {4, "light_mode_4_text", false, true, false},    // wave
    {5, "light_mode_5_text", true, false, false},    // multicolour
    {6, "light_mode_6_text", false, true, false},    // reactive
    {7, "light_mode_7_text", false, true, false},    // flash
    {8, "light_mode_8_text", false, true, false},    // trail
    {9, "light_mode_9_text", false, true, false},    // marquee
    {10, "light_mode_10_text", false, true, false},  // spectrum
    {11, "light_mode_11_text", false, true, false},  // starlight
}};

static_assert([] {
    for (std::size_t i = 0; i < kLightingEffects.size(); ++i)
        if (kLightingEffects[i].code != static_cast<std::int32_t>(i)) return false;
    return true;
}());

// The row of `code`. A code no row holds, as a damaged file or a reply may give, uses none of
// the three settings and has no text.
constexpr LightingEffect LightingEffectOf(std::int32_t code) {
    if (code < 0 || code >= static_cast<std::int32_t>(kLightingEffects.size()))
        return {code, nullptr, false, false, false};
    return kLightingEffects[static_cast<std::size_t>(code)];
}

}  // namespace model
