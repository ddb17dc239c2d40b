// SPDX-License-Identifier: MIT
// The keyboard layer: Windows virtual keys and PC set-1 scan codes on the current keyboard
// layout, and the text a key produces. Scan codes of the main block equal evdev key codes;
// keys with an E0 prefix are written 0xE0nn.
//
// Virtual keys follow the layout for letter keys (the key that types 'a' on an AZERTY
// layout is VK 'A') and for digit keys (a key with a digit on its plain or shifted level),
// and keep the US position for the rest, as Windows layouts do. Other keys have fixed
// virtual keys.
//
// A layout is immutable once built and safe to use from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace os {

class KeyboardLayout {
  public:
    // A keymap compiled by libxkbcommon from rule names, e.g. FromNames("fr") or
    // FromNames("de", "nodeadkeys"); no X server is needed. When the names cannot be
    // compiled (no XKB data installed) the result has the US positions and texts of a
    // built-in table, and Name() says "us (built-in)".
    static std::shared_ptr<const KeyboardLayout> FromNames(std::string_view layout,
                                                           std::string_view variant = {},
                                                           std::string_view model = "pc105",
                                                           std::string_view rules = "evdev");
    // The session's layout: the X server's current keymap and group when $DISPLAY names a
    // reachable server, else the XKB_DEFAULT_* variables, else "us".
    static std::shared_ptr<const KeyboardLayout> FromSession();

    // The layout keys are translated on; FromSession() at the first call.
    static std::shared_ptr<const KeyboardLayout> Current();
    // Replaces the current layout (tests choose one; KeyboardLayoutFollower keeps it the X
    // server's while the program runs). nullptr means FromSession() again at the next
    // Current().
    static void SetCurrent(std::shared_ptr<const KeyboardLayout> layout);

    // MapVirtualKey VK -> VSC: the scan code of the first key (by scan code) with that
    // virtual key, without its E0 prefix; 0 when no key has it.
    std::uint32_t VirtualKeyToScanCode(std::uint32_t virtualKey) const;
    // MapVirtualKey VSC -> VK (extended): the virtual key of a scan code (0xE0nn for
    // prefixed keys); 0 when unknown.
    std::uint32_t ScanCodeToVirtualKey(std::uint32_t scanCode) const;
    // ToUnicode with no modifier held: what the key of `virtualKey` types on this layout,
    // upper-cased; a dead key gives its accent, a key that types nothing gives "".
    std::u16string VirtualKeyText(std::uint32_t virtualKey) const;

    // Description of what the layout was built from ("fr", "x11", ...).
    const std::string& Name() const { return name_; }

    // Between set-1 scan codes (0xE0nn for prefixed keys) and evdev key codes (X key code
    // minus 8); 0 when there is none.
    static std::uint32_t ScanCodeToEvdev(std::uint32_t scanCode);
    static std::uint32_t EvdevToScanCode(std::uint32_t evdevCode);

    struct Tables;
    explicit KeyboardLayout(std::string name);
    ~KeyboardLayout();

  private:
    std::string name_;
    std::unique_ptr<Tables> tables_;
    friend struct LayoutBuilder;
};

}  // namespace os
