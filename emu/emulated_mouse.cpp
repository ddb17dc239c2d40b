// SPDX-License-Identifier: MIT
#include "emu/emulated_mouse.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "emu/control_server.h"
#include "emu/fake_bluez.h"

// An open handle. The emulated hid_* functions only pass its address around.
struct hid_device_ {
    std::size_t node = 0;
    std::uint64_t generation = 0;  // the node's generation when opened; a replug makes it stale
    bool nonblocking = false;
    std::deque<std::vector<std::uint8_t>> input;
    hid_device_info* info = nullptr;  // built on first hid_get_device_info
};

namespace emu {

namespace {

// hidraw keeps a bounded queue of input reports per open file and drops the oldest.
constexpr std::size_t kInputQueueLimit = 64;

constexpr std::uint8_t kStatusId = 0x03;
constexpr std::uint8_t kLinkedTag = 0x67;
constexpr std::uint8_t kEventDpi = 0x10, kEventRate = 0x20, kEventBattery = 0x40, kEventAck = 0x50,
                       kEventLight = 0x70;
constexpr std::uint8_t kBatteryDischarging = 1, kBatteryFull = 2, kBatteryCharging = 3;
// The Bluetooth read-back query: A0 08, answered with every block at once.
constexpr std::uint8_t kBleQuery = 0xA0, kBleReadBackAll = 0x08;

// The nodes' roles.
enum Node : std::size_t {
    kCableMouse,
    kCableConfig,
    kReceiverNode,
    // The second 4K interface is listed first: its status collection has the usage of the
    // first interface's command collection, and a listener takes the first it finds.
    k4kB,
    k4kA,
    kBleNode,
    // A device of the 4K receiver under another vendor id, whose arrival is the program's cue
    // to open the 4K receiver's interfaces again.
    k4kCompanion,
    // A second receiver of each kind, listed after the first; the mouse is not linked to it.
    kReceiverNode2,
    k4kB2,
    k4kA2,
    kNodeCount
};

constexpr std::uint16_t k4kCompanionVendorId = 0x331A;
constexpr std::uint16_t k4kCompanionProductId = 0x5043;

// The second receiver of a kind: sends nothing and answers nothing.
bool IsIdleUnit(std::size_t node) {
    return node == kReceiverNode2 || node == k4kB2 || node == k4kA2;
}

std::vector<HidNode> MakeNodes() {
    std::vector<HidNode> n(kNodeCount);
    auto set = [&](Node i, Transport t, int iface, std::uint16_t vid, std::uint16_t pid,
                   hid_bus_type bus, std::vector<HidNode::Usage> usages) {
        n[i].transport = t;
        n[i].interfaceNumber = iface;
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
    n[kReceiverNode].product = n[kReceiverNode2].product = L"Varok 2.4G Receiver";
    n[k4kA].product = n[k4kB].product = n[k4kA2].product = n[k4kB2].product =
        n[k4kCompanion].product = L"Varok 4K Receiver";
    return n;
}

wchar_t* CopyWide(const std::wstring& s) {
    auto* out = new wchar_t[s.size() + 1];
    std::wmemcpy(out, s.c_str(), s.size() + 1);
    return out;
}

hid_device_info* MakeInfo(const HidNode& node, const HidNode::Usage& usage) {
    auto* info = new hid_device_info{};
    info->path = new char[node.path.size() + 1];
    std::memcpy(info->path, node.path.c_str(), node.path.size() + 1);
    info->vendor_id = node.vendorId;
    info->product_id = node.productId;
    info->serial_number = CopyWide(L"");
    info->release_number = 0x0100;
    info->manufacturer_string = CopyWide(L"Varok");
    info->product_string = CopyWide(node.product);
    info->usage_page = usage.page;
    info->usage = usage.usage;
    info->interface_number = node.interfaceNumber;
    info->bus_type = node.bus;
    return info;
}

std::vector<std::uint8_t> Status(std::uint8_t type, std::uint8_t low, std::uint8_t high) {
    std::vector<std::uint8_t> r(kStatusReportLength, 0);
    r[0] = kStatusId;
    r[1] = kLinkedTag;
    r[2] = type;
    r[3] = low;
    r[4] = high;
    return r;
}

std::uint8_t RateIndex(std::uint8_t code) {
    switch (code) {
        case 0x08:
            return 0;
        case 0x04:
            return 1;
        case 0x02:
            return 2;
        default:
            return 3;
    }
}

}  // namespace

const char* RouteName(Transport t) {
    switch (t) {
        case Transport::kCable:
            return "cable";
        case Transport::kReceiver:
            return "receiver";
        case Transport::kReceiver4k:
            return "receiver4k";
        case Transport::kBluetooth:
            return "bluetooth";
    }
    return "";
}

struct EmulatedMouse::Impl {
    Impl() {
        int fds[2];
        if (pipe2(fds, O_DIRECT | O_NONBLOCK | O_CLOEXEC) == 0) {
            close(fds[1]);  // unplugged: no writer
            cableReadFd = fds[0];
            nodes[kCableConfig].path = "/proc/self/fd/" + std::to_string(cableReadFd);
        }
    }

    mutable std::mutex mutex;
    std::condition_variable input;  // a report was queued or an interface went away
    std::vector<HidNode> nodes = MakeNodes();
    // The cable's configuration interface is also a node that the driver library opens and
    // waits on as it does a hidraw node: /proc/self/fd/N of a packet pipe, one report a read.
    // N stays across plugs (each plug puts a new pipe under it); an unplug closes the writing
    // end, which a reader sees as a hang-up, as it sees a hidraw node go.
    int cableReadFd = -1;
    int cableWriteFd = -1;
    std::vector<bool> present = std::vector<bool>(kNodeCount, false);
    std::vector<std::uint64_t> generation = std::vector<std::uint64_t>(kNodeCount, 1);
    std::set<hid_device*> handles;
    Firmware firmware;
    bool withholdAcks = false;
    int failWrites = 0;
    std::map<std::uint8_t, std::vector<std::uint8_t>> nextReply;
    std::vector<HostWrite> writes;
    std::vector<std::string> openAttempts;
    std::set<std::pair<Transport, int>> denied;  // (transport, interface number)
    std::map<int, HotplugSink> sinks;
    int nextSink = 1;
    std::string logPath;  // VAROK_EMU_LOG: every report received, one line each
    // The mouse on Bluetooth LE; made at the first plug of that transport, outside the lock,
    // and kept for the process.
    std::unique_ptr<FakeBluez> bluez;
    bool bluezTried = false;
    std::size_t bluetoothMtu = 0;
    std::deque<ReceivedReport> recent;  // the newest kRecentReportLimit
    std::uint64_t lastSequence = 0;
    std::function<void()> reportListener;
    std::map<Transport, int> unplugAfter;  // reports still to be taken before the unplug
    std::optional<Transport> unplugDue;
    std::unique_ptr<ControlServer> control;  // VAROK_EMU_CONTROL

    std::mutex heartbeatMutex;
    std::condition_variable heartbeatWake;
    std::thread heartbeat;
    std::uint32_t heartbeatMs = 0;

    bool Alive(hid_device* d) const {
        return handles.count(d) != 0 && present[d->node] && generation[d->node] == d->generation;
    }

    // Caller holds the lock.
    void PlugCableNode(bool on) {
        if (cableReadFd < 0) return;
        if (cableWriteFd >= 0) close(cableWriteFd);
        cableWriteFd = -1;
        if (!on) return;
        if (denied.count({Transport::kCable, nodes[kCableConfig].interfaceNumber}) != 0) {
            // A node the user may not open is closed to every open, the driver library's own
            // open of it included, not just to hidapi's. Under N goes a socket, which
            // /proc/self/fd/N refuses to open (ENXIO), even to root.
            const int refused = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (refused >= 0) {
                dup3(refused, cableReadFd, O_CLOEXEC);
                close(refused);
            }
            return;
        }
        int fds[2];
        if (pipe2(fds, O_DIRECT | O_NONBLOCK | O_CLOEXEC) != 0) return;
        dup3(fds[0], cableReadFd, O_CLOEXEC);
        close(fds[0]);
        cableWriteFd = fds[1];
    }

    // Caller holds the lock.
    void Queue(std::size_t node, const std::vector<std::uint8_t>& report) {
        if (!present[node]) return;
        if (node == kCableConfig && cableWriteFd >= 0 && !report.empty()) {
            // A full pipe drops the report, as hidraw drops what its reader leaves unread.
            const ssize_t written = write(cableWriteFd, report.data(), report.size());
            (void)written;
        }
        for (hid_device* d : handles) {
            if (d->node != node || d->generation != generation[node]) continue;
            if (d->input.size() >= kInputQueueLimit) d->input.pop_front();
            d->input.push_back(report);
        }
        input.notify_all();
    }

    // Caller holds the lock. One mouse event in the form of each transport.
    struct EventForms {
        std::vector<std::uint8_t> receiver;  // the 2.4 GHz receiver, and the cable unless `cable`
        std::vector<std::uint8_t> fourKA;
        std::vector<std::uint8_t> fourKB;  // empty: not sent there
        std::vector<std::uint8_t> cable;   // empty: as `receiver`
    };
    void Broadcast(const EventForms& e) {
        // Over Bluetooth the status report comes without its report id: tag, type, value.
        if (present[kBleNode] && bluez && e.receiver.size() > 4)
            bluez->Notify({e.receiver.begin() + 1, e.receiver.begin() + 5});
        Queue(kCableConfig, e.cable.empty() ? e.receiver : e.cable);
        Queue(kReceiverNode, e.receiver);
        if (!e.fourKA.empty()) Queue(k4kA, e.fourKA);
        if (!e.fourKB.empty()) Queue(k4kB, e.fourKB);
    }

    // The nodes of a transport's receiver `unit` (0: the one the mouse is linked to).
    std::vector<std::size_t> NodesOf(Transport t, int unit = 0) const {
        std::vector<std::size_t> out;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].transport == t && IsIdleUnit(i) == (unit != 0)) out.push_back(i);
        return out;
    }

    // Takes the lock for the change; the sinks run after it is released.
    void SetPresent(std::unique_lock<std::mutex>& lock, Transport t, bool on, int unit = 0) {
        std::vector<HotplugEvent> events;
        for (std::size_t i : NodesOf(t, unit)) {
            if (present[i] == on) continue;
            present[i] = on;
            ++generation[i];
            if (i == kCableConfig) PlugCableNode(on);
            events.push_back({on, nodes[i]});
        }
        input.notify_all();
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

    // Called without the lock; takes it only to publish the fake.
    void SetBluezPresent(std::unique_lock<std::mutex>& lock, bool on) {
        lock.lock();
        const bool start = on && !bluezTried;
        bluezTried = bluezTried || on;
        FakeBluez* fake = bluez.get();
        lock.unlock();
        if (start) {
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
            if (fake != nullptr) fake->SetMtu(bluetoothMtu);
            lock.unlock();
        }
        if (fake != nullptr) fake->SetPresent(on);
    }

    // A value written to the write characteristic: one whole report or query. The read-back
    // query A0 08 is answered with a notification that holds every block. Runs on the fake
    // BlueZ's bus thread.
    bool BluetoothWrite(const std::vector<std::uint8_t>& value) {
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

    // Caller holds the lock. False when the write is refused by the failure injection.
    bool LogWrite(hid_device* d, bool feature, const std::uint8_t* data, std::size_t length) {
        return LogBytes(nodes[d->node].transport, nodes[d->node].interfaceNumber, feature,
                        IsIdleUnit(d->node) ? 1 : 0, data, length);
    }

    // Caller holds the lock.
    bool LogBytes(Transport transport, int interfaceNumber, bool feature, int unit,
                  const std::uint8_t* data, std::size_t length) {
        HostWrite w{transport,
                    interfaceNumber,
                    feature,
                    false,
                    std::vector<std::uint8_t>(data, data + length),
                    unit};
        if (failWrites > 0) {
            --failWrites;
            w.failed = true;
        }
        if (!w.failed && !logPath.empty()) {
            // Opened per line, so that a reader outside the process sees each line at once.
            std::ofstream log(logPath, std::ios::app);
            log << RouteName(w.transport);
            static const char kHex[] = "0123456789abcdef";
            for (std::uint8_t b : w.bytes) log << ' ' << kHex[b >> 4] << kHex[b & 0x0F];
            log << '\n';
        }
        writes.push_back(std::move(w));
        return !writes.back().failed;
    }

    // Caller holds the lock. Keeps the report for the control channel and counts it towards
    // an armed unplug of its transport.
    void Received(hid_device* d, const std::uint8_t* data, std::size_t length,
                  std::string meaning) {
        Received(nodes[d->node].transport, IsIdleUnit(d->node) ? 1 : 0, data, length,
                 std::move(meaning));
    }
    void Received(Transport t, int unit, const std::uint8_t* data, std::size_t length,
                  std::string meaning) {
        recent.push_back({++lastSequence, t, unit, std::vector<std::uint8_t>(data, data + length),
                          std::move(meaning)});
        if (recent.size() > kRecentReportLimit) recent.pop_front();
        auto armed = unplugAfter.find(t);
        if (armed != unplugAfter.end() && --armed->second <= 0) {
            unplugAfter.erase(armed);
            unplugDue = t;
        }
        if (reportListener) reportListener();
    }
};

EmulatedMouse& EmulatedMouse::Instance() {
    static EmulatedMouse* mouse = new EmulatedMouse();  // never destroyed: readers may outlive main
    return *mouse;
}

EmulatedMouse::EmulatedMouse() : impl_(std::make_unique<Impl>()) {
    if (const char* log = std::getenv("VAROK_EMU_LOG")) impl_->logPath = log;
    if (const char* plug = std::getenv("VAROK_EMU_PLUG")) {
        const std::pair<const char*, Transport> names[] = {{"cable", Transport::kCable},
                                                           {"receiver", Transport::kReceiver},
                                                           {"receiver4k", Transport::kReceiver4k},
                                                           {"bluetooth", Transport::kBluetooth}};
        const std::string list = plug;
        std::size_t from = 0;
        while (from <= list.size()) {
            const std::size_t comma = std::min(list.find(',', from), list.size());
            const std::string name = list.substr(from, comma - from);
            // A receiver named twice plugs a second one of its kind.
            for (const auto& [text, transport] : names)
                if (name == text) Plug(transport, IsPlugged(transport) ? 1 : 0);
            from = comma + 1;
        }
    }
    if (const char* deny = std::getenv("VAROK_EMU_DENY")) {
        // "route:interface", comma-separated, the routes named as in VAROK_EMU_PLUG.
        const std::string list = deny;
        std::size_t from = 0;
        while (from < list.size()) {
            const std::size_t comma = std::min(list.find(',', from), list.size());
            const std::string item = list.substr(from, comma - from);
            const std::size_t colon = item.find(':');
            for (Transport t : {Transport::kCable, Transport::kReceiver, Transport::kReceiver4k,
                                Transport::kBluetooth})
                if (colon != std::string::npos && item.compare(0, colon, RouteName(t)) == 0 &&
                    colon == std::strlen(RouteName(t)))
                    DenyOpen(t, std::atoi(item.c_str() + colon + 1));
            from = comma + 1;
        }
    }
    if (const char* period = std::getenv("VAROK_EMU_HEARTBEAT_MS")) {
        SetHeartbeat(static_cast<std::uint32_t>(std::strtoul(period, nullptr, 10)));
    }
    if (const char* control = std::getenv("VAROK_EMU_CONTROL"); control != nullptr && *control)
        impl_->control = ControlServer::Start(*this, control);
}

void EmulatedMouse::SetHeartbeat(std::uint32_t periodMs) {
    {
        std::lock_guard lock(impl_->heartbeatMutex);
        impl_->heartbeatMs = 0;
    }
    impl_->heartbeatWake.notify_all();
    if (impl_->heartbeat.joinable()) impl_->heartbeat.join();
    if (periodMs == 0) return;
    impl_->heartbeatMs = periodMs;
    impl_->heartbeat = std::thread([this, periodMs] {
        std::unique_lock lock(impl_->heartbeatMutex);
        while (!impl_->heartbeatWake.wait_for(lock, std::chrono::milliseconds(periodMs),
                                              [this] { return impl_->heartbeatMs == 0; })) {
            lock.unlock();
            const FirmwareState s = State();
            SetBattery(s.batteryLevel, s.charging);
            lock.lock();
        }
    });
}

void EmulatedMouse::Reset() {
    SetHeartbeat(0);
    std::unique_lock lock(impl_->mutex);
    for (Transport t :
         {Transport::kCable, Transport::kReceiver, Transport::kReceiver4k, Transport::kBluetooth})
        for (int unit : {0, 1}) impl_->SetPresent(lock, t, false, unit);
    impl_->firmware = Firmware();
    impl_->withholdAcks = false;
    impl_->failWrites = 0;
    impl_->bluetoothMtu = 0;
    if (impl_->bluez) impl_->bluez->SetMtu(0);
    impl_->nextReply.clear();
    impl_->writes.clear();
    impl_->openAttempts.clear();
    impl_->denied.clear();
    impl_->unplugAfter.clear();
    impl_->unplugDue.reset();
    for (hid_device* d : impl_->handles) d->input.clear();
}

void EmulatedMouse::Plug(Transport transport, int unit) {
    std::unique_lock lock(impl_->mutex);
    impl_->SetPresent(lock, transport, true, unit);
}

void EmulatedMouse::Unplug(Transport transport, int unit) {
    std::unique_lock lock(impl_->mutex);
    impl_->SetPresent(lock, transport, false, unit);
}

bool EmulatedMouse::IsPlugged(Transport transport) const {
    std::lock_guard lock(impl_->mutex);
    for (std::size_t i : impl_->NodesOf(transport))
        if (impl_->present[i]) return true;
    return false;
}

void EmulatedMouse::PressDpiButton() {
    std::lock_guard lock(impl_->mutex);
    FirmwareState& s = impl_->firmware.MutableState();
    for (std::size_t step = 1; step <= kStageCount; ++step) {
        const std::size_t next = (s.currentStage + step) % kStageCount;
        if (s.stageMask & (1u << next)) {
            s.currentStage = static_cast<std::uint8_t>(next);
            break;
        }
    }
    const auto stage = static_cast<std::uint8_t>(s.currentStage + 1);
    impl_->Broadcast({Status(kEventDpi, static_cast<std::uint8_t>(stage << 4), 0),
                      Status(kEventDpi, stage, 0),
                      Status(kEventDpi, stage, 0),
                      {}});
}

void EmulatedMouse::SetBattery(int level, bool charging) {
    std::lock_guard lock(impl_->mutex);
    FirmwareState& s = impl_->firmware.MutableState();
    s.batteryLevel = std::clamp(level, 1, 100);
    s.charging = charging;
    const std::uint8_t status =
        charging ? kBatteryCharging : (s.batteryLevel >= 100 ? kBatteryFull : kBatteryDischarging);
    const auto shown = static_cast<std::uint8_t>(s.batteryLevel);
    const auto report = Status(kEventBattery, status, shown);
    // On its cable the mouse is charging from the port until it is full, and says only that:
    // the host takes a plain level on the cable for the mouse speaking over a receiver.
    const auto cable =
        Status(kEventBattery, s.batteryLevel >= 100 ? kBatteryFull : kBatteryCharging, shown);
    impl_->Broadcast({report, report, report, cable});
}

void EmulatedMouse::ChangeReportRate(std::uint8_t code) {
    std::lock_guard lock(impl_->mutex);
    FirmwareState& s = impl_->firmware.MutableState();
    s.reportRateCode = code;
    const auto hs = static_cast<std::uint8_t>((s.reportRateHs + 1) << 4);
    impl_->Broadcast({Status(kEventRate, code, 0),
                      Status(kEventRate, hs, 0),
                      Status(kEventRate, static_cast<std::uint8_t>(hs | (RateIndex(code) + 1)), 0),
                      {}});
}

void EmulatedMouse::ChangeLightMode(std::uint8_t mode) {
    std::lock_guard lock(impl_->mutex);
    impl_->firmware.MutableState().lightMode = mode & 0x0F;
    impl_->Broadcast({Status(kEventLight, static_cast<std::uint8_t>(mode << 4), 0),
                      Status(kEventLight, mode, 0),
                      {},
                      {}});
}

void EmulatedMouse::SendInputReport(Transport transport, int interfaceNumber,
                                    std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(impl_->mutex);
    // The cable's status reports come on its configuration interface whatever is asked.
    if (transport == Transport::kCable) {
        impl_->Queue(kCableConfig, bytes);
        return;
    }
    for (std::size_t i : impl_->NodesOf(transport))
        if (impl_->nodes[i].interfaceNumber == interfaceNumber) impl_->Queue(i, bytes);
}

FirmwareState EmulatedMouse::State() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->firmware.State();
}

StoredMacro EmulatedMouse::MacroOfButton(std::size_t k) const {
    std::lock_guard lock(impl_->mutex);
    return impl_->firmware.MacroOfButton(k);
}

std::size_t EmulatedMouse::AcceptedReports() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->firmware.AcceptedCount();
}

std::size_t EmulatedMouse::RejectedReports() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->firmware.RejectedCount();
}

void EmulatedMouse::WithholdAcks(bool withhold) {
    std::lock_guard lock(impl_->mutex);
    impl_->withholdAcks = withhold;
}

void EmulatedMouse::FailNextWrites(int count) {
    std::lock_guard lock(impl_->mutex);
    impl_->failWrites = std::max(0, count);
}

void EmulatedMouse::SetBluetoothMtu(std::size_t mtu) {
    std::lock_guard lock(impl_->mutex);
    impl_->bluetoothMtu = mtu;
    if (impl_->bluez) impl_->bluez->SetMtu(mtu);
}

void EmulatedMouse::SetNextReply(std::uint8_t reportId, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(impl_->mutex);
    impl_->nextReply[reportId] = std::move(bytes);
}

std::vector<HostWrite> EmulatedMouse::Writes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->writes;
}

void EmulatedMouse::SetWriteLog(std::string path) {
    std::lock_guard lock(impl_->mutex);
    impl_->logPath = std::move(path);
}

void EmulatedMouse::ClearWrites() {
    std::lock_guard lock(impl_->mutex);
    impl_->writes.clear();
}

std::vector<ReceivedReport> EmulatedMouse::ReportsSince(std::uint64_t sequence) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<ReceivedReport> out;
    for (const ReceivedReport& r : impl_->recent)
        if (r.sequence > sequence) out.push_back(r);
    return out;
}

std::uint64_t EmulatedMouse::LastReportSequence() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lastSequence;
}

void EmulatedMouse::SetReportListener(std::function<void()> listener) {
    std::lock_guard lock(impl_->mutex);
    impl_->reportListener = std::move(listener);
}

void EmulatedMouse::UnplugAfterReports(Transport transport, int count) {
    std::lock_guard lock(impl_->mutex);
    if (count <= 0) {
        impl_->unplugAfter.erase(transport);
    } else {
        impl_->unplugAfter[transport] = count;
    }
}

void EmulatedMouse::UnplugIfDue() {
    std::optional<Transport> due;
    {
        std::lock_guard lock(impl_->mutex);
        due = std::exchange(impl_->unplugDue, std::nullopt);
    }
    if (due) Unplug(*due);
}

std::size_t EmulatedMouse::OpenHandleCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->handles.size();
}

std::vector<std::string> EmulatedMouse::OpenAttempts() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->openAttempts;
}

void EmulatedMouse::DenyOpen(Transport transport, int interfaceNumber) {
    std::lock_guard lock(impl_->mutex);
    impl_->denied.insert({transport, interfaceNumber});
    // A cable plugged already (VAROK_EMU_PLUG is read first) has its node closed as well.
    if (transport == Transport::kCable &&
        interfaceNumber == impl_->nodes[kCableConfig].interfaceNumber &&
        impl_->present[kCableConfig])
        impl_->PlugCableNode(true);
}

std::vector<HidNode> EmulatedMouse::PresentNodes() const {
    std::lock_guard lock(impl_->mutex);
    std::vector<HidNode> out;
    for (std::size_t i = 0; i < impl_->nodes.size(); ++i)
        if (impl_->present[i]) out.push_back(impl_->nodes[i]);
    return out;
}

int EmulatedMouse::SubscribeHotplug(HotplugSink sink) {
    std::lock_guard lock(impl_->mutex);
    const int id = impl_->nextSink++;
    impl_->sinks[id] = std::move(sink);
    return id;
}

void EmulatedMouse::UnsubscribeHotplug(int id) {
    std::lock_guard lock(impl_->mutex);
    impl_->sinks.erase(id);
}

hid_device_info* EmulatedMouse::Enumerate(std::uint16_t vendorId, std::uint16_t productId) {
    std::lock_guard lock(impl_->mutex);
    hid_device_info* head = nullptr;
    hid_device_info** tail = &head;
    for (std::size_t i = 0; i < impl_->nodes.size(); ++i) {
        const HidNode& n = impl_->nodes[i];
        if (!impl_->present[i]) continue;
        if ((vendorId != 0 && n.vendorId != vendorId) ||
            (productId != 0 && n.productId != productId))
            continue;
        for (const HidNode::Usage& u : n.collections) {
            *tail = MakeInfo(n, u);
            tail = &(*tail)->next;
        }
    }
    return head;
}

void EmulatedMouse::FreeEnumeration(hid_device_info* list) {
    while (list != nullptr) {
        hid_device_info* next = list->next;
        delete[] list->path;
        delete[] list->serial_number;
        delete[] list->manufacturer_string;
        delete[] list->product_string;
        delete list;
        list = next;
    }
}

hid_device* EmulatedMouse::OpenPath(const char* path) {
    if (path == nullptr) return nullptr;
    std::lock_guard lock(impl_->mutex);
    impl_->openAttempts.emplace_back(path);
    for (std::size_t i = 0; i < impl_->nodes.size(); ++i) {
        if (!impl_->present[i] || impl_->nodes[i].path != path) continue;
        if (impl_->denied.count({impl_->nodes[i].transport, impl_->nodes[i].interfaceNumber}) != 0)
            return nullptr;
        auto* d = new hid_device_;
        d->node = i;
        d->generation = impl_->generation[i];
        impl_->handles.insert(d);
        return d;
    }
    return nullptr;
}

hid_device* EmulatedMouse::Open(std::uint16_t vendorId, std::uint16_t productId) {
    std::string path;
    {
        std::lock_guard lock(impl_->mutex);
        for (std::size_t i = 0; i < impl_->nodes.size() && path.empty(); ++i)
            if (impl_->present[i] && impl_->nodes[i].vendorId == vendorId &&
                (productId == 0 || impl_->nodes[i].productId == productId))
                path = impl_->nodes[i].path;
    }
    return path.empty() ? nullptr : OpenPath(path.c_str());
}

void EmulatedMouse::Close(hid_device* device) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->handles.erase(device) == 0) return;
    if (device->info != nullptr) FreeEnumeration(device->info);
    delete device;
    impl_->input.notify_all();
}

int EmulatedMouse::Write(hid_device* device, const std::uint8_t* data, std::size_t length) {
    const int result = [&] {
        std::lock_guard lock(impl_->mutex);
        if (data == nullptr || length == 0 || !impl_->Alive(device)) return -1;
        const std::size_t node = device->node;
        if (node != k4kA && node != k4kB && node != k4kA2 && node != k4kB2) return -1;
        if (!impl_->LogWrite(device, false, data, length)) {
            impl_->Received(device, data, length, "lost on the way: never reached the mouse");
            return -1;
        }
        if (IsIdleUnit(node)) {
            impl_->Received(device, data, length, "second receiver, not linked: ignored");
            return static_cast<int>(length);
        }
        auto reply = impl_->firmware.AnswerWrappedQuery({data, length});
        impl_->Received(
            device, data, length,
            impl_->firmware.Describe(
                {data, length}, reply ? Firmware::Outcome::kAccepted : Firmware::Outcome::kRejected,
                true));
        if (reply) {
            // The receiver first echoes the wrapped query, then sends the answer; the host
            // reads twice and keeps the second.
            std::vector<std::uint8_t> echo(data, data + std::min(length, kChunkLength));
            echo.resize(kChunkLength, 0);
            impl_->Queue(node, echo);
            impl_->Queue(node, *reply);
        }
        return static_cast<int>(length);
    }();
    UnplugIfDue();
    return result;
}

int EmulatedMouse::SendFeatureReport(hid_device* device, const std::uint8_t* data,
                                     std::size_t length) {
    const int result = [&] {
        std::lock_guard lock(impl_->mutex);
        if (data == nullptr || length == 0 || !impl_->Alive(device)) return -1;
        const std::size_t node = device->node;
        if (node != kCableConfig && node != kReceiverNode && node != kReceiverNode2) return -1;
        if (!impl_->LogWrite(device, true, data, length)) {
            impl_->Received(device, data, length, "lost on the way: never reached the mouse");
            return -1;
        }
        if (node == kReceiverNode2) {
            impl_->Received(device, data, length, "second receiver, not linked: ignored");
            return static_cast<int>(length);
        }
        const Firmware::Outcome outcome = impl_->firmware.Write({data, length});
        impl_->Received(device, data, length, impl_->firmware.Describe({data, length}, outcome));
        if (node == kReceiverNode && outcome == Firmware::Outcome::kAccepted &&
            !impl_->withholdAcks)
            impl_->Queue(kReceiverNode, Status(kEventAck, 0, 0));
        return static_cast<int>(length);
    }();
    UnplugIfDue();
    return result;
}

int EmulatedMouse::GetFeatureReport(hid_device* device, std::uint8_t* data, std::size_t length) {
    std::lock_guard lock(impl_->mutex);
    if (data == nullptr || length == 0 || !impl_->Alive(device)) return -1;
    if (device->node != kCableConfig && device->node != kReceiverNode) return -1;
    std::vector<std::uint8_t> reply;
    auto planted = impl_->nextReply.find(data[0]);
    if (planted != impl_->nextReply.end()) {
        reply = std::move(planted->second);
        impl_->nextReply.erase(planted);
    } else {
        reply = impl_->firmware.Reply(data[0]);
    }
    if (reply.empty()) return -1;
    const std::size_t n = std::min(length, reply.size());
    std::memcpy(data, reply.data(), n);
    return static_cast<int>(n);
}

int EmulatedMouse::Read(hid_device* device, std::uint8_t* data, std::size_t length, int timeoutMs) {
    std::unique_lock lock(impl_->mutex);
    if (data == nullptr || !impl_->Alive(device)) return -1;
    auto ready = [&] { return !impl_->Alive(device) || !device->input.empty(); };
    if (timeoutMs < 0) {
        impl_->input.wait(lock, ready);
    } else if (timeoutMs > 0) {
        impl_->input.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    if (!impl_->Alive(device)) return -1;
    if (device->input.empty()) return 0;
    std::vector<std::uint8_t> report = std::move(device->input.front());
    device->input.pop_front();
    const std::size_t n = std::min(length, report.size());
    if (n > 0) std::memcpy(data, report.data(), n);
    return static_cast<int>(n);
}

int EmulatedMouse::ReadDefault(hid_device* device, std::uint8_t* data, std::size_t length) {
    bool nonblocking;
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->handles.count(device) == 0) return -1;
        nonblocking = device->nonblocking;
    }
    return Read(device, data, length, nonblocking ? 0 : -1);
}

int EmulatedMouse::SetNonblocking(hid_device* device, int nonblock) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->handles.count(device) == 0) return -1;
    device->nonblocking = nonblock != 0;
    return 0;
}

hid_device_info* EmulatedMouse::DeviceInfo(hid_device* device) {
    std::lock_guard lock(impl_->mutex);
    if (impl_->handles.count(device) == 0) return nullptr;
    if (device->info == nullptr) {
        const HidNode& n = impl_->nodes[device->node];
        device->info = MakeInfo(n, n.collections.front());
    }
    return device->info;
}

}  // namespace emu
