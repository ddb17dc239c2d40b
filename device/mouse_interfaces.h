// SPDX-License-Identifier: MIT
// Which of the mouse's interfaces a device-interface name stands for. The names are those
// that os::DeviceInterfaceName forms: "VID_xxxx" and "PID_xxxx" for USB devices, "VID&02xxxx"
// and "PID&xxxx" for Bluetooth LE ones. Threads: any.
#pragma once

#include <string_view>

namespace device {

// Each flag is set when the name holds both parts of that identity; a name may match several
// (the maker's vendor id with a receiver's product id, say).
struct InterfaceMatch {
    bool maker = false;              // the mouse's vendor: cable or either receiver
    bool receiver = false;           // the 2.4 GHz receiver
    bool receiver4k = false;         // the 4K receiver under the mouse's vendor id
    bool receiver4kArrival = false;  // the device whose arrival re-opens the 4K listeners
    bool bluetooth = false;          // the mouse over Bluetooth LE
};

// `name` in any case.
InterfaceMatch MatchInterfaceName(std::string_view name);

}  // namespace device
