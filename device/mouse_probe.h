// SPDX-License-Identifier: MIT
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
// Whether the program opens the top-level collection `usagePage` / `usage` of a USB device of
// the mouse's vendor with `productId`: the cable's configuration interface, the receivers'
// command and status interfaces. The udev rule grants exactly the interfaces that hold these;
// the others (the mouse and keyboard interfaces that the system itself reads) stay closed to
// the user and are none of the program's business.
bool ProgramOpens(std::uint16_t productId, std::uint16_t usagePage, std::uint16_t usage);
// Whether an interface that the program opens (ProgramOpens) is listed but cannot be opened:
// its node exists and the user may not use it. Opens nothing else.
bool AnyDeviceBlocked();
// The same for the interfaces of the device with `productId` (the cable or a receiver).
bool DeviceBlocked(std::uint16_t productId);

}  // namespace device
