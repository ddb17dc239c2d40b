#include "device/mouse_probe.h"

#include <hidapi.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "device/mouse_ids.h"

namespace device {

bool InitHidapi() {
    return hid_init() == 0;
}

bool BluetoothPresent() {
    if (!InitHidapi()) return false;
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

bool AnyDeviceBlocked() {
    constexpr std::uint16_t kProducts[] = {kCableProductId, kReceiverProductId,
                                           kReceiver4kProductId};
    bool blocked = false;
    hid_device_info* list = hid_enumerate(kMouseVendorId, 0);
    for (hid_device_info* d = list; d != nullptr && !blocked; d = d->next) {
        if (std::find(std::begin(kProducts), std::end(kProducts), d->product_id) ==
                std::end(kProducts) ||
            d->path == nullptr)
            continue;
        if (hid_device* handle = hid_open_path(d->path)) {
            hid_close(handle);
        } else {
            blocked = true;
        }
    }
    hid_free_enumeration(list);
    return blocked;
}

}  // namespace device
