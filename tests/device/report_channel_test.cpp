// SPDX-License-Identifier: MIT
// The report channel on virtual time: the cable route through fake driver entry points, the
// receiver routes through real hidapi calls into the emulated mouse.
#include "device/report_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "emu/emulated_mouse.h"
#include "os/clock.h"

namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

// Stands in for the driver library: records every call and answers from a script.
struct FakeDriver {
    static FakeDriver* current;
    std::vector<Bytes> sets;
    std::vector<int> setResults;  // consumed in order; 1 once empty
    Bytes reply;                  // what GetFeature fills in
    int gets = 0;

    static std::int32_t Set(const std::uint8_t* b, std::int32_t n) {
        current->sets.emplace_back(b, b + n);
        if (current->setResults.empty()) return 1;
        const int r = current->setResults.front();
        current->setResults.erase(current->setResults.begin());
        return r;
    }
    static std::int32_t Get(std::uint8_t* b, std::int32_t n) {
        ++current->gets;
        for (std::int32_t i = 0; i < n && i < static_cast<std::int32_t>(current->reply.size()); ++i)
            b[i] = current->reply[i];
        return 1;
    }
};
FakeDriver* FakeDriver::current = nullptr;

struct FakeBle : device::BleWrite {
    std::vector<Bytes> writes;
    bool result = true;
    bool WriteValue(std::span<const std::uint8_t> value) override {
        writes.emplace_back(value.begin(), value.end());
        return result;
    }
};

Bytes LongReport() {
    Bytes r(device::kLongReportSize);
    std::iota(r.begin(), r.end(), std::uint8_t{0});
    r[0] = 0x09;
    r[1] = 0x83;
    r[2] = 0x05;
    r[28] = 50;  // words in the action stream
    unsigned sum = 0;
    for (std::size_t i = 3; i < 129; ++i) sum += r[i];
    r[129] = static_cast<std::uint8_t>(sum >> 8);
    r[130] = static_cast<std::uint8_t>(sum);
    return r;
}

const Bytes kLighting = {0x05, 0x0F, 0x01, 0x00, 0x03, 0xA8, 0x00, 0xFF,
                         0x00, 0x01, 0x04, 0x01, 0xAF, 0x00, 0x00};
const Bytes kRate = {0x06, 0x09, 0x01, 0x01, 0xFE, 0x00, 0x00, 0x00, 0x00};

class ReportChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mouse.Reset();
        FakeDriver::current = &driver;
        entries.SetFeature = &FakeDriver::Set;
        entries.GetFeature = &FakeDriver::Get;
    }
    void TearDown() override {
        for (hid_device* h : opened) hid_close(h);
        mouse.Reset();
    }

    // Opens the interface of `transport` with the given usage as the listeners would; TearDown
    // leaves it to the caller.
    hid_device* OpenUnowned(emu::Transport transport, std::uint16_t pid, std::uint16_t page,
                            std::uint16_t usage, int iface = -1) {
        mouse.Plug(transport);
        hid_device_info* list = hid_enumerate(emu::kMakerVendorId, pid);
        hid_device* handle = nullptr;
        for (hid_device_info* d = list; d != nullptr && handle == nullptr; d = d->next)
            if (d->usage_page == page && d->usage == usage &&
                (iface < 0 || d->interface_number == iface))
                handle = hid_open_path(d->path);
        hid_free_enumeration(list);
        return handle;
    }

    // As OpenUnowned, closed by TearDown.
    hid_device* OpenInterface(emu::Transport transport, std::uint16_t pid, std::uint16_t page,
                              std::uint16_t usage, int iface = -1) {
        hid_device* handle = OpenUnowned(transport, pid, page, usage, iface);
        if (handle != nullptr) opened.push_back(handle);
        return handle;
    }

    // The channel's reference to a handle TearDown closes: it must not close it itself.
    static std::shared_ptr<hid_device> Borrowed(hid_device* handle) {
        return std::shared_ptr<hid_device>(handle, [](hid_device*) {});
    }

    // Up the 2.4 GHz route; the status handle stands in for the receiver listener.
    hid_device* UpReceiver() {
        hid_device* config =
            OpenInterface(emu::Transport::kReceiver, emu::kReceiverProductId, 0x000B, 0x0000);
        status = OpenInterface(emu::Transport::kReceiver, emu::kReceiverProductId, 0x000A, 0x0000);
        hid_set_nonblocking(status, 1);
        links.configHandle.Set(Borrowed(config));
        links.wirelessLink = 1;
        return config;
    }

    // What the UI thread does with the receiver's status reports, run while the channel sleeps;
    // `first` runs at the start of every sleep, before the reports are read.
    void DeliverAcksWhileSleeping(std::function<void()> first = {}) {
        clock.SetSleepHook([this, first](std::uint32_t) {
            if (first) first();
            std::array<std::uint8_t, 64> r{};
            while (hid_read(status, r.data(), r.size()) > 0)
                if (r[0] == 0x03 && r[1] == 0x67 && r[2] == 0x50 && r[3] == 0)
                    links.ackReceived = true;
        });
    }

    std::vector<Bytes> FeatureWritesOf(emu::Transport t) const {
        std::vector<Bytes> out;
        for (const emu::HostWrite& w : mouse.Writes())
            if (w.transport == t && w.feature) out.push_back(w.bytes);
        return out;
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    device::LinkFlags links;
    platform::DriverEntryPoints entries;
    FakeDriver driver;
    FakeBle ble;
    os::VirtualClock clock;
    device::ReportChannel channel{links, entries, clock, ble};
    hid_device* status = nullptr;
    std::vector<hid_device*> opened;
};

TEST_F(ReportChannelTest, LongReportOverCableIsThreeChunksWithItsTailInTheLast) {
    links.wiredLink = device::kWiredAttached;
    const Bytes report = LongReport();
    EXPECT_TRUE(channel.SendReport(report));

    ASSERT_EQ(driver.sets.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Bytes& c = driver.sets[i];
        ASSERT_EQ(c.size(), 64u);
        EXPECT_THAT(Bytes(c.begin(), c.begin() + 4),
                    ElementsAre(0x09, i == 2 ? 0x0C : 0x40, 0x05, static_cast<std::uint8_t>(i)));
        // Payload of chunk i is report bytes 3 + 60 i onward.
        const std::size_t take = i < 2 ? 60 : 8;
        EXPECT_EQ(Bytes(c.begin() + 4, c.begin() + 4 + take),
                  Bytes(report.begin() + 3 + 60 * i, report.begin() + 3 + 60 * i + take));
    }
    // Bytes 123-130 start the last payload; zeros after them.
    EXPECT_EQ(driver.sets[2][4], report[123]);
    EXPECT_EQ(driver.sets[2][11], report[130]);
    EXPECT_EQ(Bytes(driver.sets[2].begin() + 12, driver.sets[2].end()), Bytes(52, 0));
    EXPECT_EQ(clock.SleptMs(), 3 * device::kCableSleepMs);
}

// A block the cable did not take whole is not written: the apply must learn it, or it takes
// the macro as held by the mouse. Chunks are not retried, and none follows a failed one.
TEST_F(ReportChannelTest, LongReportOverCableFailsWithAnyChunk) {
    struct Case {
        std::vector<int> results;
        bool ok;
        std::size_t calls;
    };
    const Case cases[] = {
        {{1, 1, 1}, true, 3}, {{1, 0}, false, 2}, {{1, 1, 0}, false, 3}, {{0}, false, 1}};
    links.wiredLink = device::kWiredAttached;
    for (const Case& c : cases) {
        driver = FakeDriver{};
        driver.setResults = c.results;
        EXPECT_EQ(channel.SendReport(LongReport()), c.ok) << c.results.size();
        EXPECT_EQ(driver.sets.size(), c.calls) << c.results.size();
    }
}

TEST_F(ReportChannelTest, CableRetriesUntilTheDriverWritesAtMostFiveTimes) {
    struct Case {
        std::vector<int> results;
        bool ok;
        std::size_t calls;
    };
    const Case cases[] = {{{1}, true, 1}, {{0, 0, 1}, true, 3}, {{0, 0, 0, 0, 0, 1}, false, 5}};
    links.wiredLink = device::kWiredAttached;
    for (const Case& c : cases) {
        driver = FakeDriver{};
        driver.setResults = c.results;
        const std::uint64_t before = clock.SleptMs();
        EXPECT_EQ(channel.SendReport(kLighting), c.ok);
        EXPECT_EQ(driver.sets.size(), c.calls);
        EXPECT_EQ(clock.SleptMs() - before, c.calls * device::kCableSleepMs);
        for (const Bytes& s : driver.sets) EXPECT_EQ(s, kLighting);
    }
}

TEST_F(ReportChannelTest, RoutesWithoutADeliveryFail) {
    // Report rate never goes over Bluetooth.
    links.bleLink = 1;
    EXPECT_FALSE(channel.SendReport(kRate));
    EXPECT_TRUE(ble.writes.empty());
    // The 4K receiver takes no settings reports.
    links.bleLink = 0;
    links.wireless4kLinkA = 1;
    links.wireless4kLinkB = 1;
    EXPECT_FALSE(channel.SendReport(kLighting));
    // A driver library that did not load closes the cable route even when the flag says 1.
    links.wiredLink = device::kWiredAttached;
    entries.SetFeature = nullptr;
    EXPECT_FALSE(channel.SendReport(kLighting));
    EXPECT_TRUE(driver.sets.empty());
    EXPECT_EQ(clock.SleptMs(), 0u);
}

TEST_F(ReportChannelTest, BluetoothWritesAWholeLongReport) {
    links.bleLink = 1;
    const Bytes report = LongReport();
    EXPECT_TRUE(channel.SendReport(report));
    ble.result = false;
    EXPECT_FALSE(channel.SendReport(kLighting));
    ASSERT_EQ(ble.writes.size(), 2u);
    EXPECT_EQ(ble.writes[0], report);
    EXPECT_EQ(clock.SleptMs(), 2 * device::kBleSleepMs);
}

TEST_F(ReportChannelTest, AcknowledgementDuringTheFirstSleepEndsTheReceiverLoop) {
    UpReceiver();
    DeliverAcksWhileSleeping();
    links.ackReceived = true;  // stale, from before: must be cleared
    EXPECT_TRUE(channel.SendReport(kLighting));
    EXPECT_EQ(FeatureWritesOf(emu::Transport::kReceiver).size(), 1u);
    EXPECT_EQ(clock.SleptMs(), device::kWirelessSleepMs);
    EXPECT_EQ(mouse.State().lightBrightness, 8);
}

TEST_F(ReportChannelTest, WithoutAcknowledgementFiveReceiverSendsThenOneBluetoothWrite) {
    UpReceiver();
    DeliverAcksWhileSleeping();
    mouse.WithholdAcks(true);
    links.bleLink = 1;
    EXPECT_TRUE(channel.SendReport(kLighting));
    EXPECT_EQ(FeatureWritesOf(emu::Transport::kReceiver).size(), 5u);
    ASSERT_EQ(ble.writes.size(), 1u);
    EXPECT_EQ(ble.writes[0], kLighting);
    EXPECT_EQ(clock.SleptMs(), 5 * device::kWirelessSleepMs + device::kBleSleepMs);
}

TEST_F(ReportChannelTest, LongReportOverReceiverRepeatsItsGroupUntilAcknowledged) {
    UpReceiver();
    DeliverAcksWhileSleeping();
    // The first group is lost on the way; the firmware completes the second and acknowledges.
    mouse.FailNextWrites(1);
    EXPECT_TRUE(channel.SendReport(LongReport()));
    EXPECT_EQ(FeatureWritesOf(emu::Transport::kReceiver).size(), 6u);
    EXPECT_EQ(mouse.State().macroBlocks.count(0x05), 1u);

    mouse.WithholdAcks(true);
    mouse.ClearWrites();
    EXPECT_FALSE(channel.SendReport(LongReport()));
    EXPECT_EQ(FeatureWritesOf(emu::Transport::kReceiver).size(), 15u);
}

TEST_F(ReportChannelTest, ReceiverHandleDroppedMidSendStaysOpenUntilTheSendEnds) {
    status = OpenInterface(emu::Transport::kReceiver, emu::kReceiverProductId, 0x000A, 0x0000);
    hid_set_nonblocking(status, 1);
    // Owned as the listener will own it: the last holder closes it.
    links.configHandle.Set(device::AdoptHidHandle(
        OpenUnowned(emu::Transport::kReceiver, emu::kReceiverProductId, 0x000B, 0x0000)));
    ASSERT_TRUE(links.configHandle);
    links.wirelessLink = 1;
    const std::size_t openWithConfig = mouse.OpenHandleCount();

    // The listener lets go in the first sleep, as on an unplug it will; the mouse hears only
    // from the third send on, so two sends must still go out on the handle after that.
    mouse.WithholdAcks(true);
    int sleeps = 0;
    std::size_t openAfterDrop = 0;
    DeliverAcksWhileSleeping([&] {
        if (++sleeps == 1) {
            links.configHandle.Reset();
            openAfterDrop = mouse.OpenHandleCount();
        }
        if (sleeps == 2) mouse.WithholdAcks(false);
    });
    EXPECT_TRUE(channel.SendReport(kLighting));

    EXPECT_FALSE(links.configHandle);
    EXPECT_EQ(openAfterDrop, openWithConfig);
    const std::vector<emu::HostWrite> writes = mouse.Writes();
    ASSERT_EQ(writes.size(), 3u);
    for (const emu::HostWrite& w : writes) {
        EXPECT_EQ(w.transport, emu::Transport::kReceiver);
        EXPECT_FALSE(w.failed);
        EXPECT_EQ(w.bytes, kLighting);
    }
    EXPECT_EQ(mouse.AcceptedReports(), 3u);
    // The channel held the last reference; it closed the handle on its way out.
    EXPECT_EQ(mouse.OpenHandleCount(), openWithConfig - 1);
}

TEST_F(ReportChannelTest, ReceiverWithoutHandleFallsThroughToBluetooth) {
    links.wirelessLink = 1;
    links.bleLink = 1;
    EXPECT_TRUE(channel.SendReport(kLighting));
    EXPECT_EQ(ble.writes.size(), 1u);
}

TEST_F(ReportChannelTest, QueryOverCableCountsOnlyReplyStatusOne) {
    links.wiredLink = device::kWiredAttached;
    driver.reply = {0xA0, 0x00};
    EXPECT_FALSE(channel.SendQuery(0x04, 56, 1));
    ASSERT_EQ(driver.sets.size(), 1u);
    EXPECT_THAT(driver.sets[0], ElementsAre(0xA0, 0x04, 56, 0x00, 0x01, 0, 0, 0));
    driver.reply = {0xA0, 0x01};
    EXPECT_TRUE(channel.SendQuery(0x04, 56, 1));
    EXPECT_EQ(driver.gets, 2);
}

TEST_F(ReportChannelTest, QueryAndReplyOverReceiver) {
    UpReceiver();
    EXPECT_TRUE(channel.SendQuery(0x05, 15, 1));
    std::array<std::uint8_t, 200> reply{};
    reply[0] = 0x05;
    ASSERT_TRUE(channel.ReadReply(reply, 15));
    EXPECT_THAT(Bytes(reply.begin(), reply.begin() + 15),
                ElementsAre(0x05, 0x0F, 0x01, 0x00, 0x03, 0xA8, 0x00, 0xFF, 0x00, 0x01, 0x04, 0x01,
                            0xAF, 0x00, 0x00));
    EXPECT_EQ(reply[15], 0);
    // A query the firmware does not know is answered with status 0.
    EXPECT_FALSE(channel.SendQuery(0x33, 8, 1));
}

TEST_F(ReportChannelTest, OverlongOrShortRepliesStayInsideTheBuffer) {
    UpReceiver();
    mouse.SetNextReply(0x04, Bytes(200, 0x77));
    std::array<std::uint8_t, 64> reply{};
    reply[0] = 0x04;
    ASSERT_TRUE(channel.ReadReply(std::span(reply).first(56), 56));
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 56), Bytes(56, 0x77));
    EXPECT_EQ(Bytes(reply.begin() + 56, reply.end()), Bytes(8, 0));

    // A reply cut short leaves the rest of the caller's buffer as it was.
    reply.fill(0);
    reply[0] = 0x04;
    mouse.SetNextReply(0x04, {0x04, 0x02});
    ASSERT_TRUE(channel.ReadReply(reply, 56));
    EXPECT_EQ(reply[1], 0x02);
    EXPECT_EQ(Bytes(reply.begin() + 2, reply.end()), Bytes(62, 0));
}

TEST_F(ReportChannelTest, QueryOver4kIsWrappedAndItsReplyIsTheSecondRead) {
    links.wireless4kHandleA.Set(Borrowed(
        OpenInterface(emu::Transport::kReceiver4k, emu::kReceiver4kProductId, 0xFF00, 0x0001, 0)));
    links.wireless4kLinkA = 1;
    EXPECT_TRUE(channel.SendQuery(0x06, 9, 1));
    std::vector<emu::HostWrite> writes = mouse.Writes();
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(writes[0].bytes.size(), 64u);
    const unsigned sum = 0x04 + 0x0C + 0xA0 + 0x06 + 9 + 1;
    EXPECT_THAT(Bytes(writes[0].bytes.begin(), writes[0].bytes.begin() + 12),
                ElementsAre(0x04, 0x0C, 0xA0, 0x06, 9, 1, 0, 0, 0, 0, sum >> 8, sum & 0xFF));
    EXPECT_FALSE(writes[0].feature);

    // A caller's buffer smaller than the 64-byte input report is filled, not overrun.
    std::array<std::uint8_t, 9> reply{};
    reply[0] = 0x06;
    ASSERT_TRUE(channel.ReadReply(reply, reply.size()));
    // The rate reply names the choices: rate 3 and high-speed choice 3 from the factory.
    EXPECT_THAT(reply, ElementsAre(0x06, 0x09, 0x01, 0x33, 0xCC, 0, 0, 0, 0));
}

// A 4K interface's handle also receives the interface's status reports, which nobody but the
// channel reads from it: a backlog of them, and more arriving while the channel waits, stand
// between a query and its answer. The DPI query's echo starts with the DPI reply's id.
TEST_F(ReportChannelTest, A4kAnswerIsTakenFromAmongTheInterfacesOtherReports) {
    const Bytes battery = {0x03, 0x67, 0x40, 0x01, 0x50, 0, 0, 0};
    for (int iface : {0, 1}) {
        SCOPED_TRACE(iface);
        const std::uint16_t page = iface == 0 ? 0xFF00 : 0xFF01;
        const std::uint16_t usage = iface == 0 ? 0x0001 : 0x0002;
        hid_device* handle = OpenInterface(emu::Transport::kReceiver4k, emu::kReceiver4kProductId,
                                           page, usage, iface);
        ASSERT_NE(handle, nullptr);
        links.wireless4kLinkA = iface == 0 ? 1 : 0;
        links.wireless4kLinkB = 1;
        (iface == 0 ? links.wireless4kHandleA : links.wireless4kHandleB).Set(Borrowed(handle));
        for (int i = 0; i < 80; ++i)
            mouse.SendInputReport(emu::Transport::kReceiver4k, iface, battery);
        clock.SetSleepHook([&](std::uint32_t) {
            mouse.SendInputReport(emu::Transport::kReceiver4k, iface, battery);
        });
        const struct {
            std::uint8_t command, length;
        } blocks[] = {{0x06, 9}, {0x04, 56}, {0x05, 15}};
        for (const auto& b : blocks) {
            EXPECT_TRUE(channel.SendQuery(b.command, b.length, 1));
            std::array<std::uint8_t, 64> reply{};
            reply[0] = b.command;
            ASSERT_TRUE(channel.ReadReply(reply, b.length)) << int{b.command};
            EXPECT_EQ(reply[1], b.length) << int{b.command};
        }
        clock.SetSleepHook({});
        mouse.Reset();
    }
}

// The second interface's link came up first and took the query; the first one's comes up
// before the reply is read. The answer is where the query went.
TEST_F(ReportChannelTest, A4kReplyIsReadWhereItsQueryWent) {
    links.wireless4kHandleB.Set(Borrowed(
        OpenInterface(emu::Transport::kReceiver4k, emu::kReceiver4kProductId, 0xFF01, 0x0002, 1)));
    links.wireless4kHandleA.Set(Borrowed(
        OpenInterface(emu::Transport::kReceiver4k, emu::kReceiver4kProductId, 0xFF00, 0x0001, 0)));
    links.wireless4kLinkB = 1;
    EXPECT_TRUE(channel.SendQuery(0x05, 15, 1));
    links.wireless4kLinkA = 1;
    std::array<std::uint8_t, 15> reply{};
    reply[0] = 0x05;
    ASSERT_TRUE(channel.ReadReply(reply, reply.size()));
    EXPECT_EQ(reply[1], 15);
    // Later queries go to the first interface again, and so do their reads.
    EXPECT_TRUE(channel.SendQuery(0x06, 9, 1));
    reply.fill(0);
    reply[0] = 0x06;
    ASSERT_TRUE(channel.ReadReply(reply, 9));
    EXPECT_EQ(mouse.Writes().back().interfaceNumber, 0);
}

// With the 2.4 GHz receiver and the 4K receiver both linked, the 2.4 GHz query's reply is not
// taken from the 4K interface's status reports.
TEST_F(ReportChannelTest, A4kStatusReportIsNoReplyToAQueryOverTheOtherReceiver) {
    UpReceiver();
    hid_device* fourK =
        OpenInterface(emu::Transport::kReceiver4k, emu::kReceiver4kProductId, 0xFF00, 0x0001, 0);
    links.wireless4kHandleA.Set(Borrowed(fourK));
    links.wireless4kLinkA = 1;
    mouse.SendInputReport(emu::Transport::kReceiver4k, 0, {0x03, 0x67, 0x40, 0x01, 0x50});
    EXPECT_TRUE(channel.SendQuery(0x06, 9, 1));
    for (int i = 0; i < 3; ++i)
        mouse.SendInputReport(emu::Transport::kReceiver4k, 0, {0x03, 0x67, 0x40, 0x01, 0x50});
    std::array<std::uint8_t, 9> reply{};
    reply[0] = 0x06;
    ASSERT_TRUE(channel.ReadReply(reply, reply.size()));
    EXPECT_THAT(reply, ElementsAre(0x06, 0x09, 0x01, 0x33, 0xCC, 0, 0, 0, 0));
}

// A 4K receiver that says nothing, or only echoes the query, gives reads of 0 bytes: that
// is no reply, or a read-back would parse the zero-filled buffer as the mouse's settings.
TEST_F(ReportChannelTest, A4kReadOfNothingIsNoReply) {
    links.wireless4kHandleA.Set(Borrowed(
        OpenInterface(emu::Transport::kReceiver4k, emu::kReceiver4kProductId, 0xFF00, 0x0001, 0)));
    links.wireless4kLinkA = 1;
    for (std::size_t queued : {0u, 1u}) {
        for (std::size_t i = 0; i < queued; ++i)
            mouse.SendInputReport(emu::Transport::kReceiver4k, 0, Bytes(64, 0x11));
        std::array<std::uint8_t, 9> reply{};
        reply[0] = 0x06;
        EXPECT_FALSE(channel.ReadReply(reply, reply.size())) << queued << " queued";
        EXPECT_EQ(reply[0], 0x06) << queued << " queued";
    }
}

// A query the route cannot take fails without its ten tries' waits and reads no reply: a stale
// one would pass for the answer.
TEST_F(ReportChannelTest, AQueryThatCannotLeaveFailsWithoutReadingAReply) {
    struct Case {
        const char* name;
        bool cable;
        std::vector<int> setResults;
        std::uint64_t sleptMs;
    };
    const Case cases[] = {
        {"cable refusing every send", true, std::vector<int>(10, 0),
         device::kQuerySleepMs * (1 + device::kQueryTries)},
        {"receiver without its command handle", false, {}, 0},
    };
    for (const Case& c : cases) {
        driver = FakeDriver{};
        driver.setResults = c.setResults;
        driver.reply = {0xA0, 0x01};
        links.wiredLink = c.cable ? device::kWiredAttached : device::kWiredDetached;
        links.wirelessLink = c.cable ? 0 : 1;
        const std::uint64_t before = clock.SleptMs();
        bool sent = true;
        EXPECT_FALSE(channel.SendQuery(0x04, 56, 1, &sent)) << c.name;
        EXPECT_FALSE(sent) << c.name;
        EXPECT_EQ(driver.gets, 0) << c.name;
        EXPECT_EQ(clock.SleptMs() - before, c.sleptMs) << c.name;
    }
    driver = FakeDriver{};
    driver.reply = {0xA0, 0x01};
    links.wiredLink = device::kWiredAttached;
    bool sent = false;
    EXPECT_TRUE(channel.SendQuery(0x04, 56, 1, &sent));
    EXPECT_TRUE(sent);
}

TEST_F(ReportChannelTest, WithNoRouteQueriesPassAndRepliesFail) {
    EXPECT_TRUE(channel.SendQuery(0x04, 56, 1));
    std::array<std::uint8_t, 8> reply{};
    EXPECT_FALSE(channel.ReadReply(reply, reply.size()));
    EXPECT_FALSE(channel.SendReport(kLighting));
}

TEST_F(ReportChannelTest, ShortOrLyingReportsAreNeverReadPastTheirEnd) {
    links.wiredLink = device::kWiredAttached;
    // Byte 0 says long report, but only four bytes are there: the rest goes out as zeros.
    const Bytes stub = {0x09, 0x83, 0x07, 0xAA};
    EXPECT_TRUE(channel.SendReport(stub));
    ASSERT_EQ(driver.sets.size(), 3u);
    EXPECT_EQ(driver.sets[0][4], 0xAA);
    EXPECT_EQ(Bytes(driver.sets[0].begin() + 5, driver.sets[0].end()), Bytes(59, 0));
    EXPECT_FALSE(channel.SendReport({}));
    // A reply length beyond the buffer is cut to the buffer.
    driver.reply.assign(64, 0x55);
    std::array<std::uint8_t, 4> small{};
    EXPECT_TRUE(channel.ReadReply(small, 64));
    EXPECT_THAT(small, ElementsAre(0x55, 0x55, 0x55, 0x55));
}

}  // namespace
