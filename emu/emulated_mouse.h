// SPDX-License-Identifier: MIT
// The emulated mouse at the hidapi boundary: its firmware, its transports (the cable device,
// the 2.4 GHz receiver, the 4K receiver with two interfaces, Bluetooth LE) and the control API
// that tests and the demo use to act as the mouse and its user.
//
// Bluetooth LE is the mouse's HID node and a fake BlueZ (fake_bluez.h) on the private bus that
// DBUS_SYSTEM_BUS_ADDRESS names: plugging it adds the device to both, unplugging removes it
// from both. Values written to its write characteristic reach the firmware whole (the write
// log names the route "bluetooth"), and the mouse's events and its read-back answer come back
// as notifications. Without a private bus only the HID node is there.
//
// What each transport does: the cable's configuration interface (1) and the 2.4 GHz receiver
// take feature reports and answer feature-report reads; the receiver acknowledges on its status
// collection every report the firmware accepted; the 4K receiver's interfaces take the 64-byte
// output reports that wrap queries and answer on the same interface with an echo of the query
// followed by the reply; every transport sends the mouse's events as status reports.
// Every HID node under /dev/hidraw can also be opened with open(2), as a reader that waits on
// a node does (OpenNodeFile).
//
// There is one instance per process (Instance()), because the emulated hid_* and udev_*
// functions that stand in for hidapi and libudev reach it without a context. Every member is
// thread-safe: readers, the worker thread and the test thread call in at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <hidapi.h>

#include "emu/firmware.h"

namespace emu {

enum class Transport { kCable, kReceiver, kReceiver4k, kBluetooth };

// The transport's name as VAROK_EMU_PLUG spells it: "cable", "receiver", "receiver4k",
// "bluetooth".
const char* RouteName(Transport t);

inline constexpr std::uint16_t kMakerVendorId = 0x1D57;
inline constexpr std::uint16_t kCableProductId = 0x2267;
inline constexpr std::uint16_t kReceiverProductId = 0xFA60;
inline constexpr std::uint16_t kReceiver4kProductId = 0xFA65;
inline constexpr std::uint16_t kBleVendorId = 0x045E;
inline constexpr std::uint16_t kBleProductId = 0x0267;

// Status reports the mouse sends: [03, tag 0x67, event type, value low, value high, 0, 0, 0].
inline constexpr std::size_t kStatusReportLength = 8;

// One HID interface (one hidraw node) of a transport, with its top-level collections, which
// hidapi lists as one entry each under the same path.
struct HidNode {
    Transport transport = Transport::kCable;
    int interfaceNumber = 0;
    int hidrawNumber = 0;
    // "/dev/hidrawN", which open(2) serves as well (OpenNodeFile); the cable's configuration
    // interface "/proc/self/fd/N", a node that can be opened, read and waited on as a hidraw
    // node is.
    std::string path;
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    hid_bus_type bus = HID_API_BUS_USB;
    std::wstring product;
    struct Usage {
        std::uint16_t page;
        std::uint16_t usage;
    };
    std::vector<Usage> collections;
};

// One report the mouse received, as the control channel shows it.
struct ReceivedReport {
    std::uint64_t sequence = 0;  // 1 for the first report of the process, then one more each
    Transport transport = Transport::kCable;
    int unit = 0;  // the receiver it reached (see Plug)
    std::vector<std::uint8_t> bytes;
    std::string meaning;  // what the firmware made of it (Firmware::Describe)
};

struct HotplugEvent {
    bool added = false;  // false: removed
    HidNode node;
};

// What arrived at the emulated hidapi from the host, in order.
struct HostWrite {
    Transport transport;
    int interfaceNumber;
    bool feature;  // feature report; false: output report (hid_write)
    bool failed;   // refused by FailNextWrites; the firmware never saw it
    std::vector<std::uint8_t> bytes;
    int unit = 0;  // the receiver it reached (see Plug)
};

class EmulatedMouse {
  public:
    // Made on first use. For a preloaded demo, the environment can set it up:
    // VAROK_EMU_PLUG = comma-separated transports plugged from the start ("cable", "receiver",
    // "receiver4k", "bluetooth"; a receiver named twice plugs a second one of its kind);
    // VAROK_EMU_HEARTBEAT_MS = the heartbeat period; VAROK_EMU_LOG = a file to which every
    // report received is appended as one line: the route as VAROK_EMU_PLUG names it, a space,
    // and the bytes in lower-case hex separated by spaces; VAROK_EMU_DENY = comma-separated
    // "route:interface" pairs (routes as VAROK_EMU_PLUG names them) whose opens fail (DenyOpen).
    static EmulatedMouse& Instance();

    // Factory firmware, every transport unplugged (with removal events), heartbeat and failure
    // injection off, every interface open to the user, the write and open logs emptied. Handles
    // opened before are dead from now on.
    void Reset();

    // Attach and detach: the transport's interfaces appear in or vanish from hid_enumerate,
    // hotplug events are raised, and handles opened on a detached interface fail from then on.
    // `unit` 1 is a second receiver of the same kind, listed after the first: the mouse is not
    // linked to it, so it sends no status reports and answers no report or query (what it is
    // sent is still recorded). The 4K receiver comes with a device under vendor 0x331A,
    // product 0x5043, as the real one does.
    void Plug(Transport transport, int unit = 0);
    void Unplug(Transport transport, int unit = 0);
    bool IsPlugged(Transport transport) const;

    // The mouse's own events, sent as status reports on every plugged transport in the form
    // that transport uses.
    void PressDpiButton();                      // next enabled DPI stage
    void SetBattery(int level, bool charging);  // level 1-100
    void ChangeReportRate(std::uint8_t code);   // 0x08, 0x04, 0x02 or 0x01
    void ChangeLightMode(std::uint8_t mode);
    // A raw input report on one interface (by its interface number) of a transport, for
    // damaged or hostile reports.
    void SendInputReport(Transport transport, int interfaceNumber, std::vector<std::uint8_t> bytes);

    FirmwareState State() const;
    StoredMacro MacroOfButton(std::size_t k) const;
    std::size_t AcceptedReports() const;
    std::size_t RejectedReports() const;

    // Sends the battery state as a status report every `periodMs` on every plugged transport,
    // as a linked mouse does (the receivers' links live on these reports). 0 stops it.
    void SetHeartbeat(std::uint32_t periodMs);

    // The 2.4 GHz receiver stops (or resumes) acknowledging reports the firmware accepted.
    void WithholdAcks(bool withhold);
    // The next `count` feature or output report writes fail at the boundary (-1, and the
    // firmware never sees them).
    void FailNextWrites(int count);
    // The MTU of the Bluetooth link: each notification carries at most `mtu` - 3 bytes, and the
    // read-back answer arrives cut to that (see FakeBluez::SetMtu). 0: no limit.
    void SetBluetoothMtu(std::size_t mtu);
    // The next feature-report read of `reportId` gets `bytes` instead of the firmware's reply.
    void SetNextReply(std::uint8_t reportId, std::vector<std::uint8_t> bytes);

    // The reports received after `sequence`, oldest first; only the newest
    // kRecentReportLimit are kept.
    std::vector<ReceivedReport> ReportsSince(std::uint64_t sequence) const;
    static constexpr std::size_t kRecentReportLimit = 64;
    // The sequence number of the last report received; 0 before the first.
    std::uint64_t LastReportSequence() const;
    // Called after each report received, with the emulator's lock held: it must not call back
    // into the mouse, only note that there is something new. Empty: none.
    void SetReportListener(std::function<void()> listener);
    // `transport` is unplugged right after the `count`-th report it receives from now on has
    // been taken, on the thread that sent it, as a cable pulled in the middle of a write
    // would be. 0 disarms.
    void UnplugAfterReports(Transport transport, int count);

    std::vector<HostWrite> Writes() const;
    void ClearWrites();
    // Where every report received is appended, as VAROK_EMU_LOG says; empty: nowhere.
    void SetWriteLog(std::string path);
    std::size_t OpenHandleCount() const;
    // Every path given to hid_open_path (or found by hid_open) since the last Reset, in order,
    // whether the open succeeded or not.
    std::vector<std::string> OpenAttempts() const;
    // Opens of one interface (by its interface number) of a transport fail from now until the
    // next Reset, as they do for a node whose permissions keep the user out. For the cable's
    // configuration interface that includes the driver library's own open of its node, so
    // that the library reads none of its status reports either.
    void DenyOpen(Transport transport, int interfaceNumber);
    std::vector<HidNode> PresentNodes() const;

    // Hotplug events for the emulated udev monitor; the sink is called on the thread that
    // plugs or unplugs, outside the emulator's lock.
    using HotplugSink = std::function<void(const HotplugEvent&)>;
    int SubscribeHotplug(HotplugSink sink);
    void UnsubscribeHotplug(int id);

    // The hidapi boundary, called by the emulated hid_* functions; results as hidapi's.
    hid_device_info* Enumerate(std::uint16_t vendorId, std::uint16_t productId);
    static void FreeEnumeration(hid_device_info* list);
    hid_device* OpenPath(const char* path);
    hid_device* Open(std::uint16_t vendorId, std::uint16_t productId);
    void Close(hid_device* device);
    int Write(hid_device* device, const std::uint8_t* data, std::size_t length);
    int SendFeatureReport(hid_device* device, const std::uint8_t* data, std::size_t length);
    int GetFeatureReport(hid_device* device, std::uint8_t* data, std::size_t length);
    // timeoutMs < 0 waits until a report arrives or the interface goes away.
    int Read(hid_device* device, std::uint8_t* data, std::size_t length, int timeoutMs);
    int ReadDefault(hid_device* device, std::uint8_t* data, std::size_t length);
    int SetNonblocking(hid_device* device, int nonblock);
    hid_device_info* DeviceInfo(hid_device* device);

    // open(2) of a node's path, called by the emulated open (emulated_hidraw.cpp) for paths
    // under /dev/hidraw. As a hidraw node's open file, the descriptor gets its own copy of
    // every input report the node sends from then on, one report a read (cut to the buffer),
    // can be polled, honours O_NONBLOCK and O_CLOEXEC, and hangs up when the node goes (reads
    // give what it still holds, then 0). Reports it has no room for are dropped. What is
    // written to it reaches nothing. -1 with errno ENOENT for a node that is not plugged,
    // EACCES for one that DenyOpen closed; kNotANode when `path` is none of the nodes.
    static constexpr int kNotANode = -2;
    int OpenNodeFile(const char* path, int flags);
    // The node files that are neither closed by their opener nor hung up.
    std::size_t OpenNodeFileCount() const;

  private:
    EmulatedMouse();
    // Carries out an unplug that UnplugAfterReports armed and a report set off; called by the
    // report paths after they released the lock.
    void UnplugIfDue();
    struct Impl;  // emulated_mouse_impl.h
    std::unique_ptr<Impl> impl_;
};

}  // namespace emu
