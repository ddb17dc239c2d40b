// SPDX-License-Identifier: MIT
// Device arrival and removal notices for a window, from a libudev monitor of the hidraw and
// usb subsystems. Each notice reaches the window as kMsgDeviceChange with wParam = the event
// (kDbtDeviceArrival, kDbtDeviceRemoveComplete) and lParam = the id of a DeviceBroadcast
// record that the window takes with TakeBroadcast.
// The names follow os/interface_name.h; a USB device that is no HID interface is
// USB#VID_xxxx&PID_xxxx#<sysname>.
//
// Ownership: records not taken are freed with the notifier. Threads: Start, Stop and the
// destructor on the UI thread; the monitor runs its own thread, which only posts. Deliver and
// TakeBroadcast may be called from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "os/interface_name.h"
#include "os/message.h"

namespace os {

inline constexpr WParam kDbtDevNodesChanged = 0x0007;
inline constexpr WParam kDbtDeviceArrival = 0x8000;
inline constexpr WParam kDbtDeviceRemoveComplete = 0x8004;
inline constexpr std::uint32_t kDbtDevTypDeviceInterface = 5;

struct DeviceBroadcast {
    std::uint32_t deviceType = kDbtDevTypDeviceInterface;
    std::string name;  // the interface name (see above)
};

class DeviceNotifier {
  public:
    DeviceNotifier() = default;
    // Stops the monitor.
    ~DeviceNotifier();
    DeviceNotifier(const DeviceNotifier&) = delete;
    DeviceNotifier& operator=(const DeviceNotifier&) = delete;

    // Starts the monitor thread, whose notices go to `window`. False when udev offers no
    // monitor (no notices arrive then; nothing else fails).
    bool Start(WindowHandle window);
    // Ends the monitor thread and waits for it.
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }

    // Posts one notice to `window` as the monitor does (tests, and the monitor itself).
    bool Deliver(WindowHandle window, WParam event, DeviceBroadcast broadcast);
    // The record of a notice; nullopt for an id that names none (already taken, or 0).
    std::optional<DeviceBroadcast> TakeBroadcast(LParam id);
    std::size_t PendingCount() const;

  private:
    void Run(void* monitor);

    mutable std::mutex mutex_;
    std::map<LParam, DeviceBroadcast> pending_;
    LParam nextId_ = 1;
    WindowHandle window_ = 0;
    int stopPipe_[2] = {-1, -1};
    void* udev_ = nullptr;
    std::thread thread_;
};

}  // namespace os
