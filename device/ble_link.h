// SPDX-License-Identifier: MIT
// The Bluetooth LE link: the mouse's GATT service through the system's Bluetooth stack. It
// writes settings reports and queries as values of the write characteristic 0xFEE3, subscribes
// to the notify characteristic 0xFEE4, and hands what arrives there to the UI thread: the
// mouse's events as notifications of the Bluetooth route, the 0xA0 answer as the end of a
// read-back, and the end of a read-back that had no answer within 5 s.
//
// The link is reached only while it is up: LinkChanged(true) copies the filter strings in,
// LinkChanged(false) empties them and ends the subscription, after which every write fails at
// once without a call into the stack.
//
// Threads: LinkChanged, Register, Registered and the sinks run on the UI thread (the queue
// given at construction); WriteValue and StartReadBack on the worker thread. The stack calls
// the notification handler on its own thread, which only copies the value and posts it.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "device/ble_write.h"
#include "os/gatt_client.h"
#include "os/message.h"
#include "os/message_queue.h"

namespace device {

inline constexpr std::uint16_t kBleWriteUuid = 0xFEE3;
inline constexpr std::uint16_t kBleNotifyUuid = 0xFEE4;
inline constexpr std::uint32_t kBleAnswerTimeoutMs = 5000;
inline constexpr std::size_t kBleDeviceLimit = 100;

class BleLink final : public BleWrite, public os::MessageTarget {
  public:
    // What the link hands to the UI thread.
    struct Sink {
        // An event of the mouse: event = byte 1 x 256 + byte 0, value = byte 3 x 256 + byte 2.
        std::function<void(std::uint16_t event, std::uint16_t value)> notification;
        // The answer to the read-back query (byte 0 is 0xA0).
        std::function<void(std::span<const std::uint8_t> answer)> answer;
        // A read-back that ended without an answer: none came within 5 s, the subscription did
        // not hold within 5 s of the read-back's start, the query could not be written once it
        // held, or the link went down meanwhile.
        std::function<void()> noAnswer;
        // The device went away or disconnected while subscribed.
        std::function<void()> lost;
    };

    // `client` (not owned) outlives the link; `uiQueue` is the calling (UI) thread's.
    BleLink(os::GattClient& client, os::MessageQueue& uiQueue, Sink sink);
    ~BleLink() override;
    BleLink(const BleLink&) = delete;
    BleLink& operator=(const BleLink&) = delete;

    // The Bluetooth link came up (the configured filters in force) or went down (filters
    // emptied, the subscription ended, a waiting read-back ended).
    void LinkChanged(bool up);
    // Refreshes the present devices and subscribes to the notifications of the one that
    // matches the filters; then writes the query of a read-back that waited for it (which
    // goes on waiting for the next try when the subscription failed). True when subscribed.
    // Nothing while the link is down.
    bool Register();
    bool Registered() const;

    // BleWrite. False at once while the link is down.
    bool WriteValue(std::span<const std::uint8_t> value) override;
    bool StartReadBack(std::span<const std::uint8_t> query) override;

    os::LResult HandleMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) override;

  private:
    // The device whose identifier holds both filters, from the last refresh; refreshed once
    // when none does. Empty id when there is none or the link is down.
    os::GattDevice Target();
    void RefreshDevices();
    // Writes the query and starts the answer's clock; on the thread that calls it.
    bool WriteQuery(std::span<const std::uint8_t> query);
    void OnValue(const std::vector<std::uint8_t>& value);
    void EndWithoutAnswer();

    os::GattClient& client_;
    Sink sink_;
    os::WindowHandle window_ = 0;

    mutable std::mutex mutex_;  // everything below
    std::string vidFilter_;     // "VID&02045E" while the link is up, else empty
    std::string pidFilter_;     // "PID&0267" while the link is up, else empty
    std::vector<os::GattDevice> devices_;
    std::string subscribed_;                  // the device subscribed to, empty when none
    std::vector<std::uint8_t> pendingQuery_;  // a read-back waiting for the subscription
    bool awaitingAnswer_ = false;
    std::deque<std::vector<std::uint8_t>> handed_;  // values from the stack's thread
};

}  // namespace device
