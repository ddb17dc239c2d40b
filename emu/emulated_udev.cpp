// SPDX-License-Identifier: MIT
// The part of libudev that device monitors use (contexts, netlink monitors with subsystem
// filters, the devices they deliver with their hid and usb parents), served by the emulated
// mouse's attach and detach events. Linked in place of libudev, or preloaded. Functions not
// defined here are not emulated: a program that needs them must not preload this library.
// Enumerations are served and always come out empty (what is attached is announced by the
// monitor), so that a preloaded program's start-up scan finds nothing rather than crashing.
#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emu/emulated_mouse.h"

// Turns the emulated mouse's hotplug events into libudev devices. A monitor subscribes when
// receiving is enabled; its sink then queues each matching event and writes one byte to a pipe,
// whose reading end is the descriptor that the program polls. Receiving takes one byte and one
// event and builds a hidraw device with its chain of parents. The queue is shared between monitor
// and sink and has its own mutex, as events may arrive on other threads. Contexts, monitors,
// devices and enumerations are counted, and start with one reference that belongs to the caller.
struct udev {
    std::atomic<int> refs{1};
};

// Holds only its context. The match functions discard what they are given, since the list is empty
// under any filter.
struct udev_enumerate {
    std::atomic<int> refs{1};
    struct udev* context = nullptr;
};

// One level of a device chain. The strings live here, so pointers that the getters return last
// only as long as the device.
struct udev_device {
    std::atomic<int> refs{1};
    struct udev* context = nullptr;
    std::string action, subsystem, devtype, syspath, devpath, sysname, sysnum, devnode;
    std::map<std::string, std::string> properties;
    std::map<std::string, std::string> sysattrs;
    udev_device* parent = nullptr;  // owned
};

// What a monitor shares with the emulated mouse's hotplug sink, which may still be running on
// another thread when the monitor goes away.
struct MonitorQueue {
    std::mutex mutex;
    // Set under the mutex when the monitor goes away. A sink that still runs then sees it and
    // leaves the pipe alone.
    bool closed = false;
    int writeFd = -1;
    std::vector<std::pair<std::string, std::string>> filters;  // subsystem, devtype ("" any)
    // Holds as many events as the pipe holds bytes, apart from the moment between the two steps of
    // a receive.
    std::deque<emu::HotplugEvent> events;
};

struct udev_monitor {
    std::atomic<int> refs{1};
    struct udev* context = nullptr;
    int readFd = -1;
    // Zero while receiving is not enabled.
    int subscription = 0;
    std::shared_ptr<MonitorQueue> queue = std::make_shared<MonitorQueue>();
};

namespace {

char Hex(unsigned v) {
    return "0123456789abcdef"[v & 0x0F];
}

// Formats the low 16 bits as four digits: 0x331A gives 331A in upper case and 331a in lower case.
std::string Hex4(unsigned v, bool upper) {
    std::string s{Hex(v >> 12), Hex(v >> 8), Hex(v >> 4), Hex(v)};
    if (upper)
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Walks up the chain and frees every level without looking at the parents' own counts. A parent
// therefore never outlives the device it was reached from.
void FreeDevice(udev_device* d) {
    while (d != nullptr) {
        udev_device* parent = d->parent;
        if (d->context != nullptr) udev_unref(d->context);
        delete d;
        d = parent;
    }
}

// A hidraw device as the kernel describes one: hidraw node -> hid device -> usb interface ->
// usb device (the usb levels only for USB transports).
udev_device* MakeDevice(struct udev* context, const emu::HotplugEvent& e) {
    const emu::HidNode& n = e.node;
    const bool usb = n.bus == HID_API_BUS_USB;
    // The bus numbers of the kernel's input layer: 3 for USB, 5 for Bluetooth.
    const std::string bus = usb ? "0003" : "0005";
    const std::string root = "/devices/emu/" + std::string(usb ? "usb9/9-1" : "bluetooth/hci9");
    const std::string usbIf = root + "/9-1:1." + std::to_string(n.interfaceNumber);
    char instance[8];
    std::snprintf(instance, sizeof instance, "%04X", static_cast<unsigned>(n.hidrawNumber));
    // For the companion node, with interface 2 and hidraw number 46, this gives
    // 0003:331A:5043.002E, the number being in hexadecimal. The directory above it is then
    // 9-1:1.2.
    const std::string hidName =
        bus + ":" + Hex4(n.vendorId, true) + ":" + Hex4(n.productId, true) + "." + instance;
    const std::string hidPath = (usb ? usbIf : root) + "/" + hidName;
    const std::string hidrawName = "hidraw" + std::to_string(n.hidrawNumber);

    auto make = [&](std::string subsystem, std::string devtype, std::string devpath) {
        auto* d = new udev_device;
        // Each level takes its own reference to the context, and FreeDevice gives each one back.
        d->context = udev_ref(context);
        d->action = e.added ? "add" : "remove";
        d->subsystem = std::move(subsystem);
        d->devtype = std::move(devtype);
        d->devpath = std::move(devpath);
        d->syspath = "/sys" + d->devpath;
        // The name is the last component of the path, as in sysfs.
        d->sysname = d->devpath.substr(d->devpath.rfind('/') + 1);
        d->properties["ACTION"] = d->action;
        d->properties["SUBSYSTEM"] = d->subsystem;
        d->properties["DEVPATH"] = d->devpath;
        if (!d->devtype.empty()) d->properties["DEVTYPE"] = d->devtype;
        return d;
    };

    udev_device* hidraw = make("hidraw", "", hidPath + "/hidraw/" + hidrawName);
    // The node's own path is used, not one built from hidrawName, as the cable's configuration
    // node is opened through /proc/self/fd.
    hidraw->devnode = n.path;
    hidraw->sysnum = std::to_string(n.hidrawNumber);
    hidraw->properties["DEVNAME"] = n.path;

    udev_device* hid = make("hid", "", hidPath);
    // The ids are padded to eight digits here, unlike in the device name: 0003:0000331A:00005043
    // for the companion.
    hid->properties["HID_ID"] =
        bus + ":0000" + Hex4(n.vendorId, true) + ":0000" + Hex4(n.productId, true);
    hid->properties["HID_NAME"] = "Varok Pro Gaming mouse";
    hid->properties["HID_PHYS"] = "emu-9-1/input" + std::to_string(n.interfaceNumber);
    hid->properties["HID_UNIQ"] = "";
    hidraw->parent = hid;

    if (usb) {
        udev_device* iface = make("usb", "usb_interface", usbIf);
        char number[4];
        // Two hexadecimal digits, so interface 2 reads 02.
        std::snprintf(number, sizeof number, "%02x", static_cast<unsigned>(n.interfaceNumber));
        iface->sysattrs["bInterfaceNumber"] = number;
        udev_device* device = make("usb", "usb_device", root);
        // Lower case, as sysfs shows the ids of USB devices, while the hid names above use upper
        // case.
        device->sysattrs["idVendor"] = Hex4(n.vendorId, false);
        device->sysattrs["idProduct"] = Hex4(n.productId, false);
        device->properties["ID_VENDOR_ID"] = Hex4(n.vendorId, false);
        device->properties["ID_MODEL_ID"] = Hex4(n.productId, false);
        hid->parent = iface;
        iface->parent = device;
    }
    // Only this first level is handed out, and it owns the levels above it.
    return hidraw;
}

// Without filters everything passes; otherwise one match is enough. A filter that names a devtype
// never matches, as the hidraw devices built here carry none.
bool Matches(const MonitorQueue& q, const std::string& subsystem) {
    if (q.filters.empty()) return true;
    for (const auto& [s, t] : q.filters)
        if (s == subsystem && t.empty()) return true;
    return false;
}

}  // namespace

extern "C" {

struct udev* udev_new(void) {
    return new udev;
}

struct udev* udev_ref(struct udev* u) {
    if (u != nullptr) ++u->refs;
    return u;
}

// Returns null even when references remain, so that a caller can clear its pointer with the
// result.
struct udev* udev_unref(struct udev* u) {
    if (u != nullptr && --u->refs == 0) delete u;
    return nullptr;
}

// The source name is ignored, as there is one source of events. Nothing arrives before
// udev_monitor_enable_receiving.
struct udev_monitor* udev_monitor_new_from_netlink(struct udev* u, const char*) {
    if (u == nullptr) return nullptr;
    int fds[2];
    // Neither end blocks: a receive without an event returns at once, and the sink does not stall
    // the thread that plugs the mouse.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return nullptr;
    auto* m = new udev_monitor;
    m->context = udev_ref(u);
    m->readFd = fds[0];
    m->queue->writeFd = fds[1];
    return m;
}

struct udev_monitor* udev_monitor_ref(struct udev_monitor* m) {
    if (m != nullptr) ++m->refs;
    return m;
}

struct udev_monitor* udev_monitor_unref(struct udev_monitor* m) {
    if (m == nullptr || --m->refs != 0) return nullptr;
    // The subscription ends first, so that no new event starts on a queue about to close. A sink
    // already running is handled by the closed flag.
    if (m->subscription != 0) emu::EmulatedMouse::Instance().UnsubscribeHotplug(m->subscription);
    {
        std::lock_guard lock(m->queue->mutex);
        m->queue->closed = true;
        // Closed under the mutex that the sink holds while it writes, so the sink cannot write to
        // a number that has been closed and perhaps reused.
        close(m->queue->writeFd);
        m->queue->writeFd = -1;
    }
    close(m->readFd);
    udev_unref(m->context);
    delete m;
    return nullptr;
}

// The context is borrowed: the count is not raised, and the caller must take its own reference to
// keep it.
struct udev* udev_monitor_get_udev(struct udev_monitor* m) {
    return m == nullptr ? nullptr : m->context;
}

int udev_monitor_filter_add_match_subsystem_devtype(struct udev_monitor* m, const char* subsystem,
                                                    const char* devtype) {
    if (m == nullptr || subsystem == nullptr) return -1;
    std::lock_guard lock(m->queue->mutex);
    m->queue->filters.emplace_back(subsystem, devtype != nullptr ? devtype : "");
    return 0;
}

// Nothing to apply, as the sink reads the filters at each event and a change counts from the next
// one.
int udev_monitor_filter_update(struct udev_monitor* m) {
    return m == nullptr ? -1 : 0;
}

int udev_monitor_filter_remove(struct udev_monitor* m) {
    if (m == nullptr) return -1;
    std::lock_guard lock(m->queue->mutex);
    m->queue->filters.clear();
    return 0;
}

// The size is ignored; the capacity of the pipe bounds the queue instead.
int udev_monitor_set_receive_buffer_size(struct udev_monitor* m, int) {
    return m == nullptr ? -1 : 0;
}

int udev_monitor_enable_receiving(struct udev_monitor* m) {
    if (m == nullptr) return -1;
    // A second call keeps the existing subscription, which would otherwise deliver every event
    // twice.
    if (m->subscription != 0) return 0;
    // The sink holds the shared queue and not the monitor, so it may finish after the monitor has
    // been deleted.
    m->subscription = emu::EmulatedMouse::Instance().SubscribeHotplug(
        [queue = m->queue](const emu::HotplugEvent& e) {
            std::lock_guard lock(queue->mutex);
            if (queue->closed || !Matches(*queue, "hidraw")) return;
            queue->events.push_back(e);
            const char byte = 1;
            // When the pipe is full the event is taken back. Left in the queue without a byte, it
            // would never be signalled, and each later byte would bring out the event before its
            // own.
            if (write(queue->writeFd, &byte, 1) != 1) queue->events.pop_back();
        });
    return 0;
}

// The monitor keeps ownership of the descriptor. It is for polling: a byte read from it directly
// would leave its event behind.
int udev_monitor_get_fd(struct udev_monitor* m) {
    return m == nullptr ? -1 : m->readFd;
}

struct udev_device* udev_monitor_receive_device(struct udev_monitor* m) {
    if (m == nullptr) return nullptr;
    char byte;
    // One byte stands for one event. An empty pipe makes the read fail, and the result is null.
    if (read(m->readFd, &byte, 1) != 1) return nullptr;
    emu::HotplugEvent e;
    {
        // The sink writes the byte while it holds this mutex, so a receive that is quick to read
        // it waits here until the sink is done.
        std::lock_guard lock(m->queue->mutex);
        if (m->queue->events.empty()) return nullptr;
        e = std::move(m->queue->events.front());
        m->queue->events.pop_front();
    }
    // The device is built after the mutex is released, and the caller gives it back with
    // udev_device_unref.
    return MakeDevice(m->context, e);
}

struct udev_device* udev_device_ref(struct udev_device* d) {
    if (d != nullptr) ++d->refs;
    return d;
}

struct udev_device* udev_device_unref(struct udev_device* d) {
    if (d != nullptr && --d->refs == 0) FreeDevice(d);
    return nullptr;
}

struct udev* udev_device_get_udev(struct udev_device* d) {
    return d == nullptr ? nullptr : d->context;
}

// The parent is borrowed from the child. The caller must not unref it, and must keep the child
// while using it.
struct udev_device* udev_device_get_parent(struct udev_device* d) {
    return d == nullptr ? nullptr : d->parent;
}

struct udev_device* udev_device_get_parent_with_subsystem_devtype(struct udev_device* d,
                                                                  const char* subsystem,
                                                                  const char* devtype) {
    if (d == nullptr || subsystem == nullptr) return nullptr;
    // The search starts above the device itself. From a USB hidraw device, usb with usb_device
    // passes the hid and interface levels and ends at the top; over Bluetooth there is no usb
    // level and the result is null.
    for (udev_device* p = d->parent; p != nullptr; p = p->parent)
        if (p->subsystem == subsystem && (devtype == nullptr || p->devtype == devtype)) return p;
    return nullptr;
}

// Getters report an absent value as null, as libudev does, so a hidraw device gives null for its
// devtype.
static const char* Text(const std::string& s) {
    return s.empty() ? nullptr : s.c_str();
}

const char* udev_device_get_action(struct udev_device* d) {
    return d ? Text(d->action) : nullptr;
}
const char* udev_device_get_subsystem(struct udev_device* d) {
    return d ? Text(d->subsystem) : nullptr;
}
const char* udev_device_get_devtype(struct udev_device* d) {
    return d ? Text(d->devtype) : nullptr;
}
const char* udev_device_get_syspath(struct udev_device* d) {
    return d ? Text(d->syspath) : nullptr;
}
const char* udev_device_get_devpath(struct udev_device* d) {
    return d ? Text(d->devpath) : nullptr;
}
const char* udev_device_get_sysname(struct udev_device* d) {
    return d ? Text(d->sysname) : nullptr;
}
const char* udev_device_get_sysnum(struct udev_device* d) {
    return d ? Text(d->sysnum) : nullptr;
}
const char* udev_device_get_devnode(struct udev_device* d) {
    return d ? Text(d->devnode) : nullptr;
}
// Every device counts as initialized, so a program does not wait for rules to be processed.
int udev_device_get_is_initialized(struct udev_device* d) {
    return d != nullptr ? 1 : 0;
}

const char* udev_device_get_property_value(struct udev_device* d, const char* key) {
    if (d == nullptr || key == nullptr) return nullptr;
    // find is used because operator[] would add the missing key. A property that exists but is
    // empty comes back as an empty string here, not as null.
    auto it = d->properties.find(key);
    return it == d->properties.end() ? nullptr : it->second.c_str();
}

const char* udev_device_get_sysattr_value(struct udev_device* d, const char* sysattr) {
    if (d == nullptr || sysattr == nullptr) return nullptr;
    // Only the USB interface and USB device levels have attributes. A caller that holds the hidraw
    // device must go to the right parent first, as nothing is looked up along the chain.
    auto it = d->sysattrs.find(sysattr);
    return it == d->sysattrs.end() ? nullptr : it->second.c_str();
}

// Keeps its context alive with a reference of its own until the last udev_enumerate_unref.
struct udev_enumerate* udev_enumerate_new(struct udev* u) {
    if (u == nullptr) return nullptr;
    auto* e = new udev_enumerate;
    e->context = udev_ref(u);
    return e;
}

struct udev_enumerate* udev_enumerate_ref(struct udev_enumerate* e) {
    if (e != nullptr) ++e->refs;
    return e;
}

struct udev_enumerate* udev_enumerate_unref(struct udev_enumerate* e) {
    if (e != nullptr && --e->refs == 0) {
        udev_unref(e->context);
        delete e;
    }
    return nullptr;
}

struct udev* udev_enumerate_get_udev(struct udev_enumerate* e) {
    return e == nullptr ? nullptr : e->context;
}
// Reports success, so that a program's set-up goes on; the filter has nothing to act on.
int udev_enumerate_add_match_subsystem(struct udev_enumerate* e, const char*) {
    return e == nullptr ? -1 : 0;
}
int udev_enumerate_add_match_property(struct udev_enumerate* e, const char*, const char*) {
    return e == nullptr ? -1 : 0;
}
int udev_enumerate_add_match_sysattr(struct udev_enumerate* e, const char*, const char*) {
    return e == nullptr ? -1 : 0;
}
int udev_enumerate_scan_devices(struct udev_enumerate* e) {
    return e == nullptr ? -1 : 0;
}
// Null is libudev's form of an empty list, so a loop over the entries ends before its first step.
struct udev_list_entry* udev_enumerate_get_list_entry(struct udev_enumerate*) {
    return nullptr;
}
struct udev_list_entry* udev_list_entry_get_next(struct udev_list_entry*) {
    return nullptr;
}
const char* udev_list_entry_get_name(struct udev_list_entry*) {
    return nullptr;
}
const char* udev_list_entry_get_value(struct udev_list_entry*) {
    return nullptr;
}
// Devices come only from a monitor here, so a path taken from one cannot be turned back into a
// device.
struct udev_device* udev_device_new_from_syspath(struct udev*, const char*) {
    return nullptr;
}

}  // extern "C"
