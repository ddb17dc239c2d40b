// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/bluetooth_gap.h"

namespace {

using device::BluetoothGap;
using Stack = os::GattSurvey::Stack;

// The two identifiers differ in vendor and product id as well as in address, so kOther stands for
// a device that must be passed over.
constexpr char kMouse[] = "BTHLE#DEV_VID&02045E_PID&0267_REV&0001_C47A125E0267";
constexpr char kOther[] = "BTHLE#DEV_VID&02046D_PID&B023_REV&0001_001122334455";

struct Device {
    const char* identifier;
    bool connected;
    bool resolved;
    std::vector<os::GattDeviceSurvey::Characteristic> characteristics;
};

const os::GattDeviceSurvey::Characteristic kWrite{os::BluetoothUuid(0xFEE3),
                                                  {"write", "write-without-response"}};
const os::GattDeviceSurvey::Characteristic kNotify{os::BluetoothUuid(0xFEE4), {"notify"}};
// Has the UUID of kWrite but not its flags, so a check that looks at the UUID alone would wrongly
// accept it.
const os::GattDeviceSurvey::Characteristic kReadOnlyWrite{os::BluetoothUuid(0xFEE3), {"read"}};
// Carries the "notify" flag under another UUID, so a check that looks at the flag alone would
// wrongly accept it.
const os::GattDeviceSurvey::Characteristic kBattery{os::BluetoothUuid(0x2A19), {"read", "notify"}};

// Only the identifier is filled in for the device itself; its other fields keep their defaults, so
// the expected gaps cannot depend on them.
os::GattSurvey Survey(Stack stack, const std::vector<Device>& devices) {
    os::GattSurvey survey;
    survey.stack = stack;
    for (const Device& d : devices) {
        os::GattDeviceSurvey s;
        s.device.identifier = d.identifier;
        s.connected = d.connected;
        s.servicesResolved = d.resolved;
        s.characteristics = d.characteristics;
        survey.devices.push_back(s);
    }
    return survey;
}

// Each step the route needs, and the first one missing is what is said; another device's
// state speaks for nothing, and of two devices with the mouse's ids the one further along.
TEST(BluetoothGapTest, TheFirstStepTheMousesDeviceLacksIsTheGap) {
    // The battery characteristic comes first, so the search has to go on past an entry that does
    // not match.
    const Device ready{kMouse, true, true, {kBattery, kWrite, kNotify}};
    // The cases follow the route: stack, device, connection, resolved services, then the
    // characteristics. With two devices the furthest one decides: one not connected and one
    // connected but unresolved give kServicesNotResolved, and a ready one beside an unresolved one
    // gives kNone.
    const struct {
        const char* name;
        os::GattSurvey survey;
        BluetoothGap gap;
    } cases[] = {
        {"ready", Survey(Stack::kReady, {ready}), BluetoothGap::kNone},
        {"no bus", Survey(Stack::kNoBus, {}), BluetoothGap::kNoSystemBus},
        {"no BlueZ", Survey(Stack::kNoService, {}), BluetoothGap::kNoBluez},
        {"no adapter", Survey(Stack::kNoAdapter, {}), BluetoothGap::kNoAdapter},
        {"no device", Survey(Stack::kReady, {}), BluetoothGap::kNoDevice},
        {"another device only", Survey(Stack::kReady, {{kOther, true, true, {kWrite, kNotify}}}),
         BluetoothGap::kNoDevice},
        {"not connected", Survey(Stack::kReady, {{kMouse, false, false, {}}}),
         BluetoothGap::kNotConnected},
        {"not resolved", Survey(Stack::kReady, {{kMouse, true, false, {}}}),
         BluetoothGap::kServicesNotResolved},
        {"no write", Survey(Stack::kReady, {{kMouse, true, true, {kBattery, kNotify}}}),
         BluetoothGap::kNoWriteCharacteristic},
        {"write not writable",
         Survey(Stack::kReady, {{kMouse, true, true, {kReadOnlyWrite, kNotify}}}),
         BluetoothGap::kNoWriteCharacteristic},
        {"no notify", Survey(Stack::kReady, {{kMouse, true, true, {kWrite, kBattery}}}),
         BluetoothGap::kNoNotifyCharacteristic},
        {"the further of two",
         Survey(Stack::kReady, {{kMouse, false, false, {}}, {kMouse, true, false, {}}}),
         BluetoothGap::kServicesNotResolved},
        {"one of two ready", Survey(Stack::kReady, {{kMouse, true, false, {}}, ready}),
         BluetoothGap::kNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(device::FindBluetoothGap(c.survey), c.gap) << c.name;
        // The text must not be empty for kNone either, since the ready cases run through this
        // check too.
        EXPECT_NE(std::string(device::BluetoothGapText(c.gap)), "") << c.name;
    }
}

}  // namespace
