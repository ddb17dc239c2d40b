// SPDX-License-Identifier: MIT
#include "device/receiver_listener.h"

#include <hidapi.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "device/link_messages.h"
#include "device/mouse_ids.h"
#include "device/mouse_interfaces.h"
#include "os/interface_name.h"
#include "os/text.h"
#include "os/thread_name.h"
#include "os/trace.h"

namespace device {

namespace {

// Carries reports from a receiver's status interfaces to the UI thread and decides there which
// receiver they vouch for. OpenListener fills the command and status slots and starts readers;
// each queues what ReadStatusReport gets and posts a message, and HandleMessage passes the queue
// to OnStatusReport. The first report on a status slot that finds a command slot with the same
// instance key settles whether that slot is accepted, and acceptance publishes the command handle.
// OnDeviceRemoved undoes this for one interface. Slots and nodes may be reset only after
// StopReaders has joined the threads.
constexpr std::uint32_t kMsgHanded = os::kMsgUser + 1;  // reports wait in the hand-over queue
constexpr std::uint8_t kStatusReportId = 3;
// Handlers read bytes 0-4 of a cleared buffer; a shorter read leaves the rest zero.
constexpr std::size_t kHandedMinimum = 5;

// The node of a hidapi path ("/dev/hidraw5" -> "hidraw5").
std::string NodeOf(const char* path) {
    // A null path gives an empty node, and a path without a slash is returned whole.
    const std::string p = path != nullptr ? path : "";
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Upper case, because OnDeviceRemoved compares slot names exactly with an upper-cased name.
std::string NameOf(const hid_device_info& info) {
    os::HidInterfaceInfo i;
    i.bluetooth = info.bus_type == HID_API_BUS_BLUETOOTH;
    i.vendorId = info.vendor_id;
    i.productId = info.product_id;
    i.interfaceNumber = info.interface_number;
    i.node = NodeOf(info.path);
    return os::UpperCase(os::DeviceInterfaceName(i));
}

// Any product id other than kReceiverProductId is taken for the 4K receiver, so this does not tell
// its two listeners apart.
bool OwnReceiver(const ListenerConfig& config, std::string_view name) {
    const InterfaceMatch m = MatchInterfaceName(name);
    return config.productId == kReceiverProductId ? m.receiver : m.receiver4k;
}

}  // namespace

ListenerConfig WirelessListenerConfig() {
    ListenerConfig c;
    c.name = "2.4G";
    c.vendorId = kMouseVendorId;
    c.productId = kReceiverProductId;
    c.commandUsagePage = 0x000B;
    c.commandUsage = 0;
    c.statusUsagePage = 0x000A;
    c.statusUsage = 0;
    // The constructor cuts this to kMaxServed, so a larger number has no effect unless that
    // constant grows too.
    c.servedStatusSlots = 6;
    c.deviceSlot = 4;
    c.route = RouteOf(Listener::kWireless);
    c.watchdogTimer = kTimerReceiverWatchdog;
    c.removable = true;
    return c;
}

// Shares vendor and product id with listener B; the usage pages and usages are what separate the
// two.
ListenerConfig Wireless4kListenerAConfig() {
    ListenerConfig c;
    c.name = "4K A";
    c.vendorId = kMouseVendorId;
    c.productId = kReceiver4kProductId;
    c.commandUsagePage = 0xFF00;
    c.commandUsage = 1;
    c.statusUsagePage = 0x000A;
    c.statusUsage = 0;
    c.servedStatusSlots = 1;
    c.deviceSlot = 0;
    c.route = RouteOf(Listener::kWireless4kA);
    c.watchdogTimer = kTimerReceiver4kAWatchdog;
    c.removable = true;
    return c;
}

ListenerConfig Wireless4kListenerBConfig() {
    ListenerConfig c;
    c.name = "4K B";
    c.vendorId = kMouseVendorId;
    c.productId = kReceiver4kProductId;
    c.commandUsagePage = 0xFF01;
    c.commandUsage = 2;
    // This is the usage pair listener A opens as its command interface, so both listeners hold
    // that interface open.
    c.statusUsagePage = 0xFF00;
    c.statusUsage = 1;
    c.servedStatusSlots = 1;
    c.deviceSlot = 0;
    c.route = RouteOf(Listener::kWireless4kB);
    c.watchdogTimer = kTimerReceiver4kBWatchdog;
    // Its link ends through its watchdog alone.
    c.removable = false;
    return c;
}

// In "A&B&&C&D&E&F" the double separator counts once, so the fifth field is "E". "A&B&C&D" has
// four fields and gives an empty string.
std::string InstanceKey(std::string_view name) {
    int field = 0;
    std::size_t i = 0;
    while (i < name.size()) {
        while (i < name.size() && name[i] == '&') ++i;
        if (i == name.size()) break;
        // When no separator follows, find returns npos and the minimum makes the field end with
        // the name.
        const std::size_t end = std::min(name.find('&', i), name.size());
        if (++field == 5) return std::string(name.substr(i, end - i));
        i = end;
    }
    return {};
}

ReceiverListener::ReceiverListener(ListenerConfig config, RouteHandle& handle,
                                   os::WindowHandle mainWindow, os::MessageQueue& uiQueue,
                                   Sink sink, const std::atomic<bool>& stopping, Options options)
    : config_(std::move(config)),
      published_(handle),
      main_(mainWindow),
      sink_(std::move(sink)),
      stopping_(stopping),
      options_(std::move(options)) {
    // The per-reader arrays have kMaxServed entries and the slot tables kListenerSlotCount.
    // Clamping once here lets the rest of the class index them with the configured values.
    config_.servedStatusSlots = std::min(config_.servedStatusSlots, kMaxServed);
    config_.deviceSlot = std::min(config_.deviceSlot, kListenerSlotCount - 1);
    // Created on the UI queue, so what the readers post to this window is handled on the UI
    // thread.
    window_ = os::CreateWindowHandle(this, uiQueue);
}

ReceiverListener::~ReceiverListener() {
    // The readers post to window_, so they have to end before it is destroyed.
    StopReaders();
    os::DestroyWindowHandle(window_);
    ClearSlots();
}

void ReceiverListener::Stop() {
    StopReaders();
}

void ReceiverListener::StopReaders() {
    stopReaders_.Raise();
    for (std::thread& t : readers_) t.join();
    readers_.clear();
    // Cleared only after all joins: earlier, a reader could miss the stop, and left raised it
    // would end the readers of the next opening at once.
    stopReaders_.Clear();
    // What the stopped readers handed over belongs to the tables that are about to go.
    std::lock_guard lock(handedMutex_);
    // Messages already posted for these reports may still arrive; HandleMessage then finds an
    // empty queue and does nothing.
    handed_.clear();
}

// Closes the nodes without a lock, so no reader may be running. It leaves paired_ alone, which
// OpenListener resets itself.
void ReceiverListener::ClearSlots() {
    for (auto* table : {&commandSlots_, &statusSlots_, &deviceSlots_})
        for (HidInterfaceSlot& s : *table) s = HidInterfaceSlot{};
    for (std::size_t i = 0; i < kMaxServed; ++i) {
        served_[i] = false;
        nodes_[i].Close();
    }
    commandCount_ = statusCount_ = 0;
    accepted_.fill(false);
}

void ReceiverListener::OpenListener() {
    StopReaders();
    paired_.fill(false);
    ClearSlots();

    hid_device_info* list = hid_enumerate(config_.vendorId, config_.productId);
    for (hid_device_info* d = list; d != nullptr; d = d->next) {
        const bool command =
            d->usage_page == config_.commandUsagePage && d->usage == config_.commandUsage;
        const bool status =
            d->usage_page == config_.statusUsagePage && d->usage == config_.statusUsage;
        if (!command && !status) continue;
        // An interface that matches both usage pairs counts as a command interface.
        std::size_t& count = command ? commandCount_ : statusCount_;
        if (count >= kListenerSlotCount || d->path == nullptr) continue;
        std::shared_ptr<hid_device> handle = AdoptHidHandle(hid_open_path(d->path));
        // A failed open uses up no slot, since the count rises only once a slot is filled. The
        // filled slots therefore have no gaps after an opening.
        if (!handle) continue;
        HidInterfaceSlot& slot = command ? commandSlots_[count] : statusSlots_[count];
        slot.handle = handle;
        slot.path = d->path;
        slot.name =
            options_.interfaceName ? os::UpperCase(options_.interfaceName(NameOf(*d))) : NameOf(*d);
        slot.index = count;
        slot.instanceKey = InstanceKey(slot.name);
        os::Trace(command ? "handle = %x\n" : "OSD handle = %x\n",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(handle.get())));
        ++count;
    }
    // The slots hold their own copies of the paths, so the list can go before the nodes are opened
    // from them.
    hid_free_enumeration(list);

    const std::size_t served = std::min(config_.servedStatusSlots, statusCount_);
    for (std::size_t i = 0; i < served; ++i) {
        if (!nodes_[i].Open(statusSlots_[i].path)) {
            os::Trace("%s: cannot read %s (%d)\n", config_.name, statusSlots_[i].path.c_str(),
                      errno);
            continue;
        }
        // Set before the reader starts, because ReadStatusReport closes the node of a slot that is
        // not marked as served.
        served_[i] = true;
        // Without the wake event a reader could not be stopped; one that could only block.
        if (options_.readers && stopReaders_.IsValid())
            readers_.emplace_back([this, i] { RunReader(i); });
    }
}

void ReceiverListener::RunReader(std::size_t slot) {
    os::NameCurrentThread("reader " + std::string(config_.name) + "/" + std::to_string(slot));
    os::InputNode& node = nodes_[slot];
    for (;;) {
        const os::InputNode::Wait woke = node.WaitReadable(stopReaders_);
        if (woke == os::InputNode::Wait::kWoken) return;
        if (stopping_) {
            // Shut-down: nothing more is read, and a closed node wakes no one.
            node.Close();
            continue;
        }
        // One report a wake: the wait looks at the stop again before the next one, so a
        // stream of reports cannot hold a stop up.
        const bool read = ReadStatusReport(slot);
        // A node that has gone may still hold unread reports. It is kept while reads return some
        // and closed at the first read without one.
        if (woke == os::InputNode::Wait::kGone && !read) node.Close();
    }
}

bool ReceiverListener::ReadStatusReport(std::size_t slot) {
    if (slot >= kMaxServed) return false;
    os::InputNode& node = nodes_[slot];
    // Emptied by a removal: read no more.
    if (!served_[slot]) {
        node.Close();
        return false;
    }
    std::vector<std::uint8_t> bytes(kStatusReportMax, 0);
    std::size_t n = 0;
    switch (node.ReadReport(bytes, n)) {
        case os::InputNode::Read::kNothing:
            return false;
        case os::InputNode::Read::kGone:
            node.Close();
            return false;
        case os::InputNode::Read::kReport:
            break;
    }
    // A 2-byte read is handed over as 5 bytes, the last three zero, while a 20-byte read keeps its
    // length. OnStatusReport ignores anything shorter than the minimum.
    bytes.resize(std::max(n, kHandedMinimum));
    {
        std::lock_guard lock(handedMutex_);
        handed_.push_back({slot, std::move(bytes)});
    }
    // Each report posts a message, but the first one handled takes the whole queue, so later ones
    // may find it empty.
    os::PostMessage(window_, kMsgHanded, 0, 0);
    return true;
}

os::LResult ReceiverListener::HandleMessage(std::uint32_t message, os::WParam, os::LParam) {
    if (message != kMsgHanded) return 0;
    std::deque<Handed> taken;
    {
        std::lock_guard lock(handedMutex_);
        // Swapping out the queue keeps the lock short. Handling the reports under it would block
        // the readers, and a sink that led to StopReaders would lock the same mutex twice.
        taken.swap(handed_);
    }
    for (const Handed& h : taken) OnStatusReport(h.slot, h.bytes);
    return 0;
}

void ReceiverListener::OnStatusReport(std::size_t slot, std::span<const std::uint8_t> report) {
    if (slot >= config_.servedStatusSlots || report.size() < kHandedMinimum) return;
    HidInterfaceSlot& status = statusSlots_[slot];
    // Emptied by a removal after the read.
    if (!status.handle) return;

    for (std::size_t c = 0; c < commandCount_; ++c) {
        HidInterfaceSlot& command = commandSlots_[c];
        // Without a matching command slot the pairing stays open, and the next report on this
        // status slot tries again.
        if (os::UpperCase(command.instanceKey) != os::UpperCase(status.instanceKey)) continue;
        // Must come before the copy into the device slot below, which takes the status handle
        // along.
        command.statusHandle = status.handle;
        if (paired_[slot]) break;
        paired_[slot] = true;
        // Only a report sent while the mouse is linked vouches for this receiver; any other
        // first report leaves the slot unaccepted until the next opening.
        if (report[1] == kStatusTag) {
            HidInterfaceSlot& device = deviceSlots_[config_.deviceSlot];
            // A copy that shares the handles, so the command slot stays filled and both keep the
            // device open.
            device = command;
            published_.Set(device.handle);
            if (device.statusHandle) hid_set_nonblocking(device.statusHandle.get(), 1);
            if (sink_.paired) sink_.paired();
            accepted_[slot] = true;
        }
        break;
    }

    os::Trace("iNum = %d\n", static_cast<int>(slot));
    // Reports from an unaccepted slot stop here and reach neither the watchdog nor the sink.
    if (!accepted_[slot] || report[0] != kStatusReportId) return;
    if (report[1] == kStatusTag) {
        os::SetTimer(main_, config_.watchdogTimer, kWatchdogMs);
        if (sink_.setLink) sink_.setLink(config_.route, true);
        // Runs for each linked report, and on the accepting report in addition to the call above,
        // so the callback has to tolerate repeats.
        if (config_.route != Route::kReceiver4kA && sink_.paired) sink_.paired();
    }
    // Once the slot is accepted, reports with this ID are passed on whether or not they carry the
    // linked tag.
    if (sink_.report) sink_.report(report);
}

void ReceiverListener::OnDeviceRemoved(std::string_view name) {
    if (!config_.removable || !OwnReceiver(config_, name)) return;
    const std::string upper = os::UpperCase(std::string(name));
    os::Trace("DBT_DEVICEREMOVECOMPLETE.\n");
    os::Trace("%s\n", upper.c_str());
    for (std::size_t i = 0; i < kListenerSlotCount; ++i) {
        HidInterfaceSlot& s = statusSlots_[i];
        // An emptied slot has no name and is skipped, so an empty `name` cannot match it.
        if (s.name.empty() || s.name != upper) continue;
        os::Trace("%s\n", s.name.c_str());
        // The slot is emptied in place and the others do not move, because readers and queued
        // reports refer to slots by index.
        s = HidInterfaceSlot{};
        // Its reader reads no more; what it has read already finds the slot empty.
        if (i < kMaxServed) served_[i] = false;
    }
    for (std::size_t i = 0; i < kListenerSlotCount; ++i) {
        // The device slot is a copy of a command slot and carries its name, so it is the removal
        // of the command interface that drops the link.
        HidInterfaceSlot& s = deviceSlots_[i];
        if (s.name.empty() || s.name != upper) continue;
        s = HidInterfaceSlot{};
        if (i != config_.deviceSlot) continue;
        // The handle is dead with its device: sends stop using it, and it closes once the
        // last send that holds it ends.
        published_.Reset();
        if (sink_.setLink) sink_.setLink(config_.route, false);
    }
}

}  // namespace device
