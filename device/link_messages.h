// SPDX-License-Identifier: MIT
// Window messages and timer ids by which the device side, the page and the main window meet.
#pragma once

#include <cstdint>

#include "os/message.h"

namespace device {

inline constexpr std::uint32_t kMsgLinkChanged = 1290;    // 0 / 0: switch the device tab
inline constexpr std::uint32_t kMsgDpiDisplay = 1291;     // 4 / DPI step of the new stage
inline constexpr std::uint32_t kMsgDriverEvent = 1619;    // event word high / low 16 bits
inline constexpr std::uint32_t kMsgDriverAttach = 1620;   // 1 attached, 0 detached
inline constexpr std::uint32_t kMsgRequestApply = 1621;   // 0 apply, other read back
inline constexpr std::uint32_t kMsgLinkReady = 1622;      // 1 / 0
inline constexpr std::uint32_t kMsgWorkerRequest = 1616;  // thread message of the worker
// The worker's other thread message: save the profile store (DeviceHub::SaveSoon).
inline constexpr std::uint32_t kMsgWorkerSave = 1617;
// All but the worker's end at the main window, whose table (app/main_wnd_messages.h) also
// holds them apart from the other messages it takes.
static_assert(os::AllDistinct({kMsgLinkChanged, kMsgDpiDisplay, kMsgDriverEvent, kMsgDriverAttach,
                               kMsgRequestApply, kMsgLinkReady, kMsgWorkerRequest,
                               kMsgWorkerSave}));

inline constexpr std::uint32_t kDpiDisplayStep = 4;  // wParam of kMsgDpiDisplay
inline constexpr std::uintptr_t kRequestApply = 0;   // wParam of kMsgRequestApply / 1616
inline constexpr std::uintptr_t kRequestReadBack = 1;

inline constexpr std::uint32_t kTimerReceiverWatchdog = 592;
inline constexpr std::uint32_t kTimerApplyDebounce = 593;
inline constexpr std::uint32_t kTimerScrollSettings = 594;
inline constexpr std::uint32_t kTimerChargeAnimation = 595;
inline constexpr std::uint32_t kTimerReceiver4kAWatchdog = 596;
inline constexpr std::uint32_t kTimerReceiver4kBWatchdog = 597;
inline constexpr std::uint32_t kTimerBleRegister = 598;
// The cable's settle wait after an attach: a timer, so that the UI thread goes on meanwhile.
inline constexpr std::uint32_t kTimerCableSettle = 599;

static_assert(os::AllDistinct({kTimerReceiverWatchdog, kTimerApplyDebounce, kTimerScrollSettings,
                               kTimerChargeAnimation, kTimerReceiver4kAWatchdog,
                               kTimerReceiver4kBWatchdog, kTimerBleRegister, kTimerCableSettle}));

inline constexpr std::uint32_t kWatchdogMs = 6000;
inline constexpr std::uint32_t kChargeAnimationMs = 30;
inline constexpr std::uint32_t kBleRegisterMs = 2000;
inline constexpr std::uint32_t kCableSettleMs = 1000;

// Event words the main window makes of the driver library's attach message.
inline constexpr std::uint32_t kEventCableAttached = 0x7F000001;
inline constexpr std::uint32_t kEventCableDetached = 0x7F000002;
inline constexpr std::uint32_t kEventCableOther = 0x7F000000;

inline constexpr std::uint8_t kStatusTag = 0x67;  // low byte of every status event

}  // namespace device
