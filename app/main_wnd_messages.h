// SPDX-License-Identifier: MIT
// Every message and timer that ends at the main window, in one table: the window's own (its
// timers, and what it posts to itself to run once the loop runs), the numbers it takes with no
// effect, and, named where their senders declare them, those of the tray and the menus, the
// view, a second copy of the program, the end signals, the device side and the About window.
// The checks below hold each table distinct, so that a number taken twice fails the build
// instead of being handled as another sender's.
#pragma once

#include <cstdint>

#include "app/about_wnd_messages.h"
#include "app/openrgb_server.h"
#include "device/link_messages.h"
#include "os/end_signals.h"
#include "os/message.h"
#include "os/single_instance.h"
#include "platform/hook_entry_points.h"
#include "ui/paint_manager_ui.h"
#include "ui/ui_defs.h"

namespace app {

// Main window timers: the DPI display and the re-opening of the receiver listeners.
inline constexpr std::uintptr_t kTimerDpiDisplay = 52;
inline constexpr std::uintptr_t kTimerReopenReceiver = 54;
inline constexpr std::uintptr_t kTimerReopenReceiver4k = 55;
inline constexpr std::uint32_t kReopenDelayMs = 1000;
// The check that the mouse's devices can be opened (after an arrival, once udev has given
// the node its permissions), and the message that runs it once the loop runs.
inline constexpr std::uintptr_t kTimerCheckAccess = 56;
inline constexpr std::uint32_t kMsgCheckAccess = ui::kMsgUser + 0x300;
// What the first frame does not need starts after it (StartAfterFirstFrame); this timer
// starts it all the same when no frame is reported.
inline constexpr std::uintptr_t kTimerStartAfterShow = 57;
inline constexpr std::uint32_t kStartAfterShowMs = 1000;
// At an end signal the open dialogs close first, innermost first; this timer checks that their
// loops have returned, and ends the program without them after kEndInOrderTries rounds.
inline constexpr std::uintptr_t kTimerEndInOrder = 58;
inline constexpr std::uint32_t kEndInOrderMs = 10;
inline constexpr int kEndInOrderTries = 30;
// A start at login waits this long, hidden, for the panel that starts beside it to bring a tray.
inline constexpr std::uintptr_t kTimerWaitForTray = 59;
inline constexpr std::uint32_t kWaitForTrayMs = 10000;
// Tells the user, once the loop runs, that a store cannot be read and is not saved over.
inline constexpr std::uint32_t kMsgStoreUnreadable = ui::kMsgUser + 0x301;
// Tells the user, once the loop runs, that the Data folder beside the program could not be
// written and the XDG data folder is used instead.
inline constexpr std::uint32_t kMsgDataFolderFellBack = ui::kMsgUser + 0x302;

// Numbers among the program's own that no sender posts; they end here with no effect, as do
// the hook library's events (platform::kMsgHookEvent) that reach this window rather than an
// editor's, instead of going on to the default handling.
inline constexpr std::uint32_t kMsgReservedPage = 1292;     // among the page's 1290-1295
inline constexpr std::uint32_t kMsgReservedWorkerA = 1617;  // among the worker's and the
inline constexpr std::uint32_t kMsgReservedWorkerB = 1618;  // driver's 1616-1622
inline constexpr std::uint32_t kMsgReservedLink = 1623;     // after the link's 1622
inline constexpr std::uint32_t kMsgReservedHigh = 5121;

// What the window takes with no effect.
inline constexpr std::uint32_t kConsumedMessages[] = {
    platform::kMsgHookEvent, kMsgReservedPage, kMsgReservedWorkerA,
    kMsgReservedWorkerB,     kMsgReservedLink, kMsgReservedHigh,
};

// Every message the window takes, whoever sends it.
static_assert(os::AllDistinct({
    // the window library: tray icon, menus, the view, the paint manager
    ui::kMsgTrayIcon,
    ui::kMsgMenuClick,
    ui::kMsgTrayAvailability,
    ui::kMsgFirstFrame,
    ui::CPaintManagerUI::kMsgManager,
    // the system and the process: timers, device notices, a second copy, end signals
    os::kMsgTimer,
    os::kMsgDeviceChange,
    os::kMsgShowRunningCopy,
    os::kMsgLocalRequest,
    os::kMsgEndSignal,
    // the device side: the page, the hub, the listeners, the driver library
    device::kMsgLinkChanged,
    device::kMsgDpiDisplay,
    device::kMsgDriverEvent,
    device::kMsgDriverAttach,
    device::kMsgRequestApply,
    device::kMsgLinkReady,
    // the About window
    kMsgApplyLanguage,
    kMsgStartupChoice,
    kMsgFeedbackChoice,
    // the window's own
    kMsgCheckAccess,
    kMsgStoreUnreadable,
    kMsgDataFolderFellBack,
    kMsgOpenRgbChanges,
    // taken with no effect
    platform::kMsgHookEvent,
    kMsgReservedPage,
    kMsgReservedWorkerA,
    kMsgReservedWorkerB,
    kMsgReservedLink,
    kMsgReservedHigh,
}));

// The page's timers run on this window's handle too, and are told from the window's own by
// their ids.
static_assert(os::AllDistinct({kTimerDpiDisplay, kTimerReopenReceiver, kTimerReopenReceiver4k,
                               kTimerCheckAccess, kTimerStartAfterShow, kTimerEndInOrder,
                               kTimerWaitForTray, kTimerOpenRgbApply,
                               device::kTimerReceiverWatchdog, device::kTimerApplyDebounce,
                               device::kTimerScrollSettings, device::kTimerChargeAnimation,
                               device::kTimerReceiver4kAWatchdog, device::kTimerReceiver4kBWatchdog,
                               device::kTimerBleRegister, device::kTimerCableSettle}));

}  // namespace app
