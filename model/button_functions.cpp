// SPDX-License-Identifier: MIT
#include "model/button_functions.h"

#include "os/text.h"

namespace model {

namespace {

constexpr bool AscendingCodes() {
    for (std::size_t i = 1; i < kButtonFunctions.size(); ++i) {
        if (kButtonFunctions[i - 1].code >= kButtonFunctions[i].code) return false;
    }
    return true;
}

constexpr std::size_t MenuItemCount() {
    std::size_t n = 0;
    for (const ButtonFunctionEntry& entry : kButtonFunctions) n += entry.menuItem != nullptr;
    return n;
}

constexpr bool SameText(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

constexpr bool UniqueNames() {
    for (std::size_t i = 0; i < kButtonFunctions.size(); ++i) {
        for (std::size_t j = i + 1; j < kButtonFunctions.size(); ++j) {
            if (SameText(kButtonFunctions[i].name, kButtonFunctions[j].name)) return false;
        }
    }
    return true;
}

// Each code is found once by code and each name once by name, and the menu skin lists exactly
// the menu items.
static_assert(AscendingCodes());
static_assert(UniqueNames());
static_assert(MenuItemCount() == 52);
static_assert(kLeftClickRuleSlots <= kSlotCount && kAssignableButtons <= kSlotCount);

}  // namespace

const ButtonFunctionEntry* ButtonFunctionOf(std::uint8_t code) {
    for (const ButtonFunctionEntry& entry : kButtonFunctions) {
        if (entry.code == code) return &entry;
    }
    return nullptr;
}

const ButtonFunctionEntry* ButtonFunctionNamed(std::string_view name) {
    for (const ButtonFunctionEntry& entry : kButtonFunctions) {
        if (os::EqualsIgnoreAsciiCase(entry.name, name)) return &entry;
    }
    return nullptr;
}

bool KeepsLeftClick(const ProfileSettings& profile, std::size_t button, std::uint8_t code) {
    for (std::size_t i = 0; i < kLeftClickRuleSlots; ++i) {
        const std::uint8_t held = i == button ? code : profile.buttons[i].function;
        if (held == kFunctionLeftClick) return true;
    }
    return false;
}

}  // namespace model
