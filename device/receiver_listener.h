// SPDX-License-Identifier: MIT
// A receiver listener: finds the command and status interfaces of one kind of 2.4 GHz
// receiver through hidapi, pairs them, reads the status interfaces on reader threads and hands
// every report they read to the UI thread, where the pairing, the watchdog and the report
// handling are done. The command handle of the paired receiver is published to the report
// channel through a RouteHandle.
//
// Threads: construct, OpenListener, OnDeviceRemoved, Stop and destroy on the UI thread, the
// thread of `uiQueue`. Reader threads touch nothing but their own status slot's node and the
// hand-over queue; everything a report leads to runs on the UI thread, where the listener's
// message window receives it.
//
// Readers: each served status slot's interface is opened a second time, as a node of its own
// (os/input_node.h), which its reader waits on with no timeout beside the listener's wake
// event: a quiet receiver costs no wake-up, and a stop ends the wait at once. The node gets its
// own copy of every report on the interface, so the slot's hidapi handle, and the command
// handle that the report channel reads the 4K receiver's answers from, keep theirs.
//
// Handles: each slot holds its own reference; the report channel takes one through the
// RouteHandle for the length of a send, so a removal never closes a handle under it.
// OpenListener and Stop stop and join the readers before any slot is emptied; a node is
// closed by its reader (gone, removed, or shut-down), or with its slot once the reader ended.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device/link_state.h"
#include "device/route_handle.h"
#include "os/input_node.h"
#include "os/message.h"
#include "os/message_queue.h"

namespace device {

inline constexpr std::size_t kListenerSlotCount = 20;  // interfaces opened of each kind
inline constexpr std::size_t kStatusReportMax = 100;   // bytes read by one poll

// What tells one receiver kind from another.
struct ListenerConfig {
    const char* name = "";  // in traces
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t commandUsagePage = 0, commandUsage = 0;
    std::uint16_t statusUsagePage = 0, statusUsage = 0;
    std::size_t servedStatusSlots = 1;  // status slots 0 .. n-1 get a reader each
    std::size_t deviceSlot = 0;         // where the paired receiver's command slot is copied
    Route route = Route::kReceiver;
    std::uintptr_t watchdogTimer = 0;  // restarted on the main window by every linked report
    bool removable = false;            // OnDeviceRemoved empties slots of this listener
};

// The three receivers of the mouse: the 2.4 GHz receiver, and the 4K receiver's two interfaces.
ListenerConfig WirelessListenerConfig();
ListenerConfig Wireless4kListenerAConfig();
ListenerConfig Wireless4kListenerBConfig();

// The fifth field of an interface name split at '&' (runs of '&' count as one separator),
// the identifier that the collections of one interface share; empty when there are fewer
// than five fields.
std::string InstanceKey(std::string_view name);

// One opened interface.
struct HidInterfaceSlot {
    std::shared_ptr<hid_device> handle;        // empty: the slot is empty
    std::shared_ptr<hid_device> statusHandle;  // command or device slot: its paired status one
    std::string path;                          // hidapi's path, by which it was opened
    std::string name;                          // the interface name, upper case
    std::size_t index = 0;
    std::string instanceKey;
};

class ReceiverListener final : public os::MessageTarget {
  public:
    // What a report leads to, on the UI thread.
    struct Sink {
        std::function<void(Route, bool up)> setLink;                // raise or drop the link
        std::function<void(std::span<const std::uint8_t>)> report;  // an accepted ID 3 report
        std::function<void()> paired;  // a receiver was accepted: its device tab may show
    };
    struct Options {
        // Start a reader thread per served status slot. Without them, ReadStatusReport is
        // called by hand (tests on virtual time).
        bool readers = true;
        // Turns the name formed from hidapi's entry into the one the slot keeps; empty: kept
        // as formed. Lets a test give interfaces the names other systems give them.
        std::function<std::string(std::string name)> interfaceName;
    };

    // `handle`: where the paired receiver's command handle is published. `mainWindow` runs
    // the watchdog timer. `stopping`: the flag of all listeners that ends reading at
    // shut-down. None owned; all must outlive the listener.
    ReceiverListener(ListenerConfig config, RouteHandle& handle, os::WindowHandle mainWindow,
                     os::MessageQueue& uiQueue, Sink sink, const std::atomic<bool>& stopping,
                     Options options);
    ReceiverListener(ListenerConfig config, RouteHandle& handle, os::WindowHandle mainWindow,
                     os::MessageQueue& uiQueue, Sink sink, const std::atomic<bool>& stopping)
        : ReceiverListener(std::move(config), handle, mainWindow, uiQueue, std::move(sink),
                           stopping, Options{}) {}
    // Stops and joins the readers, then lets go of every slot.
    ~ReceiverListener() override;
    ReceiverListener(const ReceiverListener&) = delete;
    ReceiverListener& operator=(const ReceiverListener&) = delete;

    // (Re)opens: the readers of the last opening stopped and joined, every slot and pairing
    // thrown away, the receiver's interfaces enumerated and opened, a reader started for each
    // served status slot that was filled. hidapi must be initialised.
    void OpenListener();
    // A removed device interface, its name in upper case. Acts only on this listener's
    // receiver, and only when the listener is removable: matching status and device slots are
    // emptied; an emptied device slot drops the link and lets go of the published handle.
    void OnDeviceRemoved(std::string_view name);
    // Stops and joins the readers; the slots stay until the next opening or destruction.
    void Stop();

    // One poll of status slot `slot`, as its reader runs it after a wake: one non-blocking
    // read of the slot's node, whose bytes, if any, are handed to the UI thread. True when a
    // report was read. A node that has gone, or whose slot a removal emptied, is closed: it
    // is read no more until the next opening. The thread of the slot's reader, or any one
    // thread while no reader runs.
    bool ReadStatusReport(std::size_t slot);

    // What the UI thread does with the bytes read on status slot `slot`: pairing, the
    // watchdog, the handler. Called by the listener's window; public for tests.
    void OnStatusReport(std::size_t slot, std::span<const std::uint8_t> report);

    std::size_t CommandCount() const { return commandCount_; }
    std::size_t StatusCount() const { return statusCount_; }
    const HidInterfaceSlot& CommandSlot(std::size_t i) const { return commandSlots_[i]; }
    const HidInterfaceSlot& StatusSlot(std::size_t i) const { return statusSlots_[i]; }
    const HidInterfaceSlot& DeviceSlot() const { return deviceSlots_[config_.deviceSlot]; }
    bool Accepted(std::size_t slot) const { return slot < kMaxServed && accepted_[slot]; }
    std::size_t RunningReaders() const { return readers_.size(); }

    os::LResult HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) override;

  private:
    static constexpr std::size_t kMaxServed = 6;

    struct Handed {
        std::size_t slot;
        std::vector<std::uint8_t> bytes;
    };

    void StopReaders();
    void ClearSlots();
    void RunReader(std::size_t slot);

    ListenerConfig config_;
    RouteHandle& published_;
    os::WindowHandle main_;
    Sink sink_;
    const std::atomic<bool>& stopping_;
    Options options_;
    os::WindowHandle window_ = 0;

    // UI thread only (readers are stopped whenever these change).
    std::array<HidInterfaceSlot, kListenerSlotCount> commandSlots_;
    std::array<HidInterfaceSlot, kListenerSlotCount> statusSlots_;
    std::array<HidInterfaceSlot, kListenerSlotCount> deviceSlots_;
    std::size_t commandCount_ = 0;
    std::size_t statusCount_ = 0;
    std::array<bool, kMaxServed> paired_{};
    std::array<bool, kMaxServed> accepted_{};

    // What the readers use: each served slot's node (its reader's alone while it runs),
    // whether the slot is still filled, the hand-over queue, and the event that stops them.
    std::array<os::InputNode, kMaxServed> nodes_;
    std::array<std::atomic<bool>, kMaxServed> served_{};
    std::mutex handedMutex_;
    std::deque<Handed> handed_;

    os::WakeEvent stopReaders_;
    std::vector<std::thread> readers_;
};

}  // namespace device
