// SPDX-License-Identifier: MIT
// The routes by which the mouse is reachable, the receivers' command handles and the
// acknowledgement flag. Owned by the device hub; written on the UI thread by the link-state
// handling and the receiver listeners, read by the report channel on the worker thread. Each
// flag is one atomic word, so no lock is needed to read or write it; each handle has its own
// lock (see RouteHandle).
#pragma once

#include <atomic>

#include "device/route_handle.h"

namespace device {

// The routes to the mouse. Notifications arrive by each, and each differs a little in how it
// reads them; reports and queries go by the first one up that carries them.
enum class Route { kCable, kReceiver, kReceiver4kA, kReceiver4kB, kBluetooth };

inline constexpr int kWiredNeverSeen = 0;
inline constexpr int kWiredAttached = 1;
inline constexpr int kWiredDetached = 2;

struct LinkFlags {
    std::atomic<int> wiredLink{kWiredNeverSeen};  // kWired* values
    std::atomic<int> wirelessLink{0};             // 2.4 GHz receiver, 0/1
    std::atomic<int> wireless4kLinkA{0};          // 4K receiver, first interface, 0/1
    std::atomic<int> wireless4kLinkB{0};          // 4K receiver, second interface, 0/1
    std::atomic<int> bleLink{0};                  // Bluetooth LE, 0/1
    std::atomic<int> anyLink{0};                  // summary, kept by the link-state handling
    // The cable device is open in the driver library. The Bluetooth link sets `wiredLink` to
    // detached when it comes up, while the mouse may still be on the cable: this flag, not
    // `wiredLink`, says whether the cable route can be used.
    std::atomic<bool> cableOpen{false};

    // hidapi handles of the receivers' command interfaces, empty while unknown. The listeners
    // open and publish them and reset them when the receiver goes; the channel holds its own
    // reference while it sends, so the last of the two to let go closes the handle.
    RouteHandle configHandle;
    RouteHandle wireless4kHandleA;
    RouteHandle wireless4kHandleB;

    // Set when the mouse acknowledged a report (event 0x50, value 0); cleared by the channel
    // before a 2.4 GHz send.
    std::atomic<bool> ackReceived{false};

    // Some route reaches the mouse, read from the route flags themselves (`anyLink` is the
    // summary that the link state last published from this).
    bool AnyRouteUp() const {
        return CableUp() || wirelessLink != 0 || wireless4kLinkA != 0 || wireless4kLinkB != 0 ||
               bleLink != 0;
    }
    // The cable route carries reports and queries.
    bool CableUp() const { return wiredLink == kWiredAttached || cableOpen; }
};

}  // namespace device
