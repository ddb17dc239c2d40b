// SPDX-License-Identifier: MIT
// The emulated mouse over Bluetooth LE as the program meets it: a stand-in for BlueZ on a
// private bus (never the machine's own), with one adapter and, while plugged, the mouse as a
// connected device whose services are resolved. Its vendor service holds the write
// characteristic 0xFEE3 and the notify characteristic 0xFEE4; a battery service stands beside
// it, as on the real mouse.
//
// Threads: SetPresent and Notify may be called from any thread, but not while holding a lock
// that the write handler takes. The write handler runs on the bus's own thread. Signals go out
// from one thread of the fake's own, in the order they were asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace emu {

class FakeBluez {
  public:
    // A value written to 0xFEE3, whole; false refuses the write (the client sees an error).
    using WriteHandler = std::function<bool(const std::vector<std::uint8_t>& value)>;

    // Connects to the bus that DBUS_SYSTEM_BUS_ADDRESS names and takes the name "org.bluez".
    // nullptr when the variable is unset or names the machine's system bus (the fake never
    // serves there), or when the bus cannot be reached.
    static std::unique_ptr<FakeBluez> Start(WriteHandler write);

    virtual ~FakeBluez() = default;
    // The mouse comes (objects added, then Connected and ServicesResolved) or goes (both
    // cleared, then the objects removed). Returns once the change has been sent.
    virtual void SetPresent(bool present) = 0;
    // A new value of 0xFEE4, sent as a notification while the program is subscribed.
    virtual void Notify(std::vector<std::uint8_t> value) = 0;
    // The link's MTU: a notification carries at most `mtu` - 3 bytes, and a longer value
    // arrives cut to that (20 bytes at the LE default of 23). 0, the start: no limit.
    virtual void SetMtu(std::size_t mtu) = 0;
    // The next `count` writes are refused with org.bluez.Error.InProgress, as BlueZ refuses
    // one while another request to the device is still pending; the write handler does not
    // see them.
    virtual void RefuseNextWritesInProgress(int count) = 0;
    // While held, each write is taken by the write handler but its answer waits until the
    // hold ends, as from a peer slow to answer. The writes whose answer waits:
    virtual void HoldWrites(bool hold) = 0;
    virtual std::size_t HeldWrites() const = 0;
};

}  // namespace emu
