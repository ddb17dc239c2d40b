// SPDX-License-Identifier: MIT
#include "device/route_handle.h"

#include <hidapi.h>

namespace device {

std::shared_ptr<hid_device> AdoptHidHandle(hid_device* opened) {
    if (opened == nullptr) return nullptr;
    return std::shared_ptr<hid_device>(opened, [](hid_device* h) { hid_close(h); });
}

void RouteHandle::Set(std::shared_ptr<hid_device> handle) {
    {
        std::lock_guard lock(mutex_);
        handle_.swap(handle);
    }
    // The one before, now in `handle`, goes out of scope after the lock: a close here must not
    // keep the worker waiting in Get.
}

void RouteHandle::Reset() {
    Set(nullptr);
}

std::shared_ptr<hid_device> RouteHandle::Get() const {
    std::lock_guard lock(mutex_);
    return handle_;
}

bool RouteHandle::IsOpen() const {
    std::lock_guard lock(mutex_);
    return handle_ != nullptr;
}

}  // namespace device
