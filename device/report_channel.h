// SPDX-License-Identifier: MIT
// The report channel: carries settings reports and queries to the mouse over the route the
// link flags allow (the driver library on the cable, 2.4 GHz feature reports, the 4K
// receiver's output reports for queries, a Bluetooth LE write) and reads the replies.
//
// Every call blocks, with fixed sleeps on the given clock between tries; they run on the
// device hub's worker thread or on the thread that calls them. The link flags and the
// acknowledgement flag are read atomically on every try, so an acknowledgement that another
// thread records while a send is under way ends its retry loop. A receiver handle is taken
// once, at the start of a call, and held to its end: a listener that drops it meanwhile (the
// receiver was unplugged) does not close it under the call, and the call's remaining tries go
// to the handle it started on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "device/ble_write.h"
#include "device/link_flags.h"
#include "device/route_handle.h"
#include "device/route_table.h"
#include "os/clock.h"
#include "os/stop_signal.h"
#include "platform/driver_entry_points.h"

namespace device {

// Pace of the firmware, in milliseconds.
inline constexpr std::uint32_t kCableSleepMs = 300;
inline constexpr std::uint32_t kWirelessSleepMs = 500;
inline constexpr std::uint32_t kBleSleepMs = 500;
inline constexpr std::uint32_t kQuerySleepMs = 100;
inline constexpr int kSendTries = 5;
inline constexpr int kQueryTries = 10;

// The cable and the 2.4 GHz receiver take a long report as three chunks of this size.
inline constexpr std::size_t kChunkSize = 64;
inline constexpr std::size_t kLongReportSize = 131;
// The 4K receiver's output reports.
inline constexpr std::size_t kWrappedQuerySize = 64;
inline constexpr std::size_t kQuerySize = 8;
inline constexpr std::uint8_t kQueryCommand = 0xA0;

class ReportChannel {
  public:
    // None is owned; all must outlive the channel. `driver` may have empty entries (the cable
    // route is then closed); it is read on every call, so the library may be loaded after
    // the channel is made, before the first send.
    ReportChannel(LinkFlags& links, const platform::DriverEntryPoints& driver, os::Clock& clock,
                  BleWrite& ble);

    // Delivers one settings report (byte 0 the command, byte 1 the length; a report whose
    // byte 0 is 0x09 is a long report of 131 bytes). True when the route reports success:
    // the cable took every call (all three chunks of a long report), the mouse acknowledged
    // over 2.4 GHz, or the Bluetooth write was accepted. False with no route, and with only
    // the 4K receiver, which carries no settings reports.
    bool SendReport(std::span<const std::uint8_t> report);
    // The route SendReport would send a report on now (PickReportRoute with this channel's
    // means); nullopt when none carries reports. Any thread.
    std::optional<Route> ReportRoute() const;

    // Asks for one block of settings. True when the mouse answered with status 1, and also when
    // only a 4K route or no route is up (the reply is then read separately or not at all).
    // `sent`, when given, says whether the query left at all: false when the route up took
    // none of the tries or has nothing to send it by (a receiver without its command handle),
    // in which case no reply is read and the call returns without the firmware's waits.
    bool SendQuery(std::uint8_t command, std::uint8_t length, std::uint8_t value,
                   bool* sent = nullptr);

    // While `stop` is set (nullptr: none), every sleep of the channel ends as soon as it is
    // raised, and a query then ends unsent. For work that may be abandoned: a read-back, and an
    // apply only when the program must end at once, as a report whose waits are cut short is
    // not counted as written (unless the mouse acknowledged it already). Set and cleared by the
    // thread that calls the channel.
    void CutSleepsOn(const os::StopSignal* stop) { cut_.store(stop); }

    // The route a query takes now: the cable, else the 2.4 GHz receiver, else a 4K receiver's
    // interface; none when only Bluetooth (or nothing) is up, whose read-back is no query of
    // this channel.
    std::optional<Route> QueryRoute() const;

    // Reads one reply into `buffer`, whose byte 0 the caller has set to the expected report id;
    // `length` bytes are asked for, never more than the buffer holds. True when at least one
    // byte was read: a read that returns nothing is no reply. On a 4K receiver only a report
    // with the expected id counts (with id 0, any but a status report), since its interfaces
    // also carry the mouse's status reports and the echo of each query, and the reply is read
    // on the interface the last query was written to while its link is up.
    bool ReadReply(std::span<std::uint8_t> buffer, std::size_t length);

  private:
    // Those taking a handle use it as given; the caller holds the reference that keeps it open.
    bool SendCable(std::span<const std::uint8_t> report);
    bool SendWireless(std::span<const std::uint8_t> report, hid_device* config);
    bool SendBluetooth(std::span<const std::uint8_t> report);
    // SendQuery; `sent` starts false.
    bool Query(std::uint8_t command, std::uint8_t length, std::uint8_t value, bool& sent);
    // 4K route: the query wrapped in a 64-byte output report.
    bool SendWrappedQuery(std::uint8_t command, std::uint8_t length, std::uint8_t value);
    // ReadReply with the 2.4 GHz handle already taken (nullptr: none), so that a query reads
    // its reply from the handle it was sent on.
    bool ReadReplyWith(std::span<std::uint8_t> buffer, std::size_t length, hid_device* config);
    // Takes the answer to the last query from a 4K interface, passing over what else the
    // interface reports; false when none is there within one 100 ms wait.
    bool Read4k(std::span<std::uint8_t> buffer, hid_device* handle);
    // Reads away, without waiting, what the interface reported before a query.
    void DropPendingInput(hid_device* handle);

    // The 4K interface that the last wrapped query went to: its answer comes back there, even
    // if the other interface's link comes up before the reply is read.
    enum class FourKInterface : std::uint8_t { kNone, kA, kB };
    std::atomic<FourKInterface> last4kQuery_{FourKInterface::kNone};
    // The firmware's wait; false when CutSleepsOn's signal cut it short.
    bool Pause(std::uint32_t ms);

    LinkFlags& links_;
    const platform::DriverEntryPoints& driver_;
    os::Clock& clock_;
    BleWrite& ble_;
    std::atomic<const os::StopSignal*> cut_{nullptr};
};

}  // namespace device
