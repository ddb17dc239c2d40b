// The Bluetooth LE route of the report channel: one characteristic write of a whole report.
// The Bluetooth link implements it; the default, used while there is none, always fails.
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
};

}  // namespace device
