// SPDX-License-Identifier: MIT
// The call shapes of the driver library "hiddriver_5", the cable route to the mouse. The
// program resolves these by name at run time; drivers/hiddriver_5 implements them. Every
// argument and result is a 32-bit value except the window handle, which is the message
// layer's handle.
#pragma once

#include <cstdint>

#include "os/message.h"

namespace platform {

// The file the application folder holds.
inline constexpr const char* kDriverLibraryFile = "libhiddriver_5.so";

extern "C" {
// The vendor and product id of the cable device the other calls look for.
using SetVidPidFn = std::int32_t (*)(std::int32_t vendorId, std::int32_t productId);
// Starts watching for the cable device: posts `eventMessage` (wParam = high 16 bits of an
// event word, lParam = low 16 bits) for each status report the device sends and
// `attachMessage` (wParam 1 attached, 0 detached) to `window`. Posted from the library's own
// thread.
using OpenDevMonitorFn = std::int32_t (*)(os::WindowHandle window, std::int32_t eventMessage,
                                          std::int32_t attachMessage);
using CloseDevMonitorFn = std::int32_t (*)();
// Non-zero when the cable device is present and now open.
using OpenFeatureDeviceFn = std::int32_t (*)();
using CloseFeatureDeviceFn = std::int32_t (*)();
// Writes `length` bytes of `buffer` (byte 0 is the report id) as one feature report;
// non-zero when written. Any thread.
using SetFeatureFn = std::int32_t (*)(const std::uint8_t* buffer, std::int32_t length);
// Reads the feature report whose id the caller put in byte 0 into `buffer` (at most `length`
// bytes); non-zero when read. Any thread.
using GetFeatureFn = std::int32_t (*)(std::uint8_t* buffer, std::int32_t length);
}

// Resolved entry points; an entry that is nullptr must not be called.
struct DriverEntryPoints {
    SetVidPidFn Set_VIDPID = nullptr;
    OpenDevMonitorFn Open_DevMonitor = nullptr;
    CloseDevMonitorFn Close_DevMonitor = nullptr;
    OpenFeatureDeviceFn Open_FeatureDevice = nullptr;
    CloseFeatureDeviceFn Close_FeatureDevice = nullptr;
    SetFeatureFn SetFeature = nullptr;
    GetFeatureFn GetFeature = nullptr;
};

}  // namespace platform
