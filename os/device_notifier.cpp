// SPDX-License-Identifier: MIT
#include "os/device_notifier.h"

#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "os/text.h"
#include "os/trace.h"

namespace os {

DeviceNotifier::~DeviceNotifier() {
    Stop();
}

bool DeviceNotifier::Start(WindowHandle window) {
    Stop();
    struct udev* udev = udev_new();
    if (udev == nullptr) return false;
    struct udev_monitor* monitor = udev_monitor_new_from_netlink(udev, "udev");
    if (monitor == nullptr) {
        udev_unref(udev);
        return false;
    }
    udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr);
    udev_monitor_filter_add_match_subsystem_devtype(monitor, "usb", "usb_device");
    if (udev_monitor_enable_receiving(monitor) < 0 || pipe(stopPipe_) != 0) {
        udev_monitor_unref(monitor);
        udev_unref(udev);
        stopPipe_[0] = stopPipe_[1] = -1;
        return false;
    }
    window_ = window;
    udev_ = udev;
    thread_ = std::thread([this, monitor] { Run(monitor); });
    return true;
}

void DeviceNotifier::Stop() {
    if (thread_.joinable()) {
        const char byte = 1;
        if (write(stopPipe_[1], &byte, 1) != 1) os::Trace("device notifier: stop failed\n");
        thread_.join();
    }
    for (int& fd : stopPipe_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (udev_ != nullptr) {
        udev_unref(static_cast<struct udev*>(udev_));
        udev_ = nullptr;
    }
    std::lock_guard lock(mutex_);
    pending_.clear();
}

void DeviceNotifier::Run(void* monitorPtr) {
    auto* monitor = static_cast<struct udev_monitor*>(monitorPtr);
    pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;  // nothing more can come; spinning here would only burn the CPU
        }
        if (fds[1].revents != 0) break;
        if ((fds[0].revents & POLLIN) == 0) {
            if (fds[0].revents != 0) break;  // the monitor's socket is gone
            continue;
        }
        struct udev_device* device = udev_monitor_receive_device(monitor);
        if (device == nullptr) continue;
        const char* action = udev_device_get_action(device);
        const char* subsystem = udev_device_get_subsystem(device);
        const char* devpath = udev_device_get_devpath(device);
        const std::string act = action != nullptr ? action : "";
        WParam event = 0;
        if (act == "add") event = kDbtDeviceArrival;
        if (act == "remove") event = kDbtDeviceRemoveComplete;
        std::string name;
        if (subsystem != nullptr && std::string_view(subsystem) == "hidraw" && devpath != nullptr) {
            name = DeviceInterfaceNameFromDevpath(devpath);
        } else if (subsystem != nullptr && std::string_view(subsystem) == "usb") {
            // PRODUCT ("1d57/fa60/100") is in the event itself, so removals carry it too.
            const char* product = udev_device_get_property_value(device, "PRODUCT");
            const char* sysname = udev_device_get_sysname(device);
            unsigned vid = 0, pid = 0;
            if (product != nullptr && std::sscanf(product, "%x/%x", &vid, &pid) == 2) {
                char text[96];
                std::snprintf(text, sizeof text, "USB#VID_%04X&PID_%04X#%s", vid & 0xFFFF,
                              pid & 0xFFFF, sysname != nullptr ? sysname : "");
                name = UpperCase(text);
            }
        }
        udev_device_unref(device);
        if (event != 0 && !name.empty())
            Deliver(window_, event, DeviceBroadcast{kDbtDevTypDeviceInterface, name});
    }
    udev_monitor_unref(monitor);
}

bool DeviceNotifier::Deliver(WindowHandle window, WParam event, DeviceBroadcast broadcast) {
    LParam id = 0;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        pending_.emplace(id, std::move(broadcast));
    }
    if (PostMessage(window, kMsgDeviceChange, event, id)) return true;
    std::lock_guard lock(mutex_);
    pending_.erase(id);
    return false;
}

std::optional<DeviceBroadcast> DeviceNotifier::TakeBroadcast(LParam id) {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(id);
    if (it == pending_.end()) return std::nullopt;
    DeviceBroadcast broadcast = std::move(it->second);
    pending_.erase(it);
    return broadcast;
}

std::size_t DeviceNotifier::PendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

}  // namespace os
