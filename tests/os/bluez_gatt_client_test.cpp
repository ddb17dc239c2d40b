// SPDX-License-Identifier: MIT
// The BlueZ client where Bluetooth cannot be had: no system bus, or a bus without BlueZ. Each
// is a machine the program must run on: nothing is found, nothing crashes, and the trace says
// why once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "os/gatt_client.h"
#include "os/trace.h"
#include "tests/emu/private_bus.h"

namespace {

void ExpectUnavailableOnce(const char* why, os::GattSurvey::Stack stack) {
    std::vector<std::string> traces;
    os::SetTraceSink([&](const std::string& line) { traces.push_back(line); });
    {
        auto client = os::MakeBluezGattClient();
        const std::uint8_t value[] = {0x0C, 0x0A};
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(client->PresentDevices().empty());
            EXPECT_FALSE(client->Write("/org/bluez/hci0/dev_C4_7A_12_5E_02_67", 0xFEE3, value));
            EXPECT_FALSE(client->Subscribe(
                "/org/bluez/hci0/dev_C4_7A_12_5E_02_67", 0xFEE4, [](std::vector<std::uint8_t>) {},
                [] {}));
            EXPECT_FALSE(client->Unsubscribe());
            const os::GattSurvey survey = client->Survey();
            EXPECT_EQ(survey.stack, stack);
            EXPECT_TRUE(survey.devices.empty());
        }
    }
    os::SetTraceSink(nullptr);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find(why), std::string::npos) << traces[0];
}

TEST(BluezGattClientTest, WithoutASystemBusBluetoothIsUnavailable) {
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/varok-no-bus", 1);
    ExpectUnavailableOnce("no system bus", os::GattSurvey::Stack::kNoBus);
}

TEST(BluezGattClientTest, OnABusWithoutBluezBluetoothIsUnavailable) {
    ASSERT_FALSE(tests::PrivateSystemBus().empty());
    ExpectUnavailableOnce("no Bluetooth service", os::GattSurvey::Stack::kNoService);
}

TEST(BluezGattClientTest, UuidsInTheirLongForm) {
    EXPECT_EQ(os::BluetoothUuid(0xFEE3), "0000fee3-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(os::BluetoothUuid(0x2A19), "00002a19-0000-1000-8000-00805f9b34fb");
}

}  // namespace
