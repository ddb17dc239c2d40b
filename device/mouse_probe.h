// What hidapi finds of the mouse. Threads: any; hidapi is initialised by the first call.
#pragma once

namespace device {

// Initialises hidapi; false when it cannot be used (no receiver or Bluetooth route then).
bool InitHidapi();
// Whether hidapi lists the mouse's Bluetooth LE device. False when hidapi cannot be used.
bool BluetoothPresent();
// Whether a USB device of the mouse (cable or a receiver) is listed but cannot be opened: its
// node exists and the user may not use it.
bool AnyDeviceBlocked();

}  // namespace device
