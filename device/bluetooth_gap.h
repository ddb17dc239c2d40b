// SPDX-License-Identifier: MIT
// What keeps the Bluetooth LE route from the mouse, as the system's Bluetooth stack tells it:
// the kernel may list the mouse's HID device while the stack offers nothing to write to. For
// varokctl status, so that a failed apply over Bluetooth is no surprise. Threads: any.
#pragma once

#include "os/gatt_client.h"

namespace device {

enum class BluetoothGap {
    kNone,                    // the route is there: connected, resolved, both characteristics
    kNoSystemBus,             // the system bus cannot be reached
    kNoBluez,                 // no Bluetooth service answers on it
    kNoAdapter,               // the service has no adapter
    kNoDevice,                // the service knows no device with the mouse's ids
    kNotConnected,            // it knows the mouse but has not connected it
    kServicesNotResolved,     // connected, its services not resolved yet
    kNoWriteCharacteristic,   // no writable characteristic 0xFEE3
    kNoNotifyCharacteristic,  // no notifiable characteristic 0xFEE4
};

// The first gap of the mouse's device that `survey` shows, taking the device that comes
// closest to usable when the stack knows several with the mouse's ids.
BluetoothGap FindBluetoothGap(const os::GattSurvey& survey);
// The same, asking the system's stack (BlueZ) once.
BluetoothGap FindBluetoothGap();
// What the gap is, as a clause after "the mouse is there over Bluetooth, but ".
const char* BluetoothGapText(BluetoothGap gap);

}  // namespace device
