// SPDX-License-Identifier: MIT
#include "macro/key_code_table.h"

#include "os/virtual_keys.h"

namespace macro {

namespace vk = os::vk;

namespace {

constexpr std::uint32_t kVkF(int n) {
    return vk::kF1 + static_cast<std::uint32_t>(n - 1);
}
constexpr std::uint32_t kVkNumpad(int n) {
    return vk::kNumpad0 + static_cast<std::uint32_t>(n);
}

constexpr std::array<KeyCodeRow, kKeyCodeRows> MakeTable() {
    std::array<KeyCodeRow, kKeyCodeRows> t{};
    std::size_t r = 0;
    constexpr std::uint32_t kLetterScans[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (std::uint32_t i = 0; i < 26; ++i) t[r++] = {vk::kA + i, 0x04 + i, kLetterScans[i]};
    for (std::uint32_t i = 0; i < 9; ++i) t[r++] = {'1' + i, 0x1E + i, 0x02 + i};
    t[r++] = {'0', 0x27, 0x0B};
    t[r++] = {vk::kReturn, 0x28, 0x1C};
    t[r++] = {vk::kEscape, 0x29, 0x01};
    t[r++] = {vk::kBack, 0x2A, 0x0E};
    t[r++] = {vk::kTab, 0x2B, 0x0F};
    t[r++] = {vk::kSpace, 0x2C, 0x39};
    t[r++] = {vk::kOemMinus, 0x2D, 0x0C};
    t[r++] = {vk::kOemPlus, 0x2E, 0x0D};
    t[r++] = {vk::kOem4, 0x2F, 0x1A};
    t[r++] = {vk::kOem6, 0x30, 0x1B};
    t[r++] = {vk::kOem5, 0x31, 0x2B};
    t[r++] = {vk::kOem1, 0x33, 0x27};
    t[r++] = {vk::kOem7, 0x34, 0x28};
    t[r++] = {vk::kOem3, 0x35, 0x29};
    t[r++] = {vk::kOemComma, 0x36, 0x33};
    t[r++] = {vk::kOemPeriod, 0x37, 0x34};
    t[r++] = {vk::kOem2, 0x38, 0x35};
    t[r++] = {vk::kOem8, 0x38, 0x35};  // shares the slash key; row 52 wins every search
    t[r++] = {vk::kCapital, 0x39, 0x3A};
    for (std::uint32_t i = 0; i < 10; ++i) t[r++] = {kVkF(1) + i, 0x3A + i, 0x3B + i};
    t[r++] = {kVkF(11), 0x44, 0x57};
    t[r++] = {kVkF(12), 0x45, 0x58};
    constexpr std::uint32_t kNavigation[13] = {
        vk::kSnapshot, vk::kScroll, vk::kPause, vk::kInsert, vk::kHome, vk::kPrior, vk::kDelete,
        vk::kEnd,      vk::kNext,   vk::kRight, vk::kLeft,   vk::kDown, vk::kUp};
    for (std::uint32_t i = 0; i < 13; ++i) t[r++] = {kNavigation[i], 0x46 + i, 0};
    constexpr std::uint32_t kKeypadOps[6] = {vk::kNumLock,  vk::kDivide, vk::kMultiply,
                                             vk::kSubtract, vk::kAdd,    vk::kSeparator};
    for (std::uint32_t i = 0; i < 6; ++i) t[r++] = {kKeypadOps[i], 0x53 + i, 0};
    for (std::uint32_t i = 0; i < 5; ++i) t[r++] = {kVkNumpad(1) + i, 0x59 + i, 0};
    // Keypad 7 and 6 stand in this order; each still gives its own usage.
    t[r++] = {kVkNumpad(7), 0x5F, 0};
    t[r++] = {kVkNumpad(6), 0x5E, 0};
    t[r++] = {kVkNumpad(8), 0x60, 0};
    t[r++] = {kVkNumpad(9), 0x61, 0};
    t[r++] = {kVkNumpad(0), 0x62, 0};
    t[r++] = {vk::kDecimal, 0x63, 0};
    t[r++] = {vk::kApps, 0x65, 0};
    constexpr std::uint32_t kModifiers[8] = {vk::kLControl, vk::kLShift, vk::kLMenu, vk::kLWin,
                                             vk::kRControl, vk::kRShift, vk::kRMenu, vk::kRWin};
    for (std::uint32_t i = 0; i < 8; ++i) t[r++] = {kModifiers[i], 0xE0 + i, 0};
    constexpr std::uint32_t kOemPassThrough[7] = {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF7, 0xF8};
    for (std::uint32_t v : kOemPassThrough) t[r++] = {v, v, 0};
    return r == kKeyCodeRows ? t : std::array<KeyCodeRow, kKeyCodeRows>{};
}
static_assert(MakeTable()[kKeyCodeRows - 1].virtualKey == 0xF8, "every row is filled");
static_assert(MakeTable()[52].virtualKey == vk::kOem8 && MakeTable()[53].usage == 0x39);

const os::KeyboardLayout& LayoutOr(const os::KeyboardLayout* layout,
                                   std::shared_ptr<const os::KeyboardLayout>& keep) {
    if (layout) return *layout;
    keep = os::KeyboardLayout::Current();
    return *keep;
}

const KeyCodeRow* RowOfUsage(std::uint32_t usage) {
    for (const KeyCodeRow& row : KeyCodeTable) {
        if (row.usage == usage) return &row;
    }
    return nullptr;
}

// Text keys of the bytes that have a fixed name.
const char* UsageTextKey(std::uint8_t code) {
    static constexpr const char* kF[12] = {"key_F1", "key_F2",  "key_F3",  "key_F4",
                                           "key_F5", "key_F6",  "key_F7",  "key_F8",
                                           "key_F9", "key_F10", "key_F11", "key_F12"};
    static constexpr const char* kNavigation[13] = {
        "key_Print Scr", "key_Scroll Lock", "key_Pause", "key_Insert",    "key_Home",
        "key_Page Up",   "key_Delete",      "key_End",   "key_Page Down", "key_Right",
        "key_Left",      "key_Down",        "key_Up"};
    static constexpr const char* kKeypad[16] = {
        "key_Num Lock", "key_Num_/", "key_Num_*", "key_Num_-", "key_Num_+", "key_Num_Enter",
        "key_Num_1",    "key_Num_2", "key_Num_3", "key_Num_4", "key_Num_5", "key_Num_6",
        "key_Num_7",    "key_Num_8", "key_Num_9", "key_Num_0"};
    static constexpr const char* kModifiers[8] = {"key_LCtrl", "key_LShift", "key_LAlt",
                                                  "key_LWin",  "key_RCtrl",  "key_RShift",
                                                  "key_RAlt",  "key_RWin"};
    static constexpr const char* kButtons[5] = {"L_Button", "R_Button", "M_Button",
                                                "Backward_Button", "Forward_Button"};
    if (code >= 0x3A && code <= 0x45) return kF[code - 0x3A];
    if (code >= 0x46 && code <= 0x52) return kNavigation[code - 0x46];
    if (code >= 0x53 && code <= 0x62) return kKeypad[code - 0x53];
    if (code == 0x63) return "key_Num_.";
    if (code == 0x64) return "key_\\";
    if (code == 0x65) return "key_APP";
    if (code >= 0x66 && code <= 0x68) return "";
    if (code == 0x82) return "Sleep";
    if (code == 0x88) return "Kana/Roma";
    if (code == 0xDD) return "`";
    if (code >= 0xE0 && code <= 0xE7) return kModifiers[code - 0xE0];
    if (code >= kLeftButtonCode && code <= kForwardButtonCode) {
        return kButtons[code - kLeftButtonCode];
    }
    return nullptr;
}

const char* VirtualKeyTextKey(std::uint32_t key) {
    switch (key) {
        case vk::kBack:
            return "key_BackSpace";
        case vk::kTab:
            return "key_Tab";
        case vk::kReturn:
            return "key_Enter";
        case vk::kShift:
        case vk::kLShift:
            return "key_LShift";
        case vk::kRShift:
            return "key_RShift";
        case vk::kControl:
        case vk::kLControl:
            return "key_LCtrl";
        case vk::kRControl:
            return "key_RCtrl";
        case vk::kMenu:
        case vk::kLMenu:
            return "key_LAlt";
        case vk::kRMenu:
            return "key_RAlt";
        case vk::kPause:
            return "key_Pause";
        case vk::kCapital:
        case vk::kOemAttn:
            return "key_Caplk";
        case vk::kEscape:
            return "key_Esc";
        case vk::kSpace:
            return "key_Space";
        case vk::kPrior:
            return "key_Page Up";
        case vk::kNext:
            return "key_Page Down";
        case vk::kEnd:
            return "key_End";
        case vk::kHome:
            return "key_Home";
        case vk::kLeft:
            return "key_Left";
        case vk::kUp:
            return "key_Up";
        case vk::kRight:
            return "key_Right";
        case vk::kDown:
            return "key_Down";
        case vk::kPrint:
        case vk::kSnapshot:
            return "key_Print Scr";
        case vk::kInsert:
            return "key_Insert";
        case vk::kDelete:
            return "key_Delete";
        case vk::kLWin:
            return "key_LWin";
        case vk::kRWin:
            return "key_RWin";
        case vk::kApps:
            return "key_APP";
        case vk::kMultiply:
            return "key_Num_*";
        case vk::kAdd:
            return "key_Num_+";
        case vk::kSeparator:
            return "key_Num_Enter";
        case vk::kSubtract:
            return "key_Num_-";
        case vk::kDecimal:
            return "key_Num_.";
        case vk::kDivide:
            return "key_Num_/";
        case vk::kNumLock:
            return "key_Num Lock";
        case vk::kScroll:
            return "key_Scroll Lock";
        default:
            break;
    }
    static constexpr const char* kNumpad[10] = {"key_Num_0", "key_Num_1", "key_Num_2", "key_Num_3",
                                                "key_Num_4", "key_Num_5", "key_Num_6", "key_Num_7",
                                                "key_Num_8", "key_Num_9"};
    if (key >= vk::kNumpad0 && key <= vk::kNumpad0 + 9) return kNumpad[key - vk::kNumpad0];
    static constexpr const char* kF[12] = {"key_F1", "key_F2",  "key_F3",  "key_F4",
                                           "key_F5", "key_F6",  "key_F7",  "key_F8",
                                           "key_F9", "key_F10", "key_F11", "key_F12"};
    if (key >= vk::kF1 && key <= vk::kF1 + 11) return kF[key - vk::kF1];
    return nullptr;
}

std::u16string Lookup(const TextLookup& lookup, const char* key) {
    return lookup ? lookup(key) : std::u16string();
}

}  // namespace

const std::array<KeyCodeRow, kKeyCodeRows> KeyCodeTable = MakeTable();

KeyUsage VirtualKeyToUsage(std::uint32_t virtualKey, const os::KeyboardLayout* layout) {
    const KeyCodeRow* byKey = nullptr;
    for (const KeyCodeRow& row : KeyCodeTable) {
        if (row.virtualKey == virtualKey) {
            byKey = &row;
            break;
        }
    }
    if (!byKey) return {};
    const auto usage = static_cast<std::uint8_t>(byKey->usage);
    if (usage < 0x04 || usage > 0x45) return {true, usage};
    std::shared_ptr<const os::KeyboardLayout> keep;
    const std::uint32_t scan = LayoutOr(layout, keep).VirtualKeyToScanCode(virtualKey);
    if (scan != 0) {
        for (const KeyCodeRow& row : KeyCodeTable) {
            if (row.scanCode == scan) return {true, static_cast<std::uint8_t>(row.usage)};
        }
    }
    return {true, usage};
}

std::u16string VirtualKeyText(std::uint32_t virtualKey, const TextLookup& lookup,
                              const os::KeyboardLayout* layout) {
    if (const char* key = VirtualKeyTextKey(virtualKey)) return Lookup(lookup, key);
    std::shared_ptr<const os::KeyboardLayout> keep;
    return LayoutOr(layout, keep).VirtualKeyText(virtualKey);
}

std::u16string UsageText(std::uint8_t code, const TextLookup& lookup,
                         const os::KeyboardLayout* layout) {
    std::u16string text;
    if (code >= 0x04 && code <= 0x39) {
        std::uint32_t key = 0;
        if (const KeyCodeRow* row = RowOfUsage(code)) {
            std::shared_ptr<const os::KeyboardLayout> keep;
            key = LayoutOr(layout, keep).ScanCodeToVirtualKey(row->scanCode);
        }
        text = VirtualKeyText(key, lookup, layout);
    } else if (code >= 0xE8 && code <= 0xEF) {
        text = VirtualKeyText(0, lookup, layout);  // no row has these usages
    } else if (const char* key = UsageTextKey(code)) {
        text = Lookup(lookup, key);
    }
    return text;
}

}  // namespace macro
