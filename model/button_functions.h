// SPDX-License-Identifier: MIT
// The catalogue of button functions: the one-byte code a button slot holds, the name a user
// types for it, the item of the button menus that sets it and the text key that captions it;
// and the rule that one left click must remain. The page's menu and captions and varokctl
// read the same table. The wire bytes of each code are the button report's business.
//
// Threads: any; no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/profile_settings.h"

namespace model {

struct ButtonFunctionEntry {
    std::uint8_t code;
    // What a user writes for the code on the command line: lower case, words joined by '-'.
    const char* name;
    // nullptr: no menu offers the code; it reaches a slot only through a stored or imported
    // profile.
    const char* menuItem;
    // nullptr: the caption is composed from the slot (key combination, macro).
    const char* captionKey;
};

inline constexpr std::uint8_t kFunctionLeftClick = 1;

// Buttons 1-12 are the ones a user assigns; the mouse reads the left-click rule over 1-16.
inline constexpr std::size_t kAssignableButtons = 12;
inline constexpr std::size_t kLeftClickRuleSlots = 16;

// The whole catalogue, in ascending code order; any code not listed shows an empty caption.
inline constexpr std::array<ButtonFunctionEntry, 57> kButtonFunctions = {{
    {0, "off", "rv_5_button_off", "button_off_text"},
    {1, "left-click", "rv_5_click", "left_click_text"},
    {2, "right-click", "rv_5_menu", "right_click_text"},
    {3, "wheel-click", "rv_5_scroll", "wheel_click_text"},
    {4, "forward", "rv_5_forward", "forward_text"},
    {5, "backward", "rv_5_backward", "backward_text"},
    {6, "dpi-cycle", "rv_5_dpi_cycle", "dpi_cycle_text"},
    {7, "dpi-up", "rv_5_dpi_up", "dpi_up_text"},
    {8, "dpi-down", "rv_5_dpi_down", "dpi_down_text"},
    {9, "double-click", "rv_5_double_click", "double_click_text"},
    {10, "fire", "rv_5_fire_button", "fire_button_text"},
    {11, "scroll-up", "rv_5_scroll_up", "scroll_up_text"},
    {12, "scroll-down", "rv_5_scroll_down", "scroll_down_text"},
    {13, "tilt-left", "rv_5_titl_left", "titl_left_text"},
    {14, "tilt-right", "rv_5_titl_right", "titl_right_text"},
    {kFunctionKeyCombo, "key", "rv_5_shortcut", nullptr},
    {kFunctionMacro, "macro", "rv_5_select_macro", nullptr},
    {22, "easy-aim", "rv_5_easy_aim", "easy_aim_text"},
    {23, "led-loop", "rv_5_led_loop", "led_loop_text"},
    {32, "cut", "rv_5_cut", "cut_text"},
    {33, "copy", "rv_5_copy", "copy_text"},
    {34, "paste", "rv_5_paste", "paste_text"},
    {35, "open", "rv_5_open", "open_text"},
    {36, "save", "rv_5_save", "save_text"},
    {37, "find", "rv_5_find", "find_text"},
    {38, "redo", "rv_5_redo", "redo_text"},
    {39, "undo", nullptr, "undo_text"},
    {40, "select-all", "rv_5_select_all", "select_all_text"},
    {41, "print", "rv_5_print", "print_text"},
    {42, "close-window", "rv_5_close_window", "close_window_text"},
    {43, "swap-windows", "rv_5_swap_windows", "swap_windows_text"},
    {44, "show-desktop", "rv_5_show_desktop", "show_desktop_text"},
    {45, "run-command", "rv_5_run_command", "run_command_text"},
    {46, "lock-pc", "rv_5_lock_pc", "lock_pc_text"},
    {50, "screen-capture", "rv_5_screen_capture", "screen_capture_text"},
    {51, "task-view", nullptr, "task_view_text"},
    {54, "profile-cycle", nullptr, "profile_cycle_text"},
    {55, "profile-up", nullptr, "profile_up_text"},
    {56, "profile-down", nullptr, "profile_down_text"},
    {64, "media-player", "rv_5_media_player", "media_player_text"},
    {65, "play-pause", "rv_5_play_pause", "play_pause_text"},
    {66, "media-stop", "rv_5_media_stop", "media_stop_text"},
    {67, "previous-track", "rv_5_pre_track", "previous_track_text"},
    {68, "next-track", "rv_5_next_track", "next_track_text"},
    {69, "volume-up", "rv_5_volume_up", "volume_up_text"},
    {70, "volume-down", "rv_5_volume_down", "volume_down_text"},
    {71, "mute", "rv_5_mute", "mute_text"},
    {80, "browser-home", "rv_5_browser_home", "browser_home_text"},
    {81, "browser-favorites", "rv_5_browser_favorites", "browser_favorites_text"},
    {82, "browser-forward", "rv_5_browser_forward", "browser_forward_text"},
    {83, "browser-backward", "rv_5_browser_backward", "browser_backward_text"},
    {84, "browser-stop", "rv_5_browser_stop", "browser_stop_text"},
    {85, "browser-refresh", "rv_5_browser_refresh", "browser_refresh_text"},
    {86, "browser-search", "rv_5_browser_search", "browser_search_text"},
    {87, "email", "rv_5_email", "email_text"},
    {88, "calculator", "rv_5_calculator", "calculator_text"},
    {89, "my-computer", "rv_5_my_computer", "my_computer_text"},
}};

// The catalogue entry of `code`; nullptr for a code outside it.
const ButtonFunctionEntry* ButtonFunctionOf(std::uint8_t code);

// The entry a user's `name` names, compared without regard to ASCII case; nullptr for none.
const ButtonFunctionEntry* ButtonFunctionNamed(std::string_view name);

// Whether one of the slots the mouse reads (1-16) still holds the left click once button
// `button` (0-based) holds `code`. Every assignment is checked by this before it changes
// anything, so that the mouse never ends up without a left click.
bool KeepsLeftClick(const ProfileSettings& profile, std::size_t button, std::uint8_t code);

}  // namespace model
