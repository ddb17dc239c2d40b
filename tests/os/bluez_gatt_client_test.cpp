// SPDX-License-Identifier: MIT
// The BlueZ client where Bluetooth cannot be had: no system bus, or a bus without BlueZ. Each
// is a machine the program must run on: nothing is found, nothing crashes, and the trace says
// why once. Then against the emulated mouse's fake BlueZ: a write the device is slow to answer,
// and writes refused while another request is pending.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emu/fake_bluez.h"
#include "os/clock.h"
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

// The mouse present on a fake BlueZ of a private bus; every value it takes counted.
class BluezGattClientFakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(tests::PrivateSystemBus().empty()) << "dbus-daemon could not be started";
        fake = emu::FakeBluez::Start([this](const std::vector<std::uint8_t>&) {
            ++taken;
            return true;
        });
        ASSERT_NE(fake, nullptr);
        fake->SetPresent(true);
        client = os::MakeBluezGattClient();
        const std::vector<os::GattDevice> present = client->PresentDevices();
        ASSERT_EQ(present.size(), 1u);
        mouse = present[0].id;
    }
    void TearDown() override {
        os::SetProcessClock(nullptr);
        client.reset();
        fake.reset();
    }

    std::unique_ptr<emu::FakeBluez> fake;
    std::atomic<int> taken{0};
    std::unique_ptr<os::GattClient> client;
    std::string mouse;
    const std::vector<std::uint8_t> value{0x0C, 0x0A, 0x01, 0xFE, 0x01, 0xFE, 0, 0, 0, 0};
};

// The worker's write waits for a device slow to answer; meanwhile the UI thread's look at the
// devices and its subscription go through, and the write still ends well.
TEST_F(BluezGattClientFakeTest, AWriteThatWaitsHoldsUpNoOtherCall) {
    fake->HoldWrites(true);
    std::atomic<bool> done{false};
    bool written = false;
    std::thread worker([&] {
        written = client->Write(mouse, 0xFEE3, value);
        done = true;
    });
    while (fake->HeldWrites() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(client->PresentDevices().size(), 1u);
    EXPECT_TRUE(client->Subscribe(
        mouse, 0xFEE4, [](std::vector<std::uint8_t>) {}, [] {}));
    EXPECT_FALSE(done) << "the other calls waited for the write to give up";
    fake->HoldWrites(false);
    worker.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(taken, 1);
}

// BlueZ refuses a write while another program's request to the device is pending: it is tried
// again a few times, briefly, on the process clock.
TEST_F(BluezGattClientFakeTest, AWriteRefusedAsInProgressIsTriedAgainBriefly) {
    os::VirtualClock clock;
    os::SetProcessClock(&clock);
    struct Case {
        int refusals;
        bool written;
    };
    for (const Case c : {Case{0, true}, {2, true}, {4, true}, {5, false}, {50, false}}) {
        SCOPED_TRACE(c.refusals);
        taken = 0;
        const std::uint64_t before = clock.SleptMs();
        fake->RefuseNextWritesInProgress(c.refusals);
        EXPECT_EQ(client->Write(mouse, 0xFEE3, value), c.written);
        EXPECT_EQ(taken, c.written ? 1 : 0);
        EXPECT_LE(clock.SleptMs() - before, 500u);
        EXPECT_EQ(clock.SleptMs() - before == 0, c.refusals == 0);
        fake->RefuseNextWritesInProgress(0);
    }
}

}  // namespace
