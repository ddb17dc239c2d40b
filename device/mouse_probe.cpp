// SPDX-License-Identifier: MIT
#include "device/mouse_probe.h"

#include <hidapi.h>

#include <set>
#include <string>

#include "device/mouse_ids.h"
#include "device/receiver_listener.h"

namespace device {

namespace {

// The driver library takes the cable's interface with a vendor-defined usage page.
constexpr std::uint16_t kVendorUsagePageFirst = 0xFF00;

// Page and usage must match as a pair: the command page with the status usage does not count.
bool ListenerOpens(const ListenerConfig& c, std::uint16_t productId, std::uint16_t usagePage,
                   std::uint16_t usage) {
    if (c.productId != productId) return false;
    return (usagePage == c.commandUsagePage && usage == c.commandUsage) ||
           (usagePage == c.statusUsagePage && usage == c.statusUsage);
}

}  // namespace

bool InitHidapi() {
    return hid_init() == 0;
}

bool BluetoothPresent() {
    if (!InitHidapi()) return false;
    // A null list means that nothing matched; hid_free_enumeration accepts null, so both outcomes
    // take the same path.
    hid_device_info* found = hid_enumerate(kBleVendorId, kBleProductId);
    const bool present = found != nullptr;
    hid_free_enumeration(found);
    return present;
}

bool UsbDevicePresent(std::uint16_t productId) {
    if (!InitHidapi()) return false;
    hid_device_info* found = hid_enumerate(kMouseVendorId, productId);
    const bool present = found != nullptr;
    hid_free_enumeration(found);
    return present;
}

bool ProgramOpens(std::uint16_t productId, std::uint16_t usagePage, std::uint16_t usage) {
    // The cable is judged by its usage page alone, whatever the usage; receivers need an exact
    // pair from a listener's configuration.
    if (productId == kCableProductId) return usagePage >= kVendorUsagePageFirst;
    static const ListenerConfig listeners[] = {
        WirelessListenerConfig(), Wireless4kListenerAConfig(), Wireless4kListenerBConfig()};
    for (const ListenerConfig& c : listeners)
        if (ListenerOpens(c, productId, usagePage, usage)) return true;
    return false;
}

namespace {

// Blocked for `productId`, or for any product of the mouse's vendor when it is 0.
bool Blocked(std::uint16_t productId) {
    // False here also covers a hidapi that does not start, so it does not prove that access works.
    if (!InitHidapi()) return false;
    bool blocked = false;
    // hidapi lists each collection; the collections of one interface share its node.
    std::set<std::string> tried;
    // hidapi takes product id 0 as a wildcard, which is how one loop serves both callers.
    hid_device_info* list = hid_enumerate(kMouseVendorId, productId);
    for (hid_device_info* d = list; d != nullptr && !blocked; d = d->next) {
        // The insert must stay last. If a collection the program does not open came first and
        // recorded its path, a wanted collection on the same node would then be skipped as already
        // tried.
        if (d->path == nullptr || d->vendor_id != kMouseVendorId ||
            (productId != 0 && d->product_id != productId) ||
            !ProgramOpens(d->product_id, d->usage_page, d->usage) || !tried.insert(d->path).second)
            continue;
        // The open is only a test, so the handle is closed at once. The first failure ends the
        // loop.
        if (hid_device* handle = hid_open_path(d->path)) {
            hid_close(handle);
        } else {
            blocked = true;
        }
    }
    hid_free_enumeration(list);
    return blocked;
}

}  // namespace

bool AnyDeviceBlocked() {
    return Blocked(0);
}

bool DeviceBlocked(std::uint16_t productId) {
    // Zero is turned away here because Blocked would read it as every product of the vendor.
    return productId != 0 && Blocked(productId);
}

}  // namespace device
