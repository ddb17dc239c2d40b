// SPDX-License-Identifier: MIT
// The emulated mouse as hidapi and udev show it: interfaces, handles, acknowledgements, the
// mouse's events in each transport's form, and attach and detach.
#include <dlfcn.h>
#include <fcntl.h>
#include <libudev.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "emu/emulated_mouse.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using emu::Transport;
using ::testing::ElementsAre;
using ::testing::StartsWith;

// Holds copies of hidapi's fields, so an entry stays usable after the enumeration it came from is
// freed.
struct Entry {
    std::string path;
    std::uint16_t page, usage;
    int iface;
    hid_bus_type bus;
};

// As in hidapi, 0 for the vendor or product matches any. The order of the enumeration is kept,
// since tests rely on which entry comes first.
std::vector<Entry> List(std::uint16_t vid, std::uint16_t pid) {
    std::vector<Entry> out;
    hid_device_info* list = hid_enumerate(vid, pid);
    for (hid_device_info* d = list; d != nullptr; d = d->next)
        out.push_back({d->path, d->usage_page, d->usage, d->interface_number, d->bus_type});
    hid_free_enumeration(list);
    return out;
}

// Fifteen bytes, as byte 1 says. Bytes 3 to 10 add to 0x01AF (0x03 + 0xA8 + 0xFF + 0x01 + 0x04),
// which bytes 11 and 12 carry, high byte first.
const Bytes kLighting = {0x05, 0x0F, 0x01, 0x00, 0x03, 0xA8, 0x00, 0xFF,
                         0x00, 0x01, 0x04, 0x01, 0xAF, 0x00, 0x00};

// Tests reach the mouse in two ways: through hidapi calls, as a driver would, and through the
// mouse object, which plays the user and the hardware. Handles are closed before the last reset,
// while the mouse is still as the test left it.
class EmulatedHidapiTest : public ::testing::Test {
  protected:
    void SetUp() override { mouse.Reset(); }
    void TearDown() override {
        for (hid_device* h : opened) hid_close(h);
        mouse.Reset();
    }
    // Takes the first listed entry with this page and usage; an iface of -1 accepts any interface.
    // The handle is made non-blocking, so that ReadOne returns at once when no report waits, and
    // is noted for TearDown to close. Null when nothing matches.
    hid_device* Open(std::uint16_t pid, std::uint16_t page, std::uint16_t usage, int iface = -1) {
        for (const Entry& e : List(emu::kMakerVendorId, pid)) {
            if (e.page != page || e.usage != usage || (iface >= 0 && e.iface != iface)) continue;
            hid_device* h = hid_open_path(e.path.c_str());
            hid_set_nonblocking(h, 1);
            opened.push_back(h);
            return h;
        }
        return nullptr;
    }
    // Empty both when no report waits (0) and when the handle is dead (-1). Tests that must tell
    // the two apart call hid_read or hid_read_timeout themselves.
    static Bytes ReadOne(hid_device* h) {
        std::array<std::uint8_t, 100> buffer{};
        const int n = hid_read(h, buffer.data(), buffer.size());
        return n > 0 ? Bytes(buffer.begin(), buffer.begin() + n) : Bytes{};
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    std::vector<hid_device*> opened;
};

TEST_F(EmulatedHidapiTest, EachInterfaceIsListedOncePerCollectionUnderOnePath) {
    EXPECT_TRUE(List(0, 0).empty());
    mouse.Plug(Transport::kReceiver);
    mouse.Plug(Transport::kReceiver4k);
    mouse.Plug(Transport::kBluetooth);

    const auto receiver = List(emu::kMakerVendorId, emu::kReceiverProductId);
    ASSERT_EQ(receiver.size(), 2u);
    // Two collections of one interface: two entries, but a single path to open.
    EXPECT_EQ(receiver[0].path, receiver[1].path);
    EXPECT_EQ(receiver[0].page, 0x000B);
    EXPECT_EQ(receiver[0].usage, 0);
    EXPECT_EQ(receiver[1].page, 0x000A);
    EXPECT_EQ(receiver[1].usage, 0);

    const auto fourK = List(emu::kMakerVendorId, emu::kReceiver4kProductId);
    // The second interface comes first, so that the first entry with usage FF00/1 is its
    // status collection.
    ASSERT_EQ(fourK.size(), 4u);
    // Entries 0 and 1 belong to one interface and 2 and 3 to the other, so the path changes
    // between 1 and 2.
    EXPECT_EQ(fourK[0].path, fourK[1].path);
    EXPECT_NE(fourK[1].path, fourK[2].path);
    EXPECT_EQ(fourK[0].iface, 1);
    EXPECT_EQ(fourK[0].page, 0xFF01);
    EXPECT_EQ(fourK[1].page, 0xFF00);
    EXPECT_EQ(fourK[2].page, 0xFF00);
    EXPECT_EQ(fourK[3].page, 0x000A);

    const auto ble = List(emu::kBleVendorId, emu::kBleProductId);
    ASSERT_EQ(ble.size(), 1u);
    EXPECT_EQ(ble[0].bus, HID_API_BUS_BLUETOOTH);
    EXPECT_TRUE(List(emu::kMakerVendorId, emu::kCableProductId).empty());
    // With the 4K receiver's device under another vendor id.
    EXPECT_EQ(List(0, 0).size(), 8u);
}

TEST_F(EmulatedHidapiTest, ASecondReceiverOfAKindIsListedAfterTheFirstAndStaysSilent) {
    for (Transport kind : {Transport::kReceiver, Transport::kReceiver4k}) {
        SCOPED_TRACE(static_cast<int>(kind));
        mouse.Reset();
        const std::uint16_t pid =
            kind == Transport::kReceiver ? emu::kReceiverProductId : emu::kReceiver4kProductId;
        mouse.Plug(kind);
        const auto one = List(emu::kMakerVendorId, pid);
        // The second argument is the unit: 0 when left out, 1 for a second receiver of the same
        // kind.
        mouse.Plug(kind, 1);
        const auto two = List(emu::kMakerVendorId, pid);
        // The first half must be the list from before, with its paths unchanged; the second half
        // repeats its pages under paths of its own. A reader that takes the first match therefore
        // keeps getting the first receiver.
        ASSERT_EQ(two.size(), 2 * one.size());
        for (std::size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(two[i].path, one[i].path);
            EXPECT_EQ(two[one.size() + i].page, one[i].page);
            EXPECT_NE(two[one.size() + i].path, one[i].path);
        }
        // Only unit 1 goes; the first receiver's entries stay.
        mouse.Unplug(kind, 1);
        EXPECT_EQ(List(emu::kMakerVendorId, pid).size(), one.size());
    }
    // The second 2.4 GHz receiver takes a report without answering, and hears no event.
    mouse.Reset();
    mouse.Plug(Transport::kReceiver);
    mouse.Plug(Transport::kReceiver, 1);
    const auto entries = List(emu::kMakerVendorId, emu::kReceiverProductId);
    // Each unit has two entries, so 2 and 3 are the second unit's: page 0x000B for commands, then
    // 0x000A for status.
    hid_device* command = hid_open_path(entries[2].path.c_str());
    hid_device* status = hid_open_path(entries[3].path.c_str());
    // Opened here without the fixture's Open, so they are put on its list by hand for TearDown to
    // close.
    opened = {command, status};
    hid_set_nonblocking(status, 1);
    // The full length comes back although the report goes nowhere: a successful send doesn't prove
    // that a mouse took it. The accepted count below stays 0.
    EXPECT_EQ(hid_send_feature_report(command, kLighting.data(), kLighting.size()), 15);
    mouse.PressDpiButton();
    EXPECT_TRUE(ReadOne(status).empty());
    EXPECT_EQ(mouse.AcceptedReports(), 0u);
    // The write is still recorded, with the unit it went to.
    ASSERT_EQ(mouse.Writes().size(), 1u);
    EXPECT_EQ(mouse.Writes()[0].unit, 1);
}

TEST_F(EmulatedHidapiTest, TheWriteLogHasOneLinePerReportReceived) {
    const std::string log = ::testing::TempDir() + "emu-write-log.txt";
    // Clears what an earlier run may have left, so that the lines read below are this test's own.
    std::remove(log.c_str());
    mouse.SetWriteLog(log);
    mouse.Plug(Transport::kCable);
    mouse.Plug(Transport::kReceiver);
    mouse.Plug(Transport::kReceiver4k);
    // Bytes 0 to 9 add to 0xB9 (0x04 + 0x0C + 0xA0 + 0x01 + 0x08), carried in the last two bytes.
    const Bytes query = {0x04, 0x0C, 0xA0, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB9};
    // Only three of the fifteen bytes are sent. The log shows what arrived, whether or not it
    // makes a whole report.
    hid_send_feature_report(Open(emu::kCableProductId, 0xFF00, 1), kLighting.data(), 3);
    hid_send_feature_report(Open(emu::kReceiverProductId, 0x000B, 0), kLighting.data(), 15);
    hid_write(Open(emu::kReceiver4kProductId, 0x000A, 0), query.data(), query.size());
    mouse.FailNextWrites(1);  // refused at the boundary: never received
    hid_send_feature_report(Open(emu::kReceiverProductId, 0x000B, 0), kLighting.data(), 15);
    mouse.SetWriteLog("");
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_THAT(lines, ElementsAre("cable 05 0f 01",
                                   "receiver 05 0f 01 00 03 a8 00 ff 00 01 04 01 af 00 00",
                                   "receiver4k 04 0c a0 01 08 00 00 00 00 00 00 b9"));
    std::remove(log.c_str());
}

TEST_F(EmulatedHidapiTest, UnplugKillsHandlesAndWakesABlockedReader) {
    mouse.Plug(Transport::kReceiver);
    hid_device* status = Open(emu::kReceiverProductId, 0x000A, 0);
    ASSERT_NE(status, nullptr);
    // Blocking again, so that the thread can wait inside hid_read with no report coming.
    hid_set_nonblocking(status, 0);
    int result = 0;
    std::thread reader([&] {
        std::array<std::uint8_t, 64> b{};
        result = hid_read(status, b.data(), b.size());
    });
    // The unplug may come before or after the thread has reached hid_read. The result must be -1
    // either way, so the test needs no sleep.
    mouse.Unplug(Transport::kReceiver);
    // The join comes before the check of result, which the other thread writes without a lock.
    reader.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(hid_send_feature_report(status, kLighting.data(), kLighting.size()), -1);

    // After a replug only a new open reaches the device.
    mouse.Plug(Transport::kReceiver);
    std::array<std::uint8_t, 64> b{};
    // -1 and not 0: a timeout of 0 on a live handle with nothing to read would give 0.
    EXPECT_EQ(hid_read_timeout(status, b.data(), b.size(), 0), -1);
    EXPECT_NE(Open(emu::kReceiverProductId, 0x000A, 0), nullptr);
}

// A node opened with open(2), as a reader that waits on it opens it: a file of its own beside
// hidapi's handles, which gets its own copy of each report, can be waited on, and hangs up
// when the node goes.
TEST_F(EmulatedHidapiTest, ANodeOpensAsAFileOfItsOwn) {
    mouse.Plug(Transport::kReceiver);
    hid_device* status = Open(emu::kReceiverProductId, 0x000A, 0);
    ASSERT_NE(status, nullptr);
    const std::string path = List(emu::kMakerVendorId, emu::kReceiverProductId)[0].path;
    const int waited = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The same open without O_CLOEXEC, to show that the flag follows each call.
    const int other = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(waited, 0);
    ASSERT_GE(other, 0);
    EXPECT_NE(fcntl(waited, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(fcntl(other, F_GETFD) & FD_CLOEXEC, 0);
    // Counts files from open(2) only; hidapi's handle on the same node isn't among them.
    EXPECT_EQ(mouse.OpenNodeFileCount(), 2u);

    std::array<std::uint8_t, 100> b{};
    // An empty node fails with EAGAIN. A read of 0 is kept for a node that is gone, as seen
    // further down.
    EXPECT_EQ(read(waited, b.data(), b.size()), -1);
    EXPECT_EQ(errno, EAGAIN);
    pollfd p{waited, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0);

    // Each of the three readers now holds two reports, 80 and then 81.
    mouse.SetBattery(80, false);
    mouse.SetBattery(81, false);
    const Bytes first = {0x03, 0x67, 0x40, 0x01, 80, 0, 0, 0};
    ASSERT_EQ(poll(&p, 1, 0), 1);
    EXPECT_EQ(p.revents, POLLIN);
    ASSERT_EQ(read(waited, b.data(), b.size()), 8);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), first);
    // One report a read, cut to the buffer.
    ASSERT_EQ(read(waited, b.data(), 5), 5);
    EXPECT_EQ(b[4], 81);
    // This file still starts at 80 although the first has read both reports: reading from one
    // takes nothing from another.
    ASSERT_EQ(read(other, b.data(), b.size()), 8);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), first);
    EXPECT_EQ(ReadOne(status), first);

    close(other);
    EXPECT_EQ(mouse.OpenNodeFileCount(), 1u);
    // Sent just before the unplug, so that one report is still unread when the node goes.
    mouse.SetBattery(82, false);
    mouse.Unplug(Transport::kReceiver);
    ASSERT_EQ(poll(&p, 1, 0), 1);
    EXPECT_NE(p.revents & POLLHUP, 0);
    // A full 8 bytes also shows that the three bytes cut from the report of 81 were dropped and
    // not kept for this read.
    EXPECT_EQ(read(waited, b.data(), b.size()), 8);  // what it held when the node went
    // End of file, once the held report has been read.
    EXPECT_EQ(read(waited, b.data(), b.size()), 0);
    close(waited);
    EXPECT_EQ(mouse.OpenNodeFileCount(), 0u);

    EXPECT_EQ(open(path.c_str(), O_RDONLY), -1);
    EXPECT_EQ(errno, ENOENT);
    // Set before the plug, so that the first open of the new node meets the refusal: the node
    // exists, but opening it gives EACCES where the missing one gave ENOENT.
    mouse.DenyOpen(Transport::kReceiver, 1);
    mouse.Plug(Transport::kReceiver);
    EXPECT_EQ(open(path.c_str(), O_RDONLY), -1);
    EXPECT_EQ(errno, EACCES);

    // Every other path is the system's, the mode of a file it creates included.
    const std::string made = ::testing::TempDir() + "emulated-open-" + std::to_string(getpid());
    // With the mask cleared, the mode arrives as passed; a mask of 077 would turn 0604 into 0600.
    // The old mask is put back before the assertions, which may leave the test early.
    const mode_t mask = umask(0);
    const int created = open(made.c_str(), O_CREAT | O_WRONLY | O_EXCL | O_CLOEXEC, 0604);
    umask(mask);
    ASSERT_GE(created, 0);
    struct stat st {};
    ASSERT_EQ(fstat(created, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    close(created);
    unlink(made.c_str());
}

TEST_F(EmulatedHidapiTest, ReceiverAcknowledgesWhatTheFirmwareAccepted) {
    mouse.Plug(Transport::kReceiver);
    hid_device* command = Open(emu::kReceiverProductId, 0x000B, 0);
    hid_device* status = Open(emu::kReceiverProductId, 0x000A, 0);
    // What the status collection delivers for one accepted write. It names no command, so a reader
    // can only match it to a write by its timing.
    const Bytes ack = {0x03, 0x67, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00};

    EXPECT_EQ(hid_send_feature_report(command, kLighting.data(), kLighting.size()), 15);
    EXPECT_EQ(ReadOne(status), ack);

    Bytes damaged = kLighting;
    // Byte 12 goes from 0xAF to 0xAE while the sum is still 0x01AF. The send itself works, but the
    // firmware refuses the report and sends no acknowledgement.
    damaged[12] ^= 1;
    hid_send_feature_report(command, damaged.data(), damaged.size());
    EXPECT_TRUE(ReadOne(status).empty());

    // The firmware takes this report but stays silent, so seen from hidapi it looks like the
    // refusal above. Only the counters tell them apart.
    mouse.WithholdAcks(true);
    hid_send_feature_report(command, kLighting.data(), kLighting.size());
    EXPECT_TRUE(ReadOne(status).empty());
    mouse.WithholdAcks(false);

    mouse.FailNextWrites(1);
    EXPECT_EQ(hid_send_feature_report(command, kLighting.data(), kLighting.size()), -1);
    EXPECT_TRUE(ReadOne(status).empty());
    // The first report and the one without an acknowledgement were accepted, the damaged one
    // rejected. The failed write never got to the firmware and is in neither count.
    EXPECT_EQ(mouse.AcceptedReports(), 2u);
    EXPECT_EQ(mouse.RejectedReports(), 1u);
}

TEST_F(EmulatedHidapiTest, MouseEventsReachEachTransportInItsOwnForm) {
    mouse.Plug(Transport::kCable);
    mouse.Plug(Transport::kReceiver);
    mouse.Plug(Transport::kReceiver4k);
    hid_device* cable = Open(emu::kCableProductId, 0xFF00, 1);
    hid_device* receiver = Open(emu::kReceiverProductId, 0x000A, 0);
    hid_device* a = Open(emu::kReceiver4kProductId, 0x000A, 0);
    // Page 0xFF00 is listed on both 4K interfaces, so the interface number says which one is
    // meant.
    hid_device* b = Open(emu::kReceiver4kProductId, 0xFF00, 1, 1);

    struct Case {
        std::string name;
        std::function<void()> act;
        Bytes receiver, a, b;  // b empty: nothing on the second 4K interface
        Bytes cable;           // empty: as the receiver's
    };
    // Byte 2 is the kind of event: 0x10 stage, 0x40 battery, 0x20 report rate, 0x70 light effect.
    // The same value is packed differently for each receiver: stage 3 is 0x30 on the 2.4 GHz one
    // and 0x03 on the 4K one, while rate code 4 is 0x04 and 0x40. In a battery event byte 3 is 1
    // for a plain level, 2 for full and 3 for charging, and byte 4 is the level.
    const std::vector<Case> cases = {
        {"dpi button: stage 2 to 3",
         [&] { mouse.PressDpiButton(); },
         {3, 0x67, 0x10, 0x30, 0, 0, 0, 0},
         {3, 0x67, 0x10, 0x03, 0, 0, 0, 0},
         {3, 0x67, 0x10, 0x03, 0, 0, 0, 0},
         {}},
        // On the cable the mouse charges: never a plain level there.
        {"battery 55",
         [&] { mouse.SetBattery(55, false); },
         {3, 0x67, 0x40, 1, 55, 0, 0, 0},
         {3, 0x67, 0x40, 1, 55, 0, 0, 0},
         {3, 0x67, 0x40, 1, 55, 0, 0, 0},
         {3, 0x67, 0x40, 3, 55, 0, 0, 0}},
        {"battery full",
         [&] { mouse.SetBattery(100, false); },
         {3, 0x67, 0x40, 2, 100, 0, 0, 0},
         {3, 0x67, 0x40, 2, 100, 0, 0, 0},
         {3, 0x67, 0x40, 2, 100, 0, 0, 0},
         {3, 0x67, 0x40, 2, 100, 0, 0, 0}},
        {"charging",
         [&] { mouse.SetBattery(55, true); },
         {3, 0x67, 0x40, 3, 55, 0, 0, 0},
         {3, 0x67, 0x40, 3, 55, 0, 0, 0},
         {3, 0x67, 0x40, 3, 55, 0, 0, 0},
         {}},
        {"report rate 4",
         [&] { mouse.ChangeReportRate(0x04); },
         {3, 0x67, 0x20, 0x04, 0, 0, 0, 0},
         {3, 0x67, 0x20, 0x40, 0, 0, 0, 0},
         {3, 0x67, 0x20, 0x42, 0, 0, 0, 0},
         {}},
        {"light effect 2",
         [&] { mouse.ChangeLightMode(2); },
         {3, 0x67, 0x70, 0x20, 0, 0, 0, 0},
         {3, 0x67, 0x70, 0x02, 0, 0, 0, 0},
         {},
         {}},
    };
    // The cases run in order on one mouse, and each reads a single report from each handle. An
    // extra report from one case would turn up as a mismatch in the next.
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(ReadOne(cable), c.cable.empty() ? c.receiver : c.cable) << c.name;
        EXPECT_EQ(ReadOne(receiver), c.receiver) << c.name;
        EXPECT_EQ(ReadOne(a), c.a) << c.name;
        EXPECT_EQ(ReadOne(b), c.b) << c.name;
    }
    // The state counts stages from 0, the events from 1: stage 3 is 2 here.
    EXPECT_EQ(mouse.State().currentStage, 2);
    EXPECT_EQ(mouse.State().lightMode, 2);
}

TEST_F(EmulatedHidapiTest, CControlsAreFoundByNameInTheProcess) {
    using PlugFn = void (*)(int);
    using PressFn = void (*)();
    // dlsym gives a bare address, so these types must match the C functions' real signatures. The
    // lookup covers the global scope of the process, so the functions have to be exported from
    // wherever they are linked.
    auto plug = reinterpret_cast<PlugFn>(dlsym(RTLD_DEFAULT, "varok_emu_plug"));
    auto press = reinterpret_cast<PressFn>(dlsym(RTLD_DEFAULT, "varok_emu_press_dpi_button"));
    ASSERT_NE(plug, nullptr);
    ASSERT_NE(press, nullptr);
    plug(1);
    plug(9);  // no such transport
    EXPECT_TRUE(mouse.IsPlugged(Transport::kReceiver));
    // One node, though hidapi lists the receiver twice: nodes are counted by interface, not by
    // collection.
    EXPECT_EQ(mouse.PresentNodes().size(), 1u);
    press();
    EXPECT_EQ(mouse.State().currentStage, 2);
}

TEST_F(EmulatedHidapiTest, HeartbeatKeepsBatteryReportsComingUntilStopped) {
    mouse.Plug(Transport::kReceiver);
    hid_device* status = Open(emu::kReceiverProductId, 0x000A, 0);
    // Without the non-blocking mode a ReadOne with no report waiting would hang, so the battery
    // level is set before the next read.
    hid_set_nonblocking(status, 0);
    mouse.SetBattery(42, false);
    // Takes the report that SetBattery itself caused, so that the two read below can only be
    // heartbeats.
    ASSERT_FALSE(ReadOne(status).empty());
    mouse.SetHeartbeat(5);
    for (int i = 0; i < 2; ++i) {
        std::array<std::uint8_t, 64> b{};
        ASSERT_EQ(hid_read_timeout(status, b.data(), b.size(), 2000), 8);
        EXPECT_THAT(Bytes(b.begin(), b.begin() + 5), ElementsAre(3, 0x67, 0x40, 1, 42));
    }
    mouse.SetHeartbeat(0);
    // Non-blocking once more, so that the loop can empty the queue of late heartbeats and end at
    // the first empty read.
    hid_set_nonblocking(status, 1);
    while (!ReadOne(status).empty()) {
    }
    std::array<std::uint8_t, 64> b{};
    // 0 means that the time ran out on a live handle: the device is there but quiet.
    EXPECT_EQ(hid_read_timeout(status, b.data(), b.size(), 30), 0);
}

TEST_F(EmulatedHidapiTest, AttachAndDetachReachAUdevMonitor) {
    udev* context = udev_new();
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
    // libudev wants filters in place before the monitor starts receiving, so this call stays above
    // the next.
    ASSERT_EQ(udev_monitor_filter_add_match_subsystem_devtype(monitor, "hidraw", nullptr), 0);
    ASSERT_EQ(udev_monitor_enable_receiving(monitor), 0);
    pollfd fd{udev_monitor_get_fd(monitor), POLLIN, 0};

    EXPECT_EQ(poll(&fd, 1, 0), 0);
    mouse.Plug(Transport::kCable);
    // No waiting time: the event must already be there when Plug returns.
    ASSERT_EQ(poll(&fd, 1, 0), 1);
    std::vector<std::string> seen;
    // Gives null when no event is left, which ends the loop. Each device received is a reference
    // to release.
    while (udev_device* d = udev_monitor_receive_device(monitor)) {
        seen.push_back(std::string(udev_device_get_action(d)) + " " + udev_device_get_devnode(d));
        EXPECT_STREQ(udev_device_get_subsystem(d), "hidraw");
        // A parent belongs to its child device, so neither this one nor the usb one below is
        // released separately.
        udev_device* hid = udev_device_get_parent_with_subsystem_devtype(d, "hid", nullptr);
        ASSERT_NE(hid, nullptr);
        // The bus, vendor and product in hexadecimal: 0003 is USB, then 1D57 and 2267, the product
        // that sysfs shows as idProduct.
        EXPECT_STREQ(udev_device_get_property_value(hid, "HID_ID"), "0003:00001D57:00002267");
        udev_device* usb = udev_device_get_parent_with_subsystem_devtype(d, "usb", "usb_device");
        ASSERT_NE(usb, nullptr);
        EXPECT_STREQ(udev_device_get_sysattr_value(usb, "idProduct"), "2267");
        udev_device_unref(d);
    }
    mouse.Unplug(Transport::kCable);
    while (udev_device* d = udev_monitor_receive_device(monitor)) {
        seen.push_back(std::string(udev_device_get_action(d)) + " " + udev_device_get_devnode(d));
        udev_device_unref(d);
    }
    // The configuration interface's node is one the driver library can open and wait on.
    EXPECT_THAT(seen, ElementsAre("add /dev/hidraw40", StartsWith("add /proc/self/fd/"),
                                  "remove /dev/hidraw40", StartsWith("remove /proc/self/fd/")));
    udev_monitor_unref(monitor);
    udev_unref(context);
}

}  // namespace
