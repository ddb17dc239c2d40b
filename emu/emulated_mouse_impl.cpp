// SPDX-License-Identifier: MIT
#include "emu/emulated_mouse_impl.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace emu {

namespace {

// hidraw keeps a bounded queue of input reports per open file and drops the oldest.
constexpr std::size_t kInputQueueLimit = 64;

// The Bluetooth read-back query: A0 08, answered with every block at once.
constexpr std::uint8_t kBleQuery = 0xA0, kBleReadBackAll = 0x08;

constexpr std::uint16_t k4kCompanionVendorId = 0x331A;
constexpr std::uint16_t k4kCompanionProductId = 0x5043;

// Builds the table indexed by Node, so its order is that of the enum and not of the calls below.
// The other per-node vectors use the same index.
std::vector<HidNode> MakeNodes() {
    std::vector<HidNode> n(kNodeCount);
    auto set = [&](Node i, Transport t, int iface, std::uint16_t vid, std::uint16_t pid,
                   hid_bus_type bus, std::vector<HidNode::Usage> usages) {
        n[i].transport = t;
        n[i].interfaceNumber = iface;
        // Numbers follow the index: k4kB is 3 and becomes /dev/hidraw43, k4kA is 4 and becomes
        // /dev/hidraw44.
        n[i].hidrawNumber = 40 + static_cast<int>(i);
        n[i].path = "/dev/hidraw" + std::to_string(n[i].hidrawNumber);
        n[i].vendorId = vid;
        n[i].productId = pid;
        n[i].bus = bus;
        n[i].product = L"Varok Pro Gaming mouse";
        n[i].collections = std::move(usages);
    };
    set(kCableMouse, Transport::kCable, 0, kMakerVendorId, kCableProductId, HID_API_BUS_USB,
        {{0x0001, 0x0002}});
    set(kCableConfig, Transport::kCable, 1, kMakerVendorId, kCableProductId, HID_API_BUS_USB,
        {{0xFF00, 0x0001}});
    set(kReceiverNode, Transport::kReceiver, 1, kMakerVendorId, kReceiverProductId, HID_API_BUS_USB,
        {{0x000B, 0x0000}, {0x000A, 0x0000}});
    set(k4kA, Transport::kReceiver4k, 0, kMakerVendorId, kReceiver4kProductId, HID_API_BUS_USB,
        {{0xFF00, 0x0001}, {0x000A, 0x0000}});
    set(k4kB, Transport::kReceiver4k, 1, kMakerVendorId, kReceiver4kProductId, HID_API_BUS_USB,
        {{0xFF01, 0x0002}, {0xFF00, 0x0001}});
    set(kBleNode, Transport::kBluetooth, 0, kBleVendorId, kBleProductId, HID_API_BUS_BLUETOOTH,
        {{0x0001, 0x0002}});
    set(k4kCompanion, Transport::kReceiver4k, 2, k4kCompanionVendorId, k4kCompanionProductId,
        HID_API_BUS_USB, {{0xFF00, 0x0002}});
    set(kReceiverNode2, Transport::kReceiver, 1, kMakerVendorId, kReceiverProductId,
        HID_API_BUS_USB, {{0x000B, 0x0000}, {0x000A, 0x0000}});
    set(k4kB2, Transport::kReceiver4k, 1, kMakerVendorId, kReceiver4kProductId, HID_API_BUS_USB,
        {{0xFF01, 0x0002}, {0xFF00, 0x0001}});
    set(k4kA2, Transport::kReceiver4k, 0, kMakerVendorId, kReceiver4kProductId, HID_API_BUS_USB,
        {{0xFF00, 0x0001}, {0x000A, 0x0000}});
    // Replaces the mouse's name, which set gave to every node, on the nodes that belong to
    // receivers.
    n[kReceiverNode].product = n[kReceiverNode2].product = L"Varok 2.4G Receiver";
    n[k4kA].product = n[k4kB].product = n[k4kA2].product = n[k4kB2].product =
        n[k4kCompanion].product = L"Varok 4K Receiver";
    return n;
}

}  // namespace

// Reserves the descriptor number that names the cable's configuration node for the whole run. If
// the pipe cannot be made, cableReadFd stays -1, the node keeps its /dev/hidraw path and
// PlugCableNode does nothing.
EmulatedMouse::Impl::Impl() : nodes(MakeNodes()) {
    int fds[2];
    // O_DIRECT puts the pipe into packet mode, in which each write is read back as a unit and
    // reports do not run together.
    if (pipe2(fds, O_DIRECT | O_NONBLOCK | O_CLOEXEC) == 0) {
        close(fds[1]);  // unplugged: no writer
        cableReadFd = fds[0];
        nodes[kCableConfig].path = "/proc/self/fd/" + std::to_string(cableReadFd);
    }
}

void EmulatedMouse::Impl::PlugCableNode(bool on) {
    if (cableReadFd < 0) return;
    // Closing the writing end is the hang-up for whoever has the old pipe open. It happens on a
    // plug as well, so a second plug does not leak the previous descriptor.
    if (cableWriteFd >= 0) close(cableWriteFd);
    cableWriteFd = -1;
    if (!on) return;
    if (denied.count({Transport::kCable, nodes[kCableConfig].interfaceNumber}) != 0) {
        // A node the user may not open is closed to every open, the driver library's own
        // open of it included, not just to hidapi's. Under N goes a socket, which
        // /proc/self/fd/N refuses to open (ENXIO), even to root.
        const int refused = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (refused >= 0) {
            // dup3 closes what was under N and puts the socket there in one step, so the number is
            // never free for another open to take.
            dup3(refused, cableReadFd, O_CLOEXEC);
            close(refused);
        }
        // cableWriteFd stays -1 here, so Queue writes nothing to the pipe of a denied node.
        return;
    }
    int fds[2];
    if (pipe2(fds, O_DIRECT | O_NONBLOCK | O_CLOEXEC) != 0) return;
    // The close-on-exec flag belongs to a descriptor and is not copied with it, so it is given
    // again. N keeps a reading end open, so a write from Queue does not fail for want of a reader.
    dup3(fds[0], cableReadFd, O_CLOEXEC);
    close(fds[0]);
    cableWriteFd = fds[1];
}

// Delivers one report to every kind of reader of a node: the cable's packet pipe, the socket files
// and the hidapi handles. An absent node gets nothing, and nothing is kept for a later plug.
void EmulatedMouse::Impl::Queue(std::size_t node, const std::vector<std::uint8_t>& report) {
    if (!present[node]) return;
    if (node == kCableConfig && cableWriteFd >= 0 && !report.empty()) {
        // A full pipe drops the report, as hidraw drops what its reader leaves unread.
        const ssize_t written = write(cableWriteFd, report.data(), report.size());
        (void)written;
    }
    std::vector<int>& files = nodeFiles[node];
    // MSG_NOSIGNAL turns a closed peer into an error result instead of a SIGPIPE that would end
    // the process. Erasing returns the next element, so the iterator advances only in the other
    // branch.
    for (auto it = files.begin(); it != files.end();) {
        // A full file drops the report (its reader leaves it unread); one that its opener
        // closed is let go.
        if (send(*it, report.data(), report.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
            errno != EAGAIN && errno != EWOULDBLOCK) {
            close(*it);
            it = files.erase(it);
        } else {
            ++it;
        }
    }
    for (hid_device* d : handles) {
        // A handle from before a replug is still in the set until its owner closes it, but must
        // not see reports of the new connection.
        if (d->node != node || d->generation != generation[node]) continue;
        // The 65th unread report pushes out the first, so a reader that lags sees the newest 64.
        if (d->input.size() >= kInputQueueLimit) d->input.pop_front();
        d->input.push_back(report);
    }
    // One condition variable serves all handles, so every waiting Read is woken and checks its own
    // queue.
    input.notify_all();
}

// The list is emptied along with the closes, as the numbers may be reused for unrelated files to
// which Queue would then send.
void EmulatedMouse::Impl::HangUpNodeFiles(std::size_t node) {
    for (int fd : nodeFiles[node]) close(fd);
    nodeFiles[node].clear();
}

// Sends one event to all transports, and Queue skips those not plugged in. Over Bluetooth bytes 1
// to 4 are used, so a report that starts 03 67 10 02 00 is notified as 67 10 02 00, and one
// shorter than five bytes is not sent.
void EmulatedMouse::Impl::Broadcast(const EventForms& e) {
    // Over Bluetooth the status report comes without its report id: tag, type, value.
    if (present[kBleNode] && bluez && e.receiver.size() > 4)
        bluez->Notify({e.receiver.begin() + 1, e.receiver.begin() + 5});
    Queue(kCableConfig, e.cable.empty() ? e.receiver : e.cable);
    Queue(kReceiverNode, e.receiver);
    if (!e.fourKA.empty()) Queue(k4kA, e.fourKA);
    if (!e.fourKB.empty()) Queue(k4kB, e.fourKB);
}

// Any nonzero unit selects the second receivers. For the 4K transport, unit 0 gives k4kB, k4kA and
// k4kCompanion, and unit 1 gives k4kB2 and k4kA2. A transport without a second receiver gives an
// empty list for unit 1.
std::vector<std::size_t> EmulatedMouse::Impl::NodesOf(Transport t, int unit) const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].transport == t && IsIdleUnit(i) == (unit != 0)) out.push_back(i);
    return out;
}

// The lock must be held on entry and is held again on return, but is released in between. State
// that the caller read before the call may have changed after it.
void EmulatedMouse::Impl::SetPresent(std::unique_lock<std::mutex>& lock, Transport t, bool on,
                                     int unit) {
    std::vector<HotplugEvent> events;
    for (std::size_t i : NodesOf(t, unit)) {
        // A node already in the wanted state raises no event and keeps its generation, so plugging
        // twice leaves open handles alive.
        if (present[i] == on) continue;
        present[i] = on;
        // Raised on both plug and unplug. From the initial 1 a first plug gives 2, an unplug 3 and
        // a replug 4, so a handle opened at 2 never matches again.
        ++generation[i];
        if (i == kCableConfig) PlugCableNode(on);
        if (!on) HangUpNodeFiles(i);
        events.push_back({on, nodes[i]});
    }
    // Wakes blocked reads, which find their handle dead and return -1.
    input.notify_all();
    // The sinks are copied, as they run without the lock and the map may change meanwhile.
    std::vector<HotplugSink> targets;
    for (auto& [id, sink] : sinks) targets.push_back(sink);
    const bool bluetooth = t == Transport::kBluetooth && unit == 0 && !events.empty();
    lock.unlock();
    // BlueZ learns of the mouse before udev does, as it is BlueZ that makes its HID node.
    if (bluetooth) SetBluezPresent(lock, on);
    for (const HotplugEvent& e : events)
        for (const HotplugSink& sink : targets) sink(e);
    lock.lock();
}

// The first plug starts the fake, and later ones reuse it. If that start fails, bluez stays null,
// no further start is tried, and the calls below are skipped. An unplug before any plug does
// nothing.
void EmulatedMouse::Impl::SetBluezPresent(std::unique_lock<std::mutex>& lock, bool on) {
    lock.lock();
    const bool start = on && !bluezTried;
    bluezTried = bluezTried || on;
    FakeBluez* fake = bluez.get();
    lock.unlock();
    if (start) {
        // Start runs without the lock, as the callback handed to it takes the same mutex.
        std::unique_ptr<FakeBluez> made =
            FakeBluez::Start([this](const std::vector<std::uint8_t>& value) {
                const bool taken = BluetoothWrite(value);
                // An armed unplug runs off the bus thread, which the unplug itself needs.
                bool due = false;
                {
                    std::lock_guard lock(mutex);
                    due = unplugDue.has_value();
                }
                if (due) std::thread([] { EmulatedMouse::Instance().UnplugIfDue(); }).detach();
                return taken;
            });
        lock.lock();
        bluez = std::move(made);
        fake = bluez.get();
        // Applies the size kept from before the fake existed, and does so before SetPresent shows
        // the mouse.
        if (fake != nullptr) fake->SetMtu(bluetoothMtu);
        lock.unlock();
    }
    if (fake != nullptr) fake->SetPresent(on);
}

// The result tells whether the value reached the mouse, not whether the firmware accepted it: a
// rejected report still gives true. False means the mouse is absent, the value is empty or the
// failure injection took it.
bool EmulatedMouse::Impl::BluetoothWrite(const std::vector<std::uint8_t>& value) {
    std::lock_guard lock(mutex);
    if (!present[kBleNode] || value.empty()) return false;
    if (!LogBytes(Transport::kBluetooth, 0, false, 0, value.data(), value.size())) {
        Received(Transport::kBluetooth, 0, value.data(), value.size(),
                 "lost on the way: never reached the mouse");
        return false;
    }
    const Firmware::Outcome outcome = firmware.Write(value);
    Received(Transport::kBluetooth, 0, value.data(), value.size(),
             firmware.Describe(value, outcome));
    if (value.size() >= 2 && value[0] == kBleQuery && value[1] == kBleReadBackAll && bluez)
        bluez->Notify(firmware.BleAnswer());
    return true;
}

// Reads the handle's node without a check, so the caller must have found the handle alive.
bool EmulatedMouse::Impl::LogWrite(hid_device* d, bool feature, const std::uint8_t* data,
                                   std::size_t length) {
    return LogBytes(nodes[d->node].transport, nodes[d->node].interfaceNumber, feature,
                    IsIdleUnit(d->node) ? 1 : 0, data, length);
}

// Every write is appended to writes, failed ones marked as such. The log file gets only those that
// arrived.
bool EmulatedMouse::Impl::LogBytes(Transport transport, int interfaceNumber, bool feature, int unit,
                                   const std::uint8_t* data, std::size_t length) {
    HostWrite w{
        transport, interfaceNumber, feature, false, std::vector<std::uint8_t>(data, data + length),
        unit};
    // Counts down per write on any transport: with failWrites at 2, the next two writes fail and
    // the third passes.
    if (failWrites > 0) {
        --failWrites;
        w.failed = true;
    }
    if (!w.failed && !logPath.empty()) {
        // Opened per line, so that a reader outside the process sees each line at once.
        std::ofstream log(logPath, std::ios::app);
        log << RouteName(w.transport);
        static const char kHex[] = "0123456789abcdef";
        // The high digit comes first, so the byte 0xA0 is written as a0 after a space.
        for (std::uint8_t b : w.bytes) log << ' ' << kHex[b >> 4] << kHex[b & 0x0F];
        log << '\n';
    }
    writes.push_back(std::move(w));
    // w has been moved from, so the flag is read from the stored element.
    return !writes.back().failed;
}

void EmulatedMouse::Impl::Received(hid_device* d, const std::uint8_t* data, std::size_t length,
                                   std::string meaning) {
    Received(nodes[d->node].transport, IsIdleUnit(d->node) ? 1 : 0, data, length,
             std::move(meaning));
}

// Records reports that were lost or went to a second receiver as well, as its callers pass those
// too.
void EmulatedMouse::Impl::Received(Transport t, int unit, const std::uint8_t* data,
                                   std::size_t length, std::string meaning) {
    // Numbers start at 1 and keep rising while old entries are dropped, so a reader can tell which
    // reports it has already seen.
    recent.push_back({++lastSequence, t, unit, std::vector<std::uint8_t>(data, data + length),
                      std::move(meaning)});
    if (recent.size() > kRecentReportLimit) recent.pop_front();
    auto armed = unplugAfter.find(t);
    // Armed with 2, the first report leaves 1 and the second makes the unplug due. The count is
    // per transport, whichever of its receivers took the report. The unplug is only noted here
    // because the mutex is held; the write paths start it once they have released it.
    if (armed != unplugAfter.end() && --armed->second <= 0) {
        unplugAfter.erase(armed);
        unplugDue = t;
    }
    // Called with the mutex held, so the listener must not call anything that locks it.
    if (reportListener) reportListener();
}

}  // namespace emu
