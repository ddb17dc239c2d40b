// SPDX-License-Identifier: MIT
#include "device/bluetooth_gap.h"

#include <algorithm>

#include "device/ble_link.h"
#include "device/mouse_interfaces.h"

namespace device {

namespace {

// UUID and flag must belong to the same characteristic. The flag is compared whole, so
// "write-without-response" does not pass for "write".
bool Has(const os::GattDeviceSurvey& d, std::uint16_t uuid16, const char* flag) {
    const std::string uuid = os::BluetoothUuid(uuid16);
    return std::any_of(d.characteristics.begin(), d.characteristics.end(), [&](const auto& c) {
        return c.uuid == uuid && std::find(c.flags.begin(), c.flags.end(), flag) != c.flags.end();
    });
}

// The first step the device has not reached, in the order the link needs them.
BluetoothGap GapOf(const os::GattDeviceSurvey& d) {
    if (!d.connected) return BluetoothGap::kNotConnected;
    if (!d.servicesResolved) return BluetoothGap::kServicesNotResolved;
    if (!Has(d, kBleWriteUuid, "write")) return BluetoothGap::kNoWriteCharacteristic;
    if (!Has(d, kBleNotifyUuid, "notify")) return BluetoothGap::kNoNotifyCharacteristic;
    return BluetoothGap::kNone;
}

}  // namespace

BluetoothGap FindBluetoothGap(const os::GattSurvey& survey) {
    // Without a usable stack there are no devices to judge, so these three cases answer at once.
    switch (survey.stack) {
        case os::GattSurvey::Stack::kNoBus:
            return BluetoothGap::kNoSystemBus;
        case os::GattSurvey::Stack::kNoService:
            return BluetoothGap::kNoBluez;
        case os::GattSurvey::Stack::kNoAdapter:
            return BluetoothGap::kNoAdapter;
        case os::GattSurvey::Stack::kReady:
            break;
    }
    // The gaps are in the order of the steps, so the largest is the device that got furthest.
    bool known = false;
    // The smallest gap GapOf gives apart from kNone, so the maximum below can only move forward
    // from it. With one device not connected and another lacking 0xFEE3, the result is
    // kNoWriteCharacteristic. A new enumerator must keep the order of the steps.
    BluetoothGap best = BluetoothGap::kNotConnected;
    for (const os::GattDeviceSurvey& d : survey.devices) {
        if (!MatchInterfaceName(d.device.identifier).bluetooth) continue;
        known = true;
        const BluetoothGap gap = GapOf(d);
        // Returned at once, because kNone is the smallest value and would lose against the gap of
        // another device in std::max.
        if (gap == BluetoothGap::kNone) return gap;
        best = std::max(best, gap);
    }
    // `best` alone cannot tell a mouse that is not connected from no mouse at all; `known` does.
    return known ? best : BluetoothGap::kNoDevice;
}

BluetoothGap FindBluetoothGap() {
    return FindBluetoothGap(os::MakeBluezGattClient()->Survey());
}

const char* BluetoothGapText(BluetoothGap gap) {
    // No default case, so that a compiler can warn when a new gap has no text. The empty string
    // below is reached only by a value outside the enumeration.
    switch (gap) {
        case BluetoothGap::kNone:
            return "nothing is missing";
        case BluetoothGap::kNoSystemBus:
            return "there is no system bus to reach BlueZ on";
        case BluetoothGap::kNoBluez:
            return "BlueZ does not answer on the system bus";
        case BluetoothGap::kNoAdapter:
            return "BlueZ has no Bluetooth adapter";
        case BluetoothGap::kNoDevice:
            return "BlueZ knows no device with its ids";
        case BluetoothGap::kNotConnected:
            return "BlueZ has not connected it";
        case BluetoothGap::kServicesNotResolved:
            return "BlueZ has not resolved its services yet";
        case BluetoothGap::kNoWriteCharacteristic:
            return "BlueZ shows no writable characteristic 0xFEE3 of it";
        case BluetoothGap::kNoNotifyCharacteristic:
            return "BlueZ shows no notifiable characteristic 0xFEE4 of it";
    }
    return "";
}

}  // namespace device
