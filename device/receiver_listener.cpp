// SPDX-License-Identifier: MIT
#include "device/receiver_listener.h"

#include <hidapi.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "device/link_messages.h"
#include "device/mouse_ids.h"
#include "device/mouse_interfaces.h"
#include "os/interface_name.h"
#include "os/text.h"
#include "os/trace.h"

namespace device {

namespace {

constexpr std::uint32_t kMsgHanded = os::kMsgUser + 1;  // reports wait in the hand-over queue
constexpr std::uint8_t kStatusReportId = 3;
// Handlers read bytes 0-4 of a cleared buffer; a shorter read leaves the rest zero.
constexpr std::size_t kHandedMinimum = 5;

// The node of a hidapi path ("/dev/hidraw5" -> "hidraw5").
std::string NodeOf(const char* path) {
    const std::string p = path != nullptr ? path : "";
    const std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string NameOf(const hid_device_info& info) {
    os::HidInterfaceInfo i;
    i.bluetooth = info.bus_type == HID_API_BUS_BLUETOOTH;
    i.vendorId = info.vendor_id;
    i.productId = info.product_id;
    i.interfaceNumber = info.interface_number;
    i.node = NodeOf(info.path);
    return os::UpperCase(os::DeviceInterfaceName(i));
}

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
    c.servedStatusSlots = 6;
    c.deviceSlot = 4;
    c.route = RouteOf(Listener::kWireless);
    c.watchdogTimer = kTimerReceiverWatchdog;
    c.removable = true;
    return c;
}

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

std::string InstanceKey(std::string_view name) {
    int field = 0;
    std::size_t i = 0;
    while (i < name.size()) {
        while (i < name.size() && name[i] == '&') ++i;
        if (i == name.size()) break;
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
    config_.servedStatusSlots = std::min(config_.servedStatusSlots, kMaxServed);
    config_.deviceSlot = std::min(config_.deviceSlot, kListenerSlotCount - 1);
    window_ = os::CreateWindowHandle(this, uiQueue);
}

ReceiverListener::~ReceiverListener() {
    StopReaders();
    os::DestroyWindowHandle(window_);
    ClearSlots();
}

void ReceiverListener::Stop() {
    StopReaders();
}

void ReceiverListener::StopReaders() {
    {
        std::lock_guard lock(stopMutex_);
        stopRequest_ = true;
    }
    stopWake_.notify_all();
    for (std::thread& t : readers_) t.join();
    readers_.clear();
    {
        std::lock_guard lock(stopMutex_);
        stopRequest_ = false;
    }
    // What the stopped readers handed over belongs to the tables that are about to go.
    std::lock_guard lock(handedMutex_);
    handed_.clear();
}

void ReceiverListener::ClearSlots() {
    for (auto* table : {&commandSlots_, &statusSlots_, &deviceSlots_})
        for (HidInterfaceSlot& s : *table) s = HidInterfaceSlot{};
    for (RouteHandle& h : readerHandles_) h.Reset();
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
        std::size_t& count = command ? commandCount_ : statusCount_;
        if (count >= kListenerSlotCount || d->path == nullptr) continue;
        std::shared_ptr<hid_device> handle = AdoptHidHandle(hid_open_path(d->path));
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
    hid_free_enumeration(list);

    const std::size_t served = std::min(config_.servedStatusSlots, statusCount_);
    for (std::size_t i = 0; i < served; ++i) {
        hid_set_nonblocking(statusSlots_[i].handle.get(), 1);
        readerHandles_[i].Set(statusSlots_[i].handle);
        if (options_.readers) readers_.emplace_back([this, i] { RunReader(i); });
    }
}

void ReceiverListener::RunReader(std::size_t slot) {
    std::unique_lock lock(stopMutex_);
    while (!stopRequest_) {
        // The pause before each poll, cut short by a stop so that shut-down does not wait.
        if (stopWake_.wait_for(lock, std::chrono::milliseconds(kReaderPollMs),
                               [this] { return stopRequest_; }))
            break;
        lock.unlock();
        if (!stopping_) ReadStatusReport(slot);
        lock.lock();
    }
}

void ReceiverListener::ReadStatusReport(std::size_t slot) {
    if (slot >= kMaxServed) return;
    // A reference of our own: a removal that empties the slot meanwhile closes nothing here.
    const std::shared_ptr<hid_device> handle = readerHandles_[slot].Get();
    if (!handle) return;
    std::vector<std::uint8_t> bytes(kStatusReportMax, 0);
    const int n = hid_read(handle.get(), bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.resize(std::max(static_cast<std::size_t>(n), kHandedMinimum));
    {
        std::lock_guard lock(handedMutex_);
        handed_.push_back({slot, std::move(bytes)});
    }
    os::PostMessage(window_, kMsgHanded, 0, 0);
}

os::LResult ReceiverListener::HandleMessage(std::uint32_t message, os::WParam, os::LParam) {
    if (message != kMsgHanded) return 0;
    std::deque<Handed> taken;
    {
        std::lock_guard lock(handedMutex_);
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
        if (os::UpperCase(command.instanceKey) != os::UpperCase(status.instanceKey)) continue;
        command.statusHandle = status.handle;
        if (paired_[slot]) break;
        paired_[slot] = true;
        // Only a report sent while the mouse is linked vouches for this receiver; any other
        // first report leaves the slot unaccepted until the next opening.
        if (report[1] == kStatusTag) {
            HidInterfaceSlot& device = deviceSlots_[config_.deviceSlot];
            device = command;
            published_.Set(device.handle);
            if (device.statusHandle) hid_set_nonblocking(device.statusHandle.get(), 1);
            if (sink_.paired) sink_.paired();
            accepted_[slot] = true;
        }
        break;
    }

    os::Trace("iNum = %d\n", static_cast<int>(slot));
    if (!accepted_[slot] || report[0] != kStatusReportId) return;
    if (report[1] == kStatusTag) {
        os::SetTimer(main_, config_.watchdogTimer, kWatchdogMs);
        if (sink_.setLink) sink_.setLink(config_.route, true);
        if (config_.route != Route::kReceiver4kA && sink_.paired) sink_.paired();
    }
    if (sink_.report) sink_.report(report);
}

void ReceiverListener::OnDeviceRemoved(std::string_view name) {
    if (!config_.removable || !OwnReceiver(config_, name)) return;
    const std::string upper = os::UpperCase(std::string(name));
    os::Trace("DBT_DEVICEREMOVECOMPLETE.\n");
    os::Trace("%s\n", upper.c_str());
    for (std::size_t i = 0; i < kListenerSlotCount; ++i) {
        HidInterfaceSlot& s = statusSlots_[i];
        if (s.name.empty() || s.name != upper) continue;
        os::Trace("%s\n", s.name.c_str());
        s = HidInterfaceSlot{};
        // Its reader finds no handle from now on; one that is reading keeps its own
        // reference until the read ends.
        if (i < kMaxServed) readerHandles_[i].Reset();
    }
    for (std::size_t i = 0; i < kListenerSlotCount; ++i) {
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
