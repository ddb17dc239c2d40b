// SPDX-License-Identifier: MIT
// The Bluetooth LE link on a scripted GATT client and virtual time: what reaches the stack,
// when, and what the UI thread is handed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/ble_link.h"
#include "os/manual_loop.h"
#include "os/message_queue.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The stack: two present devices (another vendor's first), every call recorded in order.
struct FakeGatt : os::GattClient {
    // The UUID in a "write" or "subscribe" entry is in decimal, as std::to_string gives it: 0xFEE3
    // reads 65251 and 0xFEE4 reads 65252.
    std::vector<std::string> calls;
    std::vector<os::GattDevice> devices = {
        {"/dev/other", "BTHLE#DEV_VID&02046D_PID&B023_REV&0001_001122334455", "001122334455"},
        {"/dev/mouse", "BTHLE#DEV_VID&02045E_PID&0267_REV&0001_C47A125E0267", "C47A125E0267"}};
    // Filled even when writeResult is false, so a payload here shows that the stack was asked, not
    // that it accepted.
    std::vector<Bytes> written;
    bool subscribeResult = true;
    bool writeResult = true;
    ValueSink sink;
    std::function<void()> lost;

    std::vector<os::GattDevice> PresentDevices() override {
        calls.push_back("present");
        return devices;
    }
    bool Write(const std::string& device, std::uint16_t uuid,
               std::span<const std::uint8_t> v) override {
        calls.push_back("write " + device + " " + std::to_string(uuid));
        written.emplace_back(v.begin(), v.end());
        return writeResult;
    }
    bool Subscribe(const std::string& device, std::uint16_t uuid, ValueSink s,
                   std::function<void()> l) override {
        calls.push_back("subscribe " + device + " " + std::to_string(uuid));
        // A refused subscription is still recorded in calls, but the callbacks passed with it are
        // dropped and those held before stay.
        if (!subscribeResult) return false;
        sink = std::move(s);
        lost = std::move(l);
        return true;
    }
    bool Unsubscribe() override {
        calls.push_back("unsubscribe");
        // With the callbacks cleared, a Notify after an unsubscribe fails its own assertion
        // instead of delivering a value.
        sink = nullptr;
        lost = nullptr;
        return true;
    }
};

const Bytes kQuery = {0xA0, 0x08, 0, 0, 0, 0, 0, 0};

class BleLinkTest : public ::testing::Test {
  protected:
    BleLinkTest() {
        device::BleLink::Sink sink;
        sink.notification = [this](std::uint16_t e, std::uint16_t v) { events.emplace_back(e, v); };
        sink.answer = [this](std::span<const std::uint8_t> a) {
            answers.emplace_back(a.begin(), a.end());
        };
        sink.noAnswer = [this] { ++noAnswers; };
        sink.lost = [this] { ++losses; };
        link = std::make_unique<device::BleLink>(gatt, queue, std::move(sink));
    }

    // A value as the stack's thread hands it over.
    void Notify(const Bytes& value) {
        // A failed ASSERT returns from this helper only, so the calling test would go on to its
        // own checks.
        ASSERT_TRUE(gatt.sink);
        gatt.sink(value);
        // The loop runs here so that what the link queued has arrived before the caller looks at
        // events or answers.
        loop.RunUntilIdle();
    }

    os::VirtualClock clock;
    os::MessageQueue queue{clock};
    os::ManualLoop loop{queue, clock};
    FakeGatt gatt;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> events;
    std::vector<Bytes> answers;
    int noAnswers = 0, losses = 0;
    // Declared last and so destroyed first, while the gatt and queue it was given and the members
    // its callbacks fill still exist.
    std::unique_ptr<device::BleLink> link;
};

// The link starts out down: no LinkChanged comes first, and the empty call list shows that even
// the present devices are not asked for.
TEST_F(BleLinkTest, WithTheLinkDownNothingReachesTheStack) {
    EXPECT_FALSE(link->WriteValue(kQuery));
    EXPECT_FALSE(link->StartReadBack(kQuery));
    EXPECT_FALSE(link->Register());
    EXPECT_TRUE(gatt.calls.empty());
}

TEST_F(BleLinkTest, TheMatchingDeviceIsSubscribedAndWrittenWhole) {
    link->LinkChanged(true);
    ASSERT_TRUE(link->Register());
    EXPECT_TRUE(link->Registered());
    Bytes longReport(131, 0x5A);
    longReport[0] = 0x09;
    EXPECT_TRUE(link->WriteValue(longReport));
    // One "write" entry for 131 bytes shows that the report is not split, and the single "present"
    // that the write goes to the device found by Register without a second search.
    EXPECT_EQ(gatt.calls, (std::vector<std::string>{"present", "subscribe /dev/mouse 65252",
                                                    "write /dev/mouse 65251"}));
    EXPECT_EQ(gatt.written, std::vector<Bytes>{longReport});
    gatt.writeResult = false;
    EXPECT_FALSE(link->WriteValue(longReport));
}

TEST_F(BleLinkTest, NoMatchingDeviceMeansNoSubscriptionAndNoWrite) {
    // Takes out /dev/mouse, the last entry, so only the device with other ids is present.
    gatt.devices.pop_back();
    link->LinkChanged(true);
    EXPECT_FALSE(link->Register());
    EXPECT_FALSE(link->WriteValue(kQuery));
    // Looking for the device is allowed however often it happens; a subscribe or a write to the
    // other device would fail here.
    for (const std::string& c : gatt.calls) EXPECT_EQ(c, "present");
}

TEST_F(BleLinkTest, UnpluggedWhileRegisteredItUnsubscribesAndLaterWritesFailAtOnce) {
    link->LinkChanged(true);
    ASSERT_TRUE(link->Register());
    link->LinkChanged(false);
    // The loop has not run since LinkChanged, so the unsubscribe has to happen inside that call.
    EXPECT_EQ(gatt.calls.back(), "unsubscribe");
    EXPECT_FALSE(link->Registered());
    gatt.calls.clear();
    EXPECT_FALSE(link->WriteValue(kQuery));
    EXPECT_TRUE(gatt.calls.empty());
}

TEST_F(BleLinkTest, WhatANotificationHolds) {
    link->LinkChanged(true);
    ASSERT_TRUE(link->Register());
    Notify({});               // size 0: nothing
    Notify({0xA2, 1, 2, 3});  // neither event nor answer
    Notify({0xA9, 1, 2, 3});
    Notify({0x67, 0x10, 0x30, 0x00});  // DPI stage 3
    Notify({0x67, 0x40, 0x01, 0x50});  // battery 80 %
    Notify({0x67, 0x10});              // short: the missing bytes read as zeros
    // Each pair of bytes is read low byte first: 0x67 0x10 gives 0x1067 and 0x30 0x00 gives
    // 0x0030. For the battery, 0x01 0x50 gives 0x5001, with the 80 (0x50) in the high byte.
    EXPECT_EQ(events, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{
                          {0x1067, 0x0030}, {0x4067, 0x5001}, {0x1067, 0x0000}}));
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(noAnswers, 0);
}

TEST_F(BleLinkTest, TheReadBackQueryWaitsForTheSubscriptionAndItsAnswerEndsIt) {
    link->LinkChanged(true);
    // True here means that the query was accepted and is held, not that it was sent; Register
    // sends it.
    EXPECT_TRUE(link->StartReadBack(kQuery));
    EXPECT_TRUE(gatt.written.empty());  // before the subscription its answer would be lost
    ASSERT_TRUE(link->Register());
    ASSERT_EQ(gatt.written, std::vector<Bytes>{kQuery});
    EXPECT_LT(std::find(gatt.calls.begin(), gatt.calls.end(), "subscribe /dev/mouse 65252"),
              std::find(gatt.calls.begin(), gatt.calls.end(), "write /dev/mouse 65251"));

    loop.AdvanceMs(device::kBleAnswerTimeoutMs - 1);
    const Bytes answer = {0xA0, 0x01, 0x00, 0x21};
    Notify(answer);
    // This passes the query's deadline, so a timer left running after the answer would show up as
    // a noAnswers of 1.
    loop.AdvanceMs(device::kBleAnswerTimeoutMs);
    EXPECT_EQ(answers, std::vector<Bytes>{answer});
    EXPECT_EQ(noAnswers, 0);
}

// The subscription may hold only at a later try (BlueZ had not resolved the services): the
// read-back's query waits for it, and its answer still ends the read-back.
TEST_F(BleLinkTest, AReadBackWaitsThroughTheTriesOfTheSubscription) {
    link->LinkChanged(true);
    gatt.subscribeResult = false;
    EXPECT_TRUE(link->StartReadBack(kQuery));
    EXPECT_FALSE(link->Register());
    // Half the timeout is used up before the query goes out. With 5 s that is 2500 ms, and the
    // 4999 ms further down bring the total to 7499, so the answer counts only if the timeout
    // starts afresh when the query is sent.
    loop.AdvanceMs(device::kBleAnswerTimeoutMs / 2);
    EXPECT_TRUE(gatt.written.empty());
    gatt.subscribeResult = true;
    ASSERT_TRUE(link->Register());
    EXPECT_EQ(gatt.written, std::vector<Bytes>{kQuery});
    loop.AdvanceMs(device::kBleAnswerTimeoutMs - 1);  // the answer's own 5 s, from its query
    Notify({0xA0, 0x01});
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_EQ(noAnswers, 0);
}

TEST_F(BleLinkTest, AReadBackEndsWithoutAnAnswer) {
    struct Case {
        const char* name;
        bool subscribes;
        bool writes;
        bool unplugged;  // the link goes down while the answer is awaited
        // Counted from after Register and any unplugging; 0 where the end must come without the
        // timeout running out.
        std::uint64_t waitMs;
        // The noAnswers expected once waitMs has passed; 0 means that the read-back is still
        // pending then.
        int ended;
    };
    const Case cases[] = {
        {"no answer within 5 s", true, true, false, device::kBleAnswerTimeoutMs, 1},
        {"still within 5 s", true, true, false, device::kBleAnswerTimeoutMs - 1, 0},
        {"subscription failed for 5 s", false, true, false, device::kBleAnswerTimeoutMs, 1},
        {"subscription failed, still within 5 s", false, true, false,
         device::kBleAnswerTimeoutMs - 1, 0},
        {"query refused", true, false, false, 0, 1},
        {"link went down", true, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        noAnswers = 0;
        answers.clear();
        gatt.subscribeResult = c.subscribes;
        gatt.writeResult = c.writes;
        // Going down and up drops the subscription of the case before. A read-back still pending
        // would end here and be counted in this case, which the long advance closing each case
        // rules out.
        link->LinkChanged(false);
        link->LinkChanged(true);
        link->StartReadBack(kQuery);
        // The result is not checked, since the cases with a failing subscription expect Register
        // to fail.
        link->Register();
        if (c.unplugged) link->LinkChanged(false);
        loop.AdvanceMs(c.waitMs);
        EXPECT_EQ(noAnswers, c.ended) << c.name;
        // Ended once only: the clock that would end it again is stopped.
        loop.AdvanceMs(2 * device::kBleAnswerTimeoutMs);
        // A case still pending at timeout - 1 crosses its deadline in the second advance and goes
        // from 0 to 1; the others must stay at 1.
        EXPECT_EQ(noAnswers, c.ended == 0 ? 1 : c.ended) << c.name;
        EXPECT_TRUE(answers.empty()) << c.name;
    }
}

TEST_F(BleLinkTest, TheDeviceGoingAwayIsHandedOnOnce) {
    link->LinkChanged(true);
    ASSERT_TRUE(link->Register());
    // A copy, because Unsubscribe clears gatt.lost and the second call must work even if the first
    // led to one.
    auto lost = gatt.lost;
    lost();
    // Both reports come before the loop runs, so the second arrives while the first may still be
    // waiting to be delivered.
    lost();
    loop.RunUntilIdle();
    EXPECT_EQ(losses, 1);
    EXPECT_FALSE(link->Registered());
}

}  // namespace
