// SPDX-License-Identifier: MIT
// Key combinations as users type them: what the mouse stores for each, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "macro/key_code_table.h"
#include "macro/key_combination.h"

namespace {

using macro::KeyCombination;

TEST(KeyCombinationTest, ModifiersAndOneKeyAsTheMouseStoresThem) {
    const struct {
        const char* text;
        std::uint8_t modifiers;
        std::uint8_t usage;
    } cases[] = {
        {"ctrl+shift+s", 0x03, 0x16},
        {"CTRL+Shift+S", 0x03, 0x16},
        {"s+ctrl", 0x01, 0x16},
        {"alt+f4", 0x04, 0x3D},
        {"win+e", 0x08, 0x08},
        {"super+l", 0x08, 0x0F},
        {"ctrl+alt+delete", 0x05, 0x4C},
        {"f13", 0, 0x68},
        {"f24", 0, 0x73},
        {"0", 0, 0x27},
        {"1", 0, 0x1E},
        {"ctrl+-", 0x01, 0x2D},
        {"shift+/", 0x02, 0x38},
        {"kp0", 0, 0x62},
        {"kp9", 0, 0x61},
        {"space", 0, 0x2C},
        {"pagedown", 0, 0x4E},
        {"esc", 0, 0x29},
        // Modifiers alone are a combination, as the shortcut editor takes Alt alone.
        {"alt", 0x04, 0},
        {"control+meta", 0x09, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        KeyCombination keys;
        ASSERT_TRUE(KeyCombination::Parse(c.text, keys));
        EXPECT_EQ(keys.modifiers, c.modifiers);
        EXPECT_EQ(keys.usage, c.usage);
    }
}

TEST(KeyCombinationTest, AMalformedCombinationIsRefusedAndChangesNothing) {
    for (const char* text :
         {"", "+", "ctrl+", "+s", "ctrl++s", "ctrl+shift+s+t", "a+b", "ctrl+ctrl+s", "hyper+s",
          "f0", "f25", "f01", "kp10", "ctrl s", "ctrl+shift+ss", "é"}) {
        SCOPED_TRACE(text);
        KeyCombination keys{0x0F, 0x99};
        EXPECT_FALSE(KeyCombination::Parse(text, keys));
        EXPECT_EQ(keys.modifiers, 0x0F);
        EXPECT_EQ(keys.usage, 0x99);
    }
}

// Every key a user can name is one the key table knows, so the page captions it as it would a
// key captured in the shortcut editor.
TEST(KeyCombinationTest, EveryNamedKeyIsInTheKeyTable) {
    std::vector<std::string> names = {
        "enter",      "esc",      "backspace",  "tab",     "space",  "minus", "equal",   "[",
        "]",          "\\",       ";",          "'",       "`",      ",",     ".",       "/",
        "capslock",   "print",    "scrolllock", "pause",   "insert", "home",  "pageup",  "delete",
        "end",        "pagedown", "right",      "left",    "down",   "up",    "numlock", "kpslash",
        "kpasterisk", "kpminus",  "kpplus",     "kpenter", "kpdot"};
    for (char c = 'a'; c <= 'z'; ++c) names.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) names.emplace_back(1, c);
    for (int f = 1; f <= 12; ++f) names.push_back("f" + std::to_string(f));
    for (int k = 0; k <= 9; ++k) names.push_back("kp" + std::to_string(k));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        KeyCombination keys;
        ASSERT_TRUE(KeyCombination::Parse(name, keys));
        EXPECT_TRUE(
            std::any_of(macro::KeyCodeTable.begin(), macro::KeyCodeTable.end(),
                        [&](const macro::KeyCodeRow& row) { return row.usage == keys.usage; }));
    }
}

}  // namespace
