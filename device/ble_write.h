// SPDX-License-Identifier: MIT
// The Bluetooth LE route of the report channel: one characteristic write of a whole report.
// The Bluetooth link (BleLink) implements it; the default, used while there is none, always
// fails.
#pragma once

#include <cstdint>
#include <span>

namespace device {

class BleWrite {
  public:
    virtual ~BleWrite() = default;
    // Writes `value` as one value of the mouse's write characteristic and waits for the
    // outcome. True when the write was accepted. Called on the worker thread.
    virtual bool WriteValue(std::span<const std::uint8_t> value) {
        (void)value;
        return false;
    }
    // Starts a read-back: writes the query `query` (A0 08 ...) once the mouse's notifications
    // reach the program, so that its answer is not lost, now or when the subscription is in
    // place. The answer, or its absence, ends the read-back later on the UI thread. False when
    // the query cannot be written (the read-back ends at once). Called on the worker thread.
    virtual bool StartReadBack(std::span<const std::uint8_t> query) { return WriteValue(query); }
};

}  // namespace device
