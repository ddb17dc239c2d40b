// SPDX-License-Identifier: MIT
// Interface names: DeviceInterfaceName forms the name of one HID interface (one hidraw node)
// from what udev or hidapi says of it, so that a name stored when a receiver was opened
// equals the name of its removal notice. A USB interface is
//   HID#VID_1D57&PID_FA60&MI_01&HIDRAW&HIDRAW5&0000
// and a Bluetooth LE one
//   HID#{00001812-0000-1000-8000-00805F9B34FB}_DEV_VID&02045E_PID&0267_REV&0001&HIDRAW5&0000
// (upper case; the fifth '&'-field is the node, shared by the collections of the interface).
// Apart from the udev monitor, so that naming an interface needs no udev.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace os {

// What names one HID interface. `bluetooth` chooses the Bluetooth LE form; `interfaceNumber`
// < 0 is written as 0; `node` is the hidraw node's name ("hidraw5").
struct HidInterfaceInfo {
    bool bluetooth = false;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    int interfaceNumber = 0;
    std::string node;
};
std::string DeviceInterfaceName(const HidInterfaceInfo& info);
// The name from a kernel device path alone (what a removal notice still carries), e.g.
// /devices/.../1-2:1.1/0003:1D57:FA60.0005/hidraw/hidraw5. Empty when the path names no
// hidraw node of a USB or Bluetooth HID device.
std::string DeviceInterfaceNameFromDevpath(std::string_view devpath);

}  // namespace os
