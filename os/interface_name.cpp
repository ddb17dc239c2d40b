// SPDX-License-Identifier: MIT
#include "os/interface_name.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "os/text.h"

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

}  // namespace os
