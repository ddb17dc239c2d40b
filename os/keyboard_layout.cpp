// SPDX-License-Identifier: MIT
#include "os/keyboard_layout.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <vector>

#include "os/trace.h"
#include "os/virtual_keys.h"
#include "os/x11/server_keymap.h"

namespace os {

struct KeyboardLayout::Tables {
    // Every known key, in the order a search by virtual key visits them.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> scanToVk;
    std::unordered_map<std::uint32_t, std::uint32_t> vkOfScan;
    std::unordered_map<std::uint32_t, std::u16string> textOfScan;
};

namespace {

// The character keys of the main block: their virtual keys and texts come from the layout.
// Each with its US virtual key and the character it types on a US layout.
struct CharKey {
    std::uint32_t scan;
    std::uint32_t usVk;
    char32_t usChar;
};
constexpr CharKey kCharKeys[] = {
    {0x02, '1', U'1'},           {0x03, '2', U'2'},
    {0x04, '3', U'3'},           {0x05, '4', U'4'},
    {0x06, '5', U'5'},           {0x07, '6', U'6'},
    {0x08, '7', U'7'},           {0x09, '8', U'8'},
    {0x0A, '9', U'9'},           {0x0B, '0', U'0'},
    {0x0C, vk::kOemMinus, U'-'}, {0x0D, vk::kOemPlus, U'='},
    {0x10, 'Q', U'q'},           {0x11, 'W', U'w'},
    {0x12, 'E', U'e'},           {0x13, 'R', U'r'},
    {0x14, 'T', U't'},           {0x15, 'Y', U'y'},
    {0x16, 'U', U'u'},           {0x17, 'I', U'i'},
    {0x18, 'O', U'o'},           {0x19, 'P', U'p'},
    {0x1A, vk::kOem4, U'['},     {0x1B, vk::kOem6, U']'},
    {0x1E, 'A', U'a'},           {0x1F, 'S', U's'},
    {0x20, 'D', U'd'},           {0x21, 'F', U'f'},
    {0x22, 'G', U'g'},           {0x23, 'H', U'h'},
    {0x24, 'J', U'j'},           {0x25, 'K', U'k'},
    {0x26, 'L', U'l'},           {0x27, vk::kOem1, U';'},
    {0x28, vk::kOem7, U'\''},    {0x29, vk::kOem3, U'`'},
    {0x2B, vk::kOem5, U'\\'},    {0x2C, 'Z', U'z'},
    {0x2D, 'X', U'x'},           {0x2E, 'C', U'c'},
    {0x2F, 'V', U'v'},           {0x30, 'B', U'b'},
    {0x31, 'N', U'n'},           {0x32, 'M', U'm'},
    {0x33, vk::kOemComma, U','}, {0x34, vk::kOemPeriod, U'.'},
    {0x35, vk::kOem2, U'/'},     {0x56, vk::kOem102, U'\\'},
};
constexpr std::size_t kCharKeyCount = std::size(kCharKeys);
static_assert(kCharKeyCount == 48);

// Keys whose virtual key is the same on every layout, in scan-code order; then virtual keys
// that only the search by virtual key finds (the generic modifiers, Pause).
struct FixedKey {
    std::uint32_t scan;
    std::uint32_t vk;
    std::uint32_t evdev;
};
constexpr FixedKey kFixedKeys[] = {
    {0x01, vk::kEscape, 1},
    {0x0E, vk::kBack, 14},
    {0x0F, vk::kTab, 15},
    {0x1C, vk::kReturn, 28},
    {0x1D, vk::kLControl, 29},
    {0x2A, vk::kLShift, 42},
    {0x36, vk::kRShift, 54},
    {0x37, vk::kMultiply, 55},
    {0x38, vk::kLMenu, 56},
    {0x39, vk::kSpace, 57},
    {0x3A, vk::kCapital, 58},
    {0x3B, vk::kF1, 59},
    {0x3C, vk::kF1 + 1, 60},
    {0x3D, vk::kF1 + 2, 61},
    {0x3E, vk::kF1 + 3, 62},
    {0x3F, vk::kF1 + 4, 63},
    {0x40, vk::kF1 + 5, 64},
    {0x41, vk::kF1 + 6, 65},
    {0x42, vk::kF1 + 7, 66},
    {0x43, vk::kF1 + 8, 67},
    {0x44, vk::kF1 + 9, 68},
    {0x45, vk::kNumLock, 69},
    {0x46, vk::kScroll, 70},
    {0x47, vk::kNumpad0 + 7, 71},
    {0x48, vk::kNumpad0 + 8, 72},
    {0x49, vk::kNumpad0 + 9, 73},
    {0x4A, vk::kSubtract, 74},
    {0x4B, vk::kNumpad0 + 4, 75},
    {0x4C, vk::kNumpad0 + 5, 76},
    {0x4D, vk::kNumpad0 + 6, 77},
    {0x4E, vk::kAdd, 78},
    {0x4F, vk::kNumpad0 + 1, 79},
    {0x50, vk::kNumpad0 + 2, 80},
    {0x51, vk::kNumpad0 + 3, 81},
    {0x52, vk::kNumpad0, 82},
    {0x53, vk::kDecimal, 83},
    {0x57, vk::kF1 + 10, 87},
    {0x58, vk::kF1 + 11, 88},
    {0xE01C, vk::kReturn, 96},
    {0xE01D, vk::kRControl, 97},
    {0xE035, vk::kDivide, 98},
    {0xE037, vk::kSnapshot, 99},
    {0xE038, vk::kRMenu, 100},
    {0xE047, vk::kHome, 102},
    {0xE048, vk::kUp, 103},
    {0xE049, vk::kPrior, 104},
    {0xE04B, vk::kLeft, 105},
    {0xE04D, vk::kRight, 106},
    {0xE04F, vk::kEnd, 107},
    {0xE050, vk::kDown, 108},
    {0xE051, vk::kNext, 109},
    {0xE052, vk::kInsert, 110},
    {0xE053, vk::kDelete, 111},
    {0xE05B, vk::kLWin, 125},
    {0xE05C, vk::kRWin, 126},
    {0xE05D, vk::kApps, 127},
    // Found only by virtual key.
    {0x1D, vk::kControl, 0},
    {0x2A, vk::kShift, 0},
    {0x38, vk::kMenu, 0},
    {0x45, vk::kPause, 0},
    {0xE11D, vk::kPause, 119},
};

// The virtual keys of US punctuation, by the character they type there; and the order in
// which a punctuation key that has neither gets a free one.
struct OemChar {
    char32_t ch;
    std::uint32_t vk;
};
constexpr std::array<OemChar, 11> kUsOemChars = {{
    {U';', vk::kOem1},
    {U'=', vk::kOemPlus},
    {U',', vk::kOemComma},
    {U'-', vk::kOemMinus},
    {U'.', vk::kOemPeriod},
    {U'/', vk::kOem2},
    {U'`', vk::kOem3},
    {U'[', vk::kOem4},
    {U'\\', vk::kOem5},
    {U']', vk::kOem6},
    {U'\'', vk::kOem7},
}};
constexpr std::array<std::uint32_t, 13> kOemOrder = {
    vk::kOem1, vk::kOemPlus, vk::kOemComma, vk::kOemMinus, vk::kOemPeriod, vk::kOem2,  vk::kOem3,
    vk::kOem4, vk::kOem5,    vk::kOem6,     vk::kOem7,     vk::kOem8,      vk::kOem102};

// What a dead key types on its own: its spacing accent.
char32_t DeadKeyAccent(xkb_keysym_t sym) {
    switch (sym) {
        case XKB_KEY_dead_grave:
            return U'`';
        case XKB_KEY_dead_acute:
            return U'\u00B4';
        case XKB_KEY_dead_circumflex:
            return U'^';
        case XKB_KEY_dead_tilde:
            return U'~';
        case XKB_KEY_dead_macron:
            return U'\u00AF';
        case XKB_KEY_dead_breve:
            return U'\u02D8';
        case XKB_KEY_dead_abovedot:
            return U'\u02D9';
        case XKB_KEY_dead_diaeresis:
            return U'\u00A8';
        case XKB_KEY_dead_abovering:
            return U'\u02DA';
        case XKB_KEY_dead_doubleacute:
            return U'\u02DD';
        case XKB_KEY_dead_caron:
            return U'\u02C7';
        case XKB_KEY_dead_cedilla:
            return U'\u00B8';
        case XKB_KEY_dead_ogonek:
            return U'\u02DB';
        default:
            return 0;
    }
}

std::u16string FromCodePoint(char32_t cp) {
    if (cp == 0) return {};
    if (cp < 0x10000) return std::u16string(1, static_cast<char16_t>(cp));
    cp -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (cp >> 10)),
            static_cast<char16_t>(0xDC00 + (cp & 0x3FF))};
}

char32_t UpperAscii(char32_t c) {
    return (c >= U'a' && c <= U'z') ? c - U'a' + U'A' : c;
}

// The plain and shifted symbols of one key of a compiled keymap.
struct KeySyms {
    xkb_keysym_t plain = XKB_KEY_NoSymbol;
    xkb_keysym_t shifted = XKB_KEY_NoSymbol;
};

KeySyms SymsOf(xkb_keymap* keymap, xkb_layout_index_t layout, std::uint32_t evdev) {
    KeySyms out;
    const xkb_keycode_t code = evdev + 8;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, code);
    if (layouts == 0) return out;
    const xkb_layout_index_t use = layout % layouts;
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, code, use, 0, &syms) > 0) out.plain = syms[0];
    if (xkb_keymap_key_get_syms_by_level(keymap, code, use, 1, &syms) > 0) out.shifted = syms[0];
    return out;
}

// What a key types with no modifier: the dead key's accent, else its character.
char32_t CharOf(xkb_keysym_t sym) {
    if (const char32_t accent = DeadKeyAccent(sym)) return accent;
    return xkb_keysym_to_utf32(sym);
}

// What a key types, upper-cased. Letters without a capital keysym (German sharp s) stay as
// they are, as an upper-casing of the text would leave them.
char32_t UpperCharOf(xkb_keysym_t sym) {
    const char32_t upper = xkb_keysym_to_utf32(xkb_keysym_to_upper(sym));
    return upper ? upper : xkb_keysym_to_utf32(sym);
}

bool IsLetterSym(xkb_keysym_t s) {
    return (s >= XKB_KEY_a && s <= XKB_KEY_z) || (s >= XKB_KEY_A && s <= XKB_KEY_Z);
}
bool IsDigitSym(xkb_keysym_t s) {
    return s >= XKB_KEY_0 && s <= XKB_KEY_9;
}

struct XkbDeleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
    void operator()(xkb_state* s) const { xkb_state_unref(s); }
};
using ContextPtr = std::unique_ptr<xkb_context, XkbDeleter>;
using KeymapPtr = std::unique_ptr<xkb_keymap, XkbDeleter>;
using StatePtr = std::unique_ptr<xkb_state, XkbDeleter>;

std::mutex gCurrentMutex;
std::shared_ptr<const KeyboardLayout> gCurrent;

}  // namespace

// Fills the tables of a layout from a keymap, or from the US table when there is none.
struct LayoutBuilder {
    static std::shared_ptr<const KeyboardLayout> Build(std::string name, xkb_keymap* keymap,
                                                       xkb_layout_index_t layout) {
        auto result = std::make_shared<KeyboardLayout>(std::move(name));
        KeyboardLayout::Tables& t = *result->tables_;

        std::array<KeySyms, kCharKeyCount> syms{};
        std::array<std::uint32_t, kCharKeyCount> vkOf{};
        std::array<bool, 256> taken{};
        auto take = [&](std::size_t i, std::uint32_t vk) {
            vkOf[i] = vk;
            taken[vk & 0xFF] = true;
        };
        for (std::size_t i = 0; i < kCharKeyCount; ++i) {
            const CharKey& k = kCharKeys[i];
            if (keymap) {
                syms[i] = SymsOf(keymap, layout, k.scan);
            } else {
                syms[i].plain = xkb_utf32_to_keysym(k.usChar);
            }
        }
        // First letters and digits as the layout places them, and punctuation that types a
        // character with a US virtual key.
        for (std::size_t i = 0; i < kCharKeyCount; ++i) {
            const KeySyms& s = syms[i];
            if (IsLetterSym(s.plain)) {
                take(i, 'A' + (UpperAscii(xkb_keysym_to_utf32(s.plain)) - U'A'));
            } else if (IsDigitSym(s.plain)) {
                take(i, '0' + (s.plain - XKB_KEY_0));
            } else if (IsDigitSym(s.shifted)) {
                take(i, '0' + (s.shifted - XKB_KEY_0));
            } else {
                const char32_t c = CharOf(s.plain);
                for (const OemChar& o : kUsOemChars) {
                    if (o.ch == c && !taken[o.vk]) {
                        take(i, o.vk);
                        break;
                    }
                }
            }
        }
        // Then the US position where that virtual key is still free, then any free one.
        for (std::size_t i = 0; i < kCharKeyCount; ++i) {
            if (vkOf[i] == 0 && !taken[kCharKeys[i].usVk]) take(i, kCharKeys[i].usVk);
        }
        for (std::size_t i = 0; i < kCharKeyCount; ++i) {
            for (std::size_t o = 0; vkOf[i] == 0 && o < kOemOrder.size(); ++o) {
                if (!taken[kOemOrder[o]]) take(i, kOemOrder[o]);
            }
        }

        // The search by virtual key visits keys by scan code: main block, then E0 keys,
        // then the entries found only that way.
        for (const FixedKey& f : kFixedKeys) {
            if (f.scan < 0x100 && f.evdev != 0) t.scanToVk.emplace_back(f.scan, f.vk);
        }
        for (std::size_t i = 0; i < kCharKeyCount; ++i) {
            t.scanToVk.emplace_back(kCharKeys[i].scan, vkOf[i]);
        }
        std::stable_sort(t.scanToVk.begin(), t.scanToVk.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const FixedKey& f : kFixedKeys) {
            if (f.scan >= 0x100 && f.evdev != 0) t.scanToVk.emplace_back(f.scan, f.vk);
        }
        for (const FixedKey& f : kFixedKeys) {
            if (f.evdev == 0) t.scanToVk.emplace_back(f.scan, f.vk);
        }
        for (const FixedKey& f : kFixedKeys) {
            if (f.evdev != 0) t.vkOfScan.emplace(f.scan, f.vk);
        }
        for (std::size_t i = 0; i < kCharKeyCount; ++i) {
            t.vkOfScan.emplace(kCharKeys[i].scan, vkOf[i]);
        }

        // Texts: what each key types with no modifier, upper-cased.
        for (std::size_t i = 0; i < kCharKeyCount; ++i) {
            const xkb_keysym_t plain = syms[i].plain;
            const char32_t accent = DeadKeyAccent(plain);
            const char32_t c = accent ? accent : UpperCharOf(plain);
            t.textOfScan.emplace(kCharKeys[i].scan, FromCodePoint(c));
        }
        for (const FixedKey& f : kFixedKeys) {
            if (f.evdev == 0) continue;
            char32_t c = 0;
            if (keymap) {
                c = UpperCharOf(SymsOf(keymap, layout, f.evdev).plain);
            } else if (f.vk == vk::kSpace) {
                c = U' ';
            }
            t.textOfScan.emplace(f.scan, FromCodePoint(c));
        }
        return result;
    }
};

KeyboardLayout::KeyboardLayout(std::string name)
    : name_(std::move(name)), tables_(std::make_unique<Tables>()) {}

KeyboardLayout::~KeyboardLayout() = default;

std::shared_ptr<const KeyboardLayout> KeyboardLayout::FromNames(std::string_view layout,
                                                                std::string_view variant,
                                                                std::string_view model,
                                                                std::string_view rules) {
    const std::string layoutS(layout), variantS(variant), modelS(model), rulesS(rules);
    // The caller's names alone: XKB_DEFAULT_* must not change what a test asked for.
    ContextPtr ctx(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    KeymapPtr keymap;
    if (ctx) {
        xkb_rule_names names{};
        names.rules = rulesS.c_str();
        names.model = modelS.c_str();
        names.layout = layoutS.c_str();
        names.variant = variantS.c_str();
        names.options = "";
        keymap.reset(xkb_keymap_new_from_names(ctx.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    if (!keymap) {
        Trace("KeyboardLayout: cannot compile layout %s\n", layoutS.c_str());
        return LayoutBuilder::Build("us (built-in)", nullptr, 0);
    }
    std::string name = layoutS;
    if (!variantS.empty()) name += "(" + variantS + ")";
    return LayoutBuilder::Build(name, keymap.get(), 0);
}

std::shared_ptr<const KeyboardLayout> x11::ServerLayout(xcb_connection_t* connection) {
    ContextPtr ctx(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!ctx) return nullptr;
    const std::int32_t device = xkb_x11_get_core_keyboard_device_id(connection);
    if (device < 0) return nullptr;
    KeymapPtr keymap(
        xkb_x11_keymap_new_from_device(ctx.get(), connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return nullptr;
    StatePtr state(xkb_x11_state_new_from_device(keymap.get(), connection, device));
    const xkb_layout_index_t group =
        state ? xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE) : 0;
    return LayoutBuilder::Build("x11", keymap.get(), group);
}

std::shared_ptr<const KeyboardLayout> KeyboardLayout::FromSession() {
    ContextPtr ctx(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!ctx) return LayoutBuilder::Build("us (built-in)", nullptr, 0);
    const char* display = std::getenv("DISPLAY");
    if (display && display[0]) {
        xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
        if (conn && !xcb_connection_has_error(conn)) {
            std::uint16_t major = 0, minor = 0;
            std::uint8_t event = 0, error = 0;
            if (xkb_x11_setup_xkb_extension(
                    conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, &major, &minor, &event, &error)) {
                if (auto layout = x11::ServerLayout(conn)) {
                    xcb_disconnect(conn);
                    return layout;
                }
            }
        }
        if (conn) xcb_disconnect(conn);
    }
    // With no names given, libxkbcommon takes XKB_DEFAULT_RULES/MODEL/LAYOUT/VARIANT/OPTIONS
    // and otherwise its built-in evdev/pc105/us.
    KeymapPtr keymap(xkb_keymap_new_from_names(ctx.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap) return LayoutBuilder::Build("us (built-in)", nullptr, 0);
    const char* envLayout = std::getenv("XKB_DEFAULT_LAYOUT");
    return LayoutBuilder::Build(envLayout && envLayout[0] ? envLayout : "us", keymap.get(), 0);
}

std::shared_ptr<const KeyboardLayout> KeyboardLayout::Current() {
    {
        std::lock_guard lock(gCurrentMutex);
        if (gCurrent) return gCurrent;
    }
    // Built outside the lock: talking to the X server may take a moment.
    auto built = FromSession();
    std::lock_guard lock(gCurrentMutex);
    if (!gCurrent) gCurrent = std::move(built);
    return gCurrent;
}

void KeyboardLayout::SetCurrent(std::shared_ptr<const KeyboardLayout> layout) {
    std::lock_guard lock(gCurrentMutex);
    gCurrent = std::move(layout);
}

std::uint32_t KeyboardLayout::VirtualKeyToScanCode(std::uint32_t virtualKey) const {
    if (virtualKey == 0) return 0;
    for (const auto& [scan, vk] : tables_->scanToVk) {
        if (vk == virtualKey) return scan & 0xFF;
    }
    return 0;
}

std::uint32_t KeyboardLayout::ScanCodeToVirtualKey(std::uint32_t scanCode) const {
    const auto it = tables_->vkOfScan.find(scanCode);
    return it == tables_->vkOfScan.end() ? 0 : it->second;
}

std::u16string KeyboardLayout::VirtualKeyText(std::uint32_t virtualKey) const {
    if (virtualKey == 0) return {};
    for (const auto& [scan, vk] : tables_->scanToVk) {
        if (vk != virtualKey) continue;
        const auto it = tables_->textOfScan.find(scan);
        return it == tables_->textOfScan.end() ? std::u16string() : it->second;
    }
    return {};
}

std::uint32_t KeyboardLayout::ScanCodeToEvdev(std::uint32_t scanCode) {
    for (const CharKey& k : kCharKeys) {
        if (k.scan == scanCode) return scanCode;
    }
    for (const FixedKey& f : kFixedKeys) {
        if (f.scan == scanCode && f.evdev != 0) return f.evdev;
    }
    return 0;
}

std::uint32_t KeyboardLayout::EvdevToScanCode(std::uint32_t evdevCode) {
    for (const CharKey& k : kCharKeys) {
        if (k.scan == evdevCode) return evdevCode;
    }
    for (const FixedKey& f : kFixedKeys) {
        if (f.evdev == evdevCode && evdevCode != 0) return f.scan;
    }
    return 0;
}

}  // namespace os
