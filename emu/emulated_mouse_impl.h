// SPDX-License-Identifier: MIT
// Internal to the emulated mouse: its HID nodes, the status reports it sends, and the state
// that EmulatedMouse's members share. The members live by concern: emulated_mouse.cpp holds
// the control API and the mouse's own events, emulated_mouse_hid.cpp the hidapi boundary, and
// emulated_mouse_impl.cpp the plugging of nodes, the transports' report paths and the logs.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "emu/control_server.h"
#include "emu/emulated_mouse.h"
#include "emu/fake_bluez.h"
#include "emu/firmware.h"

// An open handle. The emulated hid_* functions only pass its address around.
struct hid_device_ {
    std::size_t node = 0;
    std::uint64_t generation = 0;  // the node's generation when opened; a replug makes it stale
    bool nonblocking = false;
    std::deque<std::vector<std::uint8_t>> input;
    hid_device_info* info = nullptr;  // built on first hid_get_device_info
};

namespace emu {

constexpr std::uint8_t kStatusId = 0x03;
constexpr std::uint8_t kLinkedTag = 0x67;
constexpr std::uint8_t kEventDpi = 0x10, kEventRate = 0x20, kEventBattery = 0x40, kEventAck = 0x50,
                       kEventLight = 0x70;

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

// The second receiver of a kind: sends nothing and answers nothing.
inline bool IsIdleUnit(std::size_t node) {
    return node == kReceiverNode2 || node == k4kB2 || node == k4kA2;
}

inline std::vector<std::uint8_t> Status(std::uint8_t type, std::uint8_t low, std::uint8_t high) {
    std::vector<std::uint8_t> r(kStatusReportLength, 0);
    r[0] = kStatusId;
    r[1] = kLinkedTag;
    r[2] = type;
    r[3] = low;
    r[4] = high;
    return r;
}

struct EmulatedMouse::Impl {
    Impl();

    mutable std::mutex mutex;
    std::condition_variable input;  // a report was queued or an interface went away
    std::vector<HidNode> nodes;
    // The cable's configuration interface is also a node that the driver library opens and
    // waits on as it does a hidraw node: /proc/self/fd/N of a packet pipe, one report a read.
    // N stays across plugs (each plug puts a new pipe under it); an unplug closes the writing
    // end, which a reader sees as a hang-up, as it sees a hidraw node go.
    int cableReadFd = -1;
    int cableWriteFd = -1;
    std::vector<bool> present = std::vector<bool>(kNodeCount, false);
    std::vector<std::uint64_t> generation = std::vector<std::uint64_t>(kNodeCount, 1);
    std::set<hid_device*> handles;
    // Per node, the emulator's ends of the socket pairs that OpenNodeFile gave out.
    std::vector<std::vector<int>> nodeFiles = std::vector<std::vector<int>>(kNodeCount);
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
    void PlugCableNode(bool on);
    // Caller holds the lock.
    void Queue(std::size_t node, const std::vector<std::uint8_t>& report);
    // Caller holds the lock. The node's files hang up, as a removed hidraw node's do.
    void HangUpNodeFiles(std::size_t node);

    // Caller holds the lock. One mouse event in the form of each transport.
    struct EventForms {
        std::vector<std::uint8_t> receiver;  // the 2.4 GHz receiver, and the cable unless `cable`
        std::vector<std::uint8_t> fourKA;
        std::vector<std::uint8_t> fourKB;  // empty: not sent there
        std::vector<std::uint8_t> cable;   // empty: as `receiver`
    };
    void Broadcast(const EventForms& e);

    // The nodes of a transport's receiver `unit` (0: the one the mouse is linked to).
    std::vector<std::size_t> NodesOf(Transport t, int unit = 0) const;

    // Takes the lock for the change; the sinks run after it is released.
    void SetPresent(std::unique_lock<std::mutex>& lock, Transport t, bool on, int unit = 0);
    // Called without the lock; takes it only to publish the fake.
    void SetBluezPresent(std::unique_lock<std::mutex>& lock, bool on);
    // A value written to the write characteristic: one whole report or query. The read-back
    // query A0 08 is answered with a notification that holds every block. Runs on the fake
    // BlueZ's bus thread.
    bool BluetoothWrite(const std::vector<std::uint8_t>& value);

    // Caller holds the lock. False when the write is refused by the failure injection.
    bool LogWrite(hid_device* d, bool feature, const std::uint8_t* data, std::size_t length);
    // Caller holds the lock.
    bool LogBytes(Transport transport, int interfaceNumber, bool feature, int unit,
                  const std::uint8_t* data, std::size_t length);

    // Caller holds the lock. Keeps the report for the control channel and counts it towards
    // an armed unplug of its transport.
    void Received(hid_device* d, const std::uint8_t* data, std::size_t length, std::string meaning);
    void Received(Transport t, int unit, const std::uint8_t* data, std::size_t length,
                  std::string meaning);
};

}  // namespace emu
