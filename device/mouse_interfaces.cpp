// SPDX-License-Identifier: MIT
#include "device/mouse_interfaces.h"

#include <cstdio>
#include <string>

#include "device/mouse_ids.h"
#include "os/text.h"

namespace device {

namespace {

// The id becomes four upper-case hex digits with leading zeros, so "VID" with 0x1D57 gives
// "VID_1D57".
std::string UsbPart(const char* key, std::uint16_t id) {
    char part[16];
    std::snprintf(part, sizeof part, "%s_%04X", key, id);
    return part;
}

// Bluetooth LE names carry the vendor id with its source ("02": USB-assigned) in front.
std::string BlePart(const char* key, std::uint16_t id, bool withSource) {
    char part[16];
    // With "VID" and 0x045E the source form gives "VID&02045E"; without it, "PID" and 0x0267 give
    // "PID&0267". Ten characters and the terminator fit the buffer; a longer key would be cut off
    // by snprintf.
    std::snprintf(part, sizeof part, withSource ? "%s&02%04X" : "%s&%04X", key, id);
    return part;
}

// The parts are searched for separately, so neither their order nor what stands between them
// matters.
bool Holds(const std::string& name, const std::string& a, const std::string& b) {
    return name.find(a) != std::string::npos && name.find(b) != std::string::npos;
}

}  // namespace

InterfaceMatch MatchInterfaceName(std::string_view name) {
    // Built once, on the first call; C++ makes this initialisation safe when several threads
    // arrive together.
    static const std::string maker = UsbPart("VID", kMouseVendorId);
    static const std::string receiver = UsbPart("PID", kReceiverProductId);
    static const std::string receiver4k = UsbPart("PID", kReceiver4kProductId);
    static const std::string arrivalVendor = UsbPart("VID", kReceiver4kArrivalVendorId);
    static const std::string arrivalProduct = UsbPart("PID", kReceiver4kArrivalProductId);
    static const std::string bleVendor = BlePart("VID", kBleVendorId, true);
    static const std::string bleProduct = BlePart("PID", kBleProductId, false);

    // The search is case-sensitive and the parts are upper case, so without this "vid_1d57" would
    // match nothing.
    const std::string upper = os::UpperCase(std::string(name));
    InterfaceMatch m;
    m.maker = upper.find(maker) != std::string::npos;
    m.receiver = Holds(upper, maker, receiver);
    m.receiver4k = Holds(upper, maker, receiver4k);
    m.receiver4kArrival = Holds(upper, arrivalVendor, arrivalProduct);
    m.bluetooth = Holds(upper, bleVendor, bleProduct);
    return m;
}

}  // namespace device
