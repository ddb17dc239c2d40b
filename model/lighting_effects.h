// SPDX-License-Identifier: MIT
// The lighting effects: the code a record's `lightMode` holds, the text key of its item in the
// lighting combo box, the name varokctl takes for it, and which of the brightness, speed and
// colour settings it uses. The page shows the rows of what an effect uses, the lighting report
// sends its brightness only when it uses it, and the range an edit or an import allows is the
// table's. Adding an effect is one row here, its item in the skin's combo box and its text in
// the language files.
//
// Threads: any; no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace model {

struct LightingEffect {
    std::int32_t code;  // also the index of its item in the combo box
    const char* textKey;
    // What a user writes for the effect on the command line: lower case, words joined by '-'.
    const char* name;
    bool brightness;
    bool speed;
    bool colour;
};

// In code order, from 0 without gaps.
inline constexpr std::array<LightingEffect, 12> kLightingEffects = {{
    {0, "light_mode_0_text", "off", false, false, false},
    {1, "light_mode_1_text", "static", true, false, true},
    {2, "light_mode_2_text", "breathing", false, true, true},
    {3, "light_mode_3_text", "colour-cycle", false, true, false},
    {4, "light_mode_4_text", "wave", false, true, false},
    {5, "light_mode_5_text", "multicolour", true, false, false},
    {6, "light_mode_6_text", "reactive", false, true, false},
    {7, "light_mode_7_text", "flash", false, true, false},
    {8, "light_mode_8_text", "trail", false, true, false},
    {9, "light_mode_9_text", "marquee", false, true, false},
    {10, "light_mode_10_text", "spectrum", false, true, false},
    {11, "light_mode_11_text", "starlight", false, true, false},
}};

static_assert([] {
    for (std::size_t i = 0; i < kLightingEffects.size(); ++i)
        if (kLightingEffects[i].code != static_cast<std::int32_t>(i)) return false;
    return true;
}());

// The row of `code`. A code no row holds, as a damaged file or a reply may give, uses none of
// the three settings and has no text and no name.
constexpr LightingEffect LightingEffectOf(std::int32_t code) {
    if (code < 0 || code >= static_cast<std::int32_t>(kLightingEffects.size()))
        return {code, nullptr, nullptr, false, false, false};
    return kLightingEffects[static_cast<std::size_t>(code)];
}

// The row named `name`; nullptr when no row is.
constexpr const LightingEffect* LightingEffectNamed(std::string_view name) {
    for (const LightingEffect& effect : kLightingEffects)
        if (name == effect.name) return &effect;
    return nullptr;
}

}  // namespace model
