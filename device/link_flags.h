// SPDX-License-Identifier: MIT
// The routes by which the mouse is reachable (one word per route of the route table, keyed by
// Route), the receivers' command handles and the acknowledgement flag. Owned by the device hub;
// written on the UI thread by the link-state handling and the receiver listeners, read by the
// report channel on the worker thread. Each flag is one atomic word, so no lock is needed to read
// or write it; each handle has its own lock (see RouteHandle).
#pragma once

#include <array>
#include <atomic>

#include "device/route_handle.h"
#include "device/route_table.h"

namespace device {

inline constexpr int kWiredNeverSeen = 0;
inline constexpr int kWiredAttached = 1;
inline constexpr int kWiredDetached = 2;

struct LinkFlags {
    // The link word of `route`: the cable's a kWired* value, every other 0 (down) or 1 (up).
    std::atomic<int>& operator[](Route route) { return links_[IndexOf(route)]; }
    const std::atomic<int>& operator[](Route route) const { return links_[IndexOf(route)]; }

  private:
    // Every word starts at 0: down, and the cable never seen.
    static_assert(kWiredNeverSeen == 0);
    std::array<std::atomic<int>, kRouteCount> links_{};

  public:
    // The words by the names the link behaviour is told in.
    std::atomic<int>& wiredLink = links_[IndexOf(Route::kCable)];              // kWired* values
    std::atomic<int>& wirelessLink = links_[IndexOf(Route::kReceiver)];        // 2.4 GHz receiver
    std::atomic<int>& wireless4kLinkA = links_[IndexOf(Route::kReceiver4kA)];  // 4K, first
    std::atomic<int>& wireless4kLinkB = links_[IndexOf(Route::kReceiver4kB)];  // 4K, second
    std::atomic<int>& bleLink = links_[IndexOf(Route::kBluetooth)];            // Bluetooth LE
    std::atomic<int> anyLink{0};  // summary, kept by the link-state handling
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
    bool AnyRouteUp() const { return FirstRouteUp(*this).has_value(); }
    // The cable route carries reports and queries.
    bool CableUp() const { return wiredLink == kWiredAttached || cableOpen; }
};

}  // namespace device
