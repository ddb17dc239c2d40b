// The catalogue of button functions: the one-byte code a button slot holds, the item of the
// button menus that sets it and the text key that captions it; and the caption a slot shows.
// The wire bytes of each code are the button report's business, not this file's.
//
// Threads: the table and the lookups any thread; CaptionOf reads the loaded language, so UI
// thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/profile_settings.h"

namespace page {

struct ButtonFunctionEntry {
    std::uint8_t code;
    // nullptr: no menu offers the code; it reaches a slot only through a stored or imported
    // profile.
    const char* menuItem;
    // nullptr: the caption is composed from the slot (key combination, macro).
    const char* captionKey;
};

inline constexpr std::uint8_t kFunctionLeftClick = 1;

// The whole catalogue, in ascending code order; any code not listed shows an empty caption.
inline constexpr std::array<ButtonFunctionEntry, 57> kButtonFunctions = {{
    {0, "rv_5_button_off", "button_off_text"},
    {1, "rv_5_click", "left_click_text"},
    {2, "rv_5_menu", "right_click_text"},
    {3, "rv_5_scroll", "wheel_click_text"},
    {4, "rv_5_forward", "forward_text"},
    {5, "rv_5_backward", "backward_text"},
    {6, "rv_5_dpi_cycle", "dpi_cycle_text"},
    {7, "rv_5_dpi_up", "dpi_up_text"},
    {8, "rv_5_dpi_down", "dpi_down_text"},
    {9, "rv_5_double_click", "double_click_text"},
    {10, "rv_5_fire_button", "fire_button_text"},
    {11, "rv_5_scroll_up", "scroll_up_text"},
    {12, "rv_5_scroll_down", "scroll_down_text"},
    {13, "rv_5_titl_left", "titl_left_text"},
    {14, "rv_5_titl_right", "titl_right_text"},
    {model::kFunctionKeyCombo, "rv_5_shortcut", nullptr},
    {model::kFunctionMacro, "rv_5_select_macro", nullptr},
    {22, "rv_5_easy_aim", "easy_aim_text"},
    {23, "rv_5_led_loop", "led_loop_text"},
    {32, "rv_5_cut", "cut_text"},
    {33, "rv_5_copy", "copy_text"},
    {34, "rv_5_paste", "paste_text"},
    {35, "rv_5_open", "open_text"},
    {36, "rv_5_save", "save_text"},
    {37, "rv_5_find", "find_text"},
    {38, "rv_5_redo", "redo_text"},
    {39, nullptr, "undo_text"},
    {40, "rv_5_select_all", "select_all_text"},
    {41, "rv_5_print", "print_text"},
    {42, "rv_5_close_window", "close_window_text"},
    {43, "rv_5_swap_windows", "swap_windows_text"},
    {44, "rv_5_show_desktop", "show_desktop_text"},
    {45, "rv_5_run_command", "run_command_text"},
    {46, "rv_5_lock_pc", "lock_pc_text"},
    {50, "rv_5_screen_capture", "screen_capture_text"},
    {51, nullptr, "task_view_text"},
    {54, nullptr, "profile_cycle_text"},
    {55, nullptr, "profile_up_text"},
    {56, nullptr, "profile_down_text"},
    {64, "rv_5_media_player", "media_player_text"},
    {65, "rv_5_play_pause", "play_pause_text"},
    {66, "rv_5_media_stop", "media_stop_text"},
    {67, "rv_5_pre_track", "previous_track_text"},
    {68, "rv_5_next_track", "next_track_text"},
    {69, "rv_5_volume_up", "volume_up_text"},
    {70, "rv_5_volume_down", "volume_down_text"},
    {71, "rv_5_mute", "mute_text"},
    {80, "rv_5_browser_home", "browser_home_text"},
    {81, "rv_5_browser_favorites", "browser_favorites_text"},
    {82, "rv_5_browser_forward", "browser_forward_text"},
    {83, "rv_5_browser_backward", "browser_backward_text"},
    {84, "rv_5_browser_stop", "browser_stop_text"},
    {85, "rv_5_browser_refresh", "browser_refresh_text"},
    {86, "rv_5_browser_search", "browser_search_text"},
    {87, "rv_5_email", "email_text"},
    {88, "rv_5_calculator", "calculator_text"},
    {89, "rv_5_my_computer", "my_computer_text"},
}};

// The code the menu item `name` sets, compared without regard to case. A name that begins
// with "rv_5" (in any case) but is not in the catalogue sets the left click; any other name
// sets nothing.
std::optional<std::uint8_t> FunctionOfMenuItem(std::string_view name);

// The text key that captions `code`; empty for a code outside the catalogue and for the
// composed captions of codes 16 and 17.
std::string_view CaptionKeyOf(std::uint8_t code);

// What a button's caption control shows.
struct ButtonCaption {
    // True: `text` is a key of the language file and the control shows that key's text in
    // whichever language is loaded. False: `text` is composed in the language loaded now
    // and must be built again after a language change.
    bool languageText = true;
    std::string text;  // UTF-8
};

// The caption of `slot`: the catalogue key, or for a key combination the modifier texts
// (Ctrl, Shift, Alt, Windows key, each followed by "+") and the key's name, or for a macro
// "assign_macro_text" followed by the macro's name.
ButtonCaption CaptionOf(const model::ButtonSlot& slot);

}  // namespace page
