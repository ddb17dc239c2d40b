// SPDX-License-Identifier: MIT
#include "emu/emulated_mouse.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "emu/emulated_mouse_impl.h"

namespace emu {

namespace {

// Lets tests and the environment act as the mouse and its user, on state that lives in Impl and is
// guarded by impl_->mutex. An event method changes the firmware state and then broadcasts the
// matching status reports under the same lock, so the state and the reports agree. The four
// entries given to Broadcast are the forms for the four transports, the cable's last. Public
// methods take the lock themselves, so the heartbeat thread and UnplugIfDue call them only while
// not holding it.
constexpr std::uint8_t kBatteryDischarging = 1, kBatteryFull = 2, kBatteryCharging = 3;

// Turns the rate code into a position: 0x08, 0x04 and 0x02 give 0, 1 and 2. Any other code, 0x01
// included, gives 3.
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
    // Reached only by a value outside the enum. With no default label above, a compiler can warn
    // when a new transport has no name.
    return "";
}

EmulatedMouse& EmulatedMouse::Instance() {
    // The first caller runs the constructor while other threads wait here. Code that the
    // constructor runs on its own thread must therefore not call Instance().
    static EmulatedMouse* mouse = new EmulatedMouse();  // never destroyed: readers may outlive main
    return *mouse;
}

// The order matters: the log path is set before anything can be received, transports are plugged
// before opens are denied, and the control server starts last, when the rest of the setup is done.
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
            // The last item has no comma after it, and min turns npos into the list's length. For
            // "cable,receiver" the items end at 5 and 14, then from becomes 15 and the loop stops.
            // A name that matches no transport is skipped silently.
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
            // "receiver4k:1" has its colon at 10, so it matches the whole name "receiver4k" and
            // not "receiver", and interface 1 is denied. An item without a colon is ignored; one
            // whose number atoi cannot read counts as interface 0.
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
        // Text that does not start with a number reads as 0, which leaves the heartbeat off.
        SetHeartbeat(static_cast<std::uint32_t>(std::strtoul(period, nullptr, 10)));
    }
    if (const char* control = std::getenv("VAROK_EMU_CONTROL"); control != nullptr && *control)
        impl_->control = ControlServer::Start(*this, control);
}

// Stops the running heartbeat, if there is one, before starting another. Zero in heartbeatMs is
// the stop signal, set under heartbeatMutex so that the thread cannot miss it between its test and
// its wait. The join waits for a report being sent, and that report needs impl_->mutex, so calling
// this with impl_->mutex held would deadlock.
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
        // wait_for returns false when the period runs out, which sends a report, and true once a
        // stop is asked for. The first report thus comes one full period after the start. The
        // condition is tested before waiting, so a stop that arrives during a send ends the loop
        // at once.
        while (!impl_->heartbeatWake.wait_for(lock, std::chrono::milliseconds(periodMs),
                                              [this] { return impl_->heartbeatMs == 0; })) {
            // Released during the send so that SetHeartbeat can post its stop meanwhile, and so
            // that heartbeatMutex is not held while impl_->mutex is taken.
            lock.unlock();
            const FirmwareState s = State();
            SetBattery(s.batteryLevel, s.charging);
            lock.lock();
        }
    });
}

void EmulatedMouse::Reset() {
    // Must come before the lock: the heartbeat thread may be waiting for impl_->mutex, and the
    // join would then never end.
    SetHeartbeat(0);
    // A unique_lock, because SetPresent is handed the lock itself: hotplug sinks run outside it.
    std::unique_lock lock(impl_->mutex);
    for (Transport t :
         {Transport::kCable, Transport::kReceiver, Transport::kReceiver4k, Transport::kBluetooth})
        for (int unit : {0, 1}) impl_->SetPresent(lock, t, false, unit);
    // Replaced after the unplugging, so the removals happen first. Hotplug sinks, the report
    // listener, the log path and the report sequence are not touched here.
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
    // Handles stay in the list until their owners close them; only the input still queued on them
    // is dropped.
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
    // Looks for the next enabled stage, wrapping round. From stage 0 with mask 0b101, step 1
    // passes over stage 1 and step 2 takes stage 2. The last step comes back to the current stage,
    // so a lone enabled stage stays selected; an empty mask changes nothing either, and the event
    // is still sent.
    for (std::size_t step = 1; step <= kStageCount; ++step) {
        const std::size_t next = (s.currentStage + step) % kStageCount;
        if (s.stageMask & (1u << next)) {
            s.currentStage = static_cast<std::uint8_t>(next);
            break;
        }
    }
    // Stages count from 0 in the state and from 1 in reports: stage 2 goes out as 0x30 in the
    // first form and as 0x03 in the next two. The cable's entry is empty.
    const auto stage = static_cast<std::uint8_t>(s.currentStage + 1);
    impl_->Broadcast({Status(kEventDpi, static_cast<std::uint8_t>(stage << 4), 0),
                      Status(kEventDpi, stage, 0),
                      Status(kEventDpi, stage, 0),
                      {}});
}

void EmulatedMouse::SetBattery(int level, bool charging) {
    std::lock_guard lock(impl_->mutex);
    FirmwareState& s = impl_->firmware.MutableState();
    // Out-of-range levels are pulled in, not refused: 0 becomes 1 and 130 becomes 100.
    s.batteryLevel = std::clamp(level, 1, 100);
    s.charging = charging;
    // Charging wins over full, so level 100 with charging set reports charging here, while the
    // cable's report below says full. At level 40 without charging, this one says discharging and
    // the cable's says charging.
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
    // Stored without a check, so an unknown code stays in the state as given.
    s.reportRateCode = code;
    // The high-speed rate has its own field, which this event reports but does not change. With
    // reportRateHs 2 and code 0x04, the three forms carry 0x04, 0x30 and 0x32.
    const auto hs = static_cast<std::uint8_t>((s.reportRateHs + 1) << 4);
    impl_->Broadcast({Status(kEventRate, code, 0),
                      Status(kEventRate, hs, 0),
                      Status(kEventRate, static_cast<std::uint8_t>(hs | (RateIndex(code) + 1)), 0),
                      {}});
}

void EmulatedMouse::ChangeLightMode(std::uint8_t mode) {
    std::lock_guard lock(impl_->mutex);
    // The state keeps the low four bits, while the second report form carries the whole byte: mode
    // 0x13 is stored as 3 and sent as 0x30 and 0x13.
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
    // An interface number that none of the transport's nodes has queues nothing, and the caller is
    // not told. The bytes are passed on unchecked, which is what makes damaged reports possible.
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
    // A negative count is taken as 0, which also cancels failures still pending.
    impl_->failWrites = std::max(0, count);
}

void EmulatedMouse::SetBluetoothMtu(std::size_t mtu) {
    std::lock_guard lock(impl_->mutex);
    // Kept here even when there is no fake BlueZ to pass it to.
    impl_->bluetoothMtu = mtu;
    if (impl_->bluez) impl_->bluez->SetMtu(mtu);
}

void EmulatedMouse::SetNextReply(std::uint8_t reportId, std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(impl_->mutex);
    // One reply is held per report id, so a second call for the same id replaces the first.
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
    // Passing the last sequence seen gives just the newer reports, and 0 gives all that are kept.
    // After 100 reports the oldest kept is 37, so a caller that stopped at 10 can tell from the
    // jump that it missed some.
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
    // The listener is called under this same lock, so once this returns the previous one is no
    // longer running and what it refers to can go.
    impl_->reportListener = std::move(listener);
}

void EmulatedMouse::UnplugAfterReports(Transport transport, int count) {
    std::lock_guard lock(impl_->mutex);
    if (count <= 0) {
        impl_->unplugAfter.erase(transport);
    } else {
        // Arming again replaces the count left for this transport; other transports keep theirs.
        impl_->unplugAfter[transport] = count;
    }
}

void EmulatedMouse::UnplugIfDue() {
    std::optional<Transport> due;
    {
        std::lock_guard lock(impl_->mutex);
        // Taken and cleared in one step under the lock, so when several threads finish reports
        // together just one carries out the unplug. The lock ends with this block because Unplug
        // takes it again.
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
    // nodes and present run in parallel: present[i] tells whether nodes[i] is plugged. The result
    // is a copy that later plugging does not change.
    for (std::size_t i = 0; i < impl_->nodes.size(); ++i)
        if (impl_->present[i]) out.push_back(impl_->nodes[i]);
    return out;
}

int EmulatedMouse::SubscribeHotplug(HotplugSink sink) {
    std::lock_guard lock(impl_->mutex);
    // Ids count upwards and Reset does not restart them, so an old id cannot come to name a newer
    // sink.
    const int id = impl_->nextSink++;
    impl_->sinks[id] = std::move(sink);
    return id;
}

void EmulatedMouse::UnsubscribeHotplug(int id) {
    std::lock_guard lock(impl_->mutex);
    // Sinks run outside the lock, so a call already under way on another thread may still be
    // running after this returns; what the sink uses must outlive it. An unknown id is ignored.
    impl_->sinks.erase(id);
}

}  // namespace emu
