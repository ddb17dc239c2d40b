#include "os/device_notifier.h"

#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "os/text.h"
#include "os/trace.h"

namespace os {

namespace {

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            break;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool ParseHex(std::string_view text, unsigned& value) {
    if (text.empty() || text.size() > 8) return false;
    value = 0;
    for (char c : text) {
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : (std::isxdigit(static_cast<unsigned char>(c))
                                     ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                                     : -1);
        if (digit < 0) return false;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

// "0003:1D57:FA60.0005": the kernel's name of a HID device (bus, vendor, product, instance).
bool ParseHidDeviceName(std::string_view part, unsigned& bus, unsigned& vendor, unsigned& product) {
    if (part.size() != 19 || part[4] != ':' || part[9] != ':' || part[14] != '.') return false;
    unsigned instance = 0;
    return ParseHex(part.substr(0, 4), bus) && ParseHex(part.substr(5, 4), vendor) &&
           ParseHex(part.substr(10, 4), product) && ParseHex(part.substr(15, 4), instance);
}

// "1-2:1.1": a USB interface (configuration 1, interface 1); false for anything else.
bool ParseUsbInterface(std::string_view part, int& number) {
    const std::size_t colon = part.find(':');
    const std::size_t dot = part.rfind('.');
    if (colon == std::string_view::npos || dot == std::string_view::npos || dot < colon)
        return false;
    const std::string_view digits = part.substr(dot + 1);
    if (digits.empty()) return false;
    number = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        number = number * 10 + (c - '0');
        if (number > 255) return false;
    }
    return true;
}

constexpr unsigned kBusUsb = 0x03;
constexpr unsigned kBusBluetooth = 0x05;

}  // namespace

std::string DeviceInterfaceName(const HidInterfaceInfo& info) {
    char text[160];
    const std::string node = UpperCase(info.node);
    if (info.bluetooth) {
        std::snprintf(text, sizeof text,
                      "HID#{00001812-0000-1000-8000-00805F9B34FB}_DEV_VID&02%04X_PID&%04X_REV&0001&"
                      "%s&0000",
                      static_cast<unsigned>(info.vendorId), static_cast<unsigned>(info.productId),
                      node.c_str());
    } else {
        const int number = info.interfaceNumber < 0 ? 0 : (info.interfaceNumber & 0xFF);
        std::snprintf(text, sizeof text, "HID#VID_%04X&PID_%04X&MI_%02X&HIDRAW&%s&0000",
                      static_cast<unsigned>(info.vendorId), static_cast<unsigned>(info.productId),
                      static_cast<unsigned>(number), node.c_str());
    }
    return text;
}

std::string DeviceInterfaceNameFromDevpath(std::string_view devpath) {
    const std::vector<std::string_view> parts = Split(devpath, '/');
    if (parts.size() < 3) return {};
    const std::string_view node = parts.back();
    if (node.substr(0, 6) != "hidraw" || parts[parts.size() - 2] != "hidraw") return {};
    const std::string_view hid = parts[parts.size() - 3];
    unsigned bus = 0, vendor = 0, product = 0;
    if (!ParseHidDeviceName(hid, bus, vendor, product)) return {};
    if (bus != kBusUsb && bus != kBusBluetooth) return {};
    HidInterfaceInfo info;
    info.bluetooth = bus == kBusBluetooth;
    info.vendorId = static_cast<std::uint16_t>(vendor);
    info.productId = static_cast<std::uint16_t>(product);
    info.node = std::string(node);
    if (!info.bluetooth && parts.size() >= 4) {
        int number = 0;
        if (ParseUsbInterface(parts[parts.size() - 4], number)) info.interfaceNumber = number;
    }
    return DeviceInterfaceName(info);
}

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
