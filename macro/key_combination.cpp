// SPDX-License-Identifier: MIT
#include "macro/key_combination.h"

#include <cstddef>

#include "os/text.h"

namespace macro {

namespace {

// Turns text such as "ctrl+shift+s" into modifier bits and one HID usage. Parse cuts the text at
// each '+', tries a part against the modifier table first and then asks KeyUsageOf, which computes
// letters, digits, F keys and keypad digits and looks the other names up in a table. A usage of 0
// means "no key" throughout, so no row of the key table may hold 0. The result is built in a local
// value and copied out at the end.
struct Named {
    const char* name;
    std::uint8_t value;
};

// Spellings that share a bit count as the same modifier, so "win+meta" is refused as a duplicate.
constexpr Named kModifiers[] = {
    {"ctrl", kModifierCtrl}, {"control", kModifierCtrl}, {"shift", kModifierShift},
    {"alt", kModifierAlt},   {"win", kModifierWin},      {"super", kModifierWin},
    {"meta", kModifierWin},
};

// Keys other than letters, digits and F1-F24, by their HID usage.
constexpr Named kKeys[] = {
    {"enter", 0x28},     {"return", 0x28},
    {"esc", 0x29},       {"escape", 0x29},
    {"backspace", 0x2A}, {"tab", 0x2B},
    {"space", 0x2C},     {"minus", 0x2D},
    {"-", 0x2D},         {"equal", 0x2E},
    {"=", 0x2E},         {"leftbracket", 0x2F},
    {"[", 0x2F},         {"rightbracket", 0x30},
    {"]", 0x30},         {"backslash", 0x31},
    {"\\", 0x31},        {"semicolon", 0x33},
    {";", 0x33},         {"apostrophe", 0x34},
    {"'", 0x34},         {"grave", 0x35},
    {"`", 0x35},         {"comma", 0x36},
    {",", 0x36},         {"period", 0x37},
    {"dot", 0x37},       {".", 0x37},
    {"slash", 0x38},     {"/", 0x38},
    {"capslock", 0x39},  {"printscreen", 0x46},
    {"print", 0x46},     {"scrolllock", 0x47},
    {"pause", 0x48},     {"insert", 0x49},
    {"ins", 0x49},       {"home", 0x4A},
    {"pageup", 0x4B},    {"pgup", 0x4B},
    {"delete", 0x4C},    {"del", 0x4C},
    {"end", 0x4D},       {"pagedown", 0x4E},
    {"pgdn", 0x4E},      {"right", 0x4F},
    {"left", 0x50},      {"down", 0x51},
    {"up", 0x52},        {"numlock", 0x53},
    {"kpslash", 0x54},   {"kpasterisk", 0x55},
    {"kpminus", 0x56},   {"kpplus", 0x57},
    {"kpenter", 0x58},   {"kpdot", 0x63},
    {"menu", 0x65},
};

// A number 1-24 written in one or two digits with no leading zero; 0 when it is not one.
int SmallNumber(std::string_view digits) {
    // "24" gives 2 * 10 + 4 = 24 and passes; "25" is too big, and "05" is refused for its zero.
    if (digits.empty() || digits.size() > 2 || digits[0] == '0') return 0;
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n <= 24 ? n : 0;
}

// The usage of one key name; 0 when it names none.
std::uint8_t KeyUsageOf(std::string_view name) {
    if (name.size() == 1) {
        const char c = os::AsciiLower(name[0]);
        if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(0x04 + (c - 'a'));
        if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(0x1E + (c - '1'));
        // HID places 0 after 9 (0x26), so it cannot share the formula of 1-9.
        if (c == '0') return 0x27;
    }
    if (name.size() >= 2 && os::AsciiLower(name[0]) == 'f') {
        if (const int n = SmallNumber(name.substr(1))) {
            // F13-F24 do not follow F12 in HID: "f12" gives 0x3A + 11 = 0x45, while "f13" starts
            // again at 0x68.
            return static_cast<std::uint8_t>(n <= 12 ? 0x3A + (n - 1) : 0x68 + (n - 13));
        }
    }
    if (name.size() == 3 && os::EqualsIgnoreAsciiCase(name.substr(0, 2), "kp") && name[2] >= '0' &&
        name[2] <= '9') {
        return static_cast<std::uint8_t>(name[2] == '0' ? 0x62 : 0x59 + (name[2] - '1'));
    }
    for (const Named& key : kKeys) {
        if (os::EqualsIgnoreAsciiCase(name, key.name)) return key.value;
    }
    return 0;
}

}  // namespace

bool KeyCombination::Parse(std::string_view text, KeyCombination& out) {
    KeyCombination read;
    if (text.empty()) return false;
    for (;;) {
        const std::size_t plus = text.find('+');
        // When no '+' is left, npos makes substr take the rest of the text.
        const std::string_view part = text.substr(0, plus);
        if (part.empty()) return false;
        bool modifier = false;
        for (const Named& m : kModifiers) {
            if (!os::EqualsIgnoreAsciiCase(part, m.name)) continue;
            if ((read.modifiers & m.value) != 0) return false;
            read.modifiers |= m.value;
            modifier = true;
            break;
        }
        if (!modifier) {
            const std::uint8_t usage = KeyUsageOf(part);
            // A usage already read means this is a second key, so "a+b" fails here.
            if (usage == 0 || read.usage != 0) return false;
            read.usage = usage;
        }
        if (plus == std::string_view::npos) break;
        // A trailing '+' leaves an empty text, which fails as an empty part on the next pass.
        text.remove_prefix(plus + 1);
    }
    out = read;
    return true;
}

}  // namespace macro
