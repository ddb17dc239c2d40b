// What hidapi finds of the mouse. Threads: any; hidapi is initialised by the first call.
#pragma once

#include <cstdint>

namespace device {

// Initialises hidapi; false when it cannot be used (no receiver or Bluetooth route then).
bool InitHidapi();
// Whether hidapi lists the mouse's Bluetooth LE device. False when hidapi cannot be used.
bool BluetoothPresent();
// Whether hidapi lists a USB device of the mouse's vendor with `productId` (the cable or a
// receiver, see mouse_ids.h). False when hidapi cannot be used.
bool UsbDevicePresent(std::uint16_t productId);
// Whether a USB device of the mouse (cable or a receiver) is listed but cannot be opened: its
// node exists and the user may not use it.
bool AnyDeviceBlocked();

}  // namespace device
