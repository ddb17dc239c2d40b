// SPDX-License-Identifier: MIT
#include "device/report_channel.h"

#include <algorithm>
#include <array>
#include <memory>

#include <hidapi.h>

#include "device/settings_reports.h"
#include "os/byte_order.h"

namespace device {

namespace {

constexpr std::size_t kLongHead = 3;  // command, length, block number
constexpr std::size_t kChunkHead = 4;
constexpr std::size_t kChunkPayload = kChunkSize - kChunkHead;
constexpr std::size_t kChunkCount = 3;
constexpr std::size_t kStagingSize = 300;
// Byte 1 of a chunk: the meaningful bytes counting the head.
constexpr std::uint8_t kChunkFullLength = kChunkPayload + kChunkHead;
constexpr std::uint8_t kChunkLastLength =
    (kLongReportSize - kLongHead) - 2 * kChunkPayload + kChunkHead;
static_assert(kChunkFullLength == 0x40 && kChunkLastLength == 0x0C);
static_assert(kChunkCount * kChunkPayload <= kStagingSize);
static_assert(kLongReportSize == kMacroLength);

// The 4K receiver's wrapped query: [04 0C A0 command length value 0 0 0 0 sumHi sumLo 0...].
constexpr std::uint8_t kWrapReportId = 0x04;
constexpr std::uint8_t kWrapLength = 0x0C;
constexpr std::size_t kWrapSumAt = 10;
constexpr std::size_t kInputReportSize = 64;
// A hidraw node keeps at most 64 unread input reports for each open handle; a few more reads
// than that empty it even while the mouse goes on reporting, and still end at once.
constexpr std::size_t kStaleReadLimit = 72;
constexpr std::uint8_t kStatusReportId = 0x03;

using Chunk = std::array<std::uint8_t, kChunkSize>;

// The receiver repeats a wrapped query before it answers it.
bool IsWrappedQueryEcho(std::span<const std::uint8_t> input) {
    return input[0] == kWrapReportId && input[1] == kWrapLength && input[2] == kQueryCommand;
}

// Whether a report read on a 4K interface answers a query for report `expected` (0: for any).
bool Answers(std::span<const std::uint8_t> input, std::uint8_t expected) {
    if (IsWrappedQueryEcho(input)) return false;
    return expected != 0 ? input[0] == expected : input[0] != kStatusReportId;
}

bool IsLong(std::span<const std::uint8_t> report) {
    return report[0] == kCmdMacro;
}

// The three chunks of a long report. A report shorter than 131 bytes is padded with zeros
// rather than read past its end.
std::array<Chunk, kChunkCount> CutLongReport(std::span<const std::uint8_t> report) {
    std::array<std::uint8_t, kStagingSize> staging{};
    if (report.size() > kLongHead) {
        const std::size_t n = std::min(report.size(), kLongReportSize) - kLongHead;
        std::copy_n(report.begin() + kLongHead, n, staging.begin());
    }
    const std::uint8_t block = report.size() > 2 ? report[2] : 0;
    std::array<Chunk, kChunkCount> chunks{};
    for (std::size_t i = 0; i < kChunkCount; ++i) {
        Chunk& c = chunks[i];
        c[0] = kCmdMacro;
        c[1] = i + 1 == kChunkCount ? kChunkLastLength : kChunkFullLength;
        c[2] = block;
        c[3] = static_cast<std::uint8_t>(i);
        std::copy_n(staging.begin() + kChunkPayload * i, kChunkPayload, c.begin() + kChunkHead);
    }
    return chunks;
}

}  // namespace

ReportChannel::ReportChannel(LinkFlags& links, const platform::DriverEntryPoints& driver,
                             os::Clock& clock, BleWrite& ble)
    : links_(links), driver_(driver), clock_(clock), ble_(ble) {}

std::optional<Route> ReportChannel::ReportRoute() const {
    return PickReportRoute(links_,
                           {driver_.SetFeature != nullptr, links_.configHandle.Get() != nullptr});
}

bool ReportChannel::SendReport(std::span<const std::uint8_t> report) {
    if (report.empty()) return false;

    // Without a handle nothing can be sent or acknowledged over 2.4 GHz; the route is closed.
    const std::shared_ptr<hid_device> config = links_.configHandle.Get();
    const ReportMeans means{driver_.SetFeature != nullptr, config != nullptr};
    for (std::optional<Route> route = PickReportRoute(links_, means); route;
         route = PickReportRoute(links_, means, route)) {
        switch (*route) {
            case Route::kCable:
                return SendCable(report);
            case Route::kReceiver:
                // Unacknowledged: the next route has its go.
                if (SendWireless(report, config.get())) return true;
                break;
            case Route::kBluetooth:
                return SendBluetooth(report);
            default:
                return false;
        }
    }
    return false;
}

bool ReportChannel::SendBluetooth(std::span<const std::uint8_t> report) {
    if (!RouteCarries(Route::kBluetooth, report[0])) return false;
    const bool written = ble_.WriteValue(report);
    return Pause(kBleSleepMs) && written;
}

bool ReportChannel::SendCable(std::span<const std::uint8_t> report) {
    if (IsLong(report)) {
        // Chunks are not retried one by one. A chunk the cable did not take leaves the block
        // unwritten, so the report fails and the chunks after it are not sent: the next apply
        // writes the block again whole.
        for (const Chunk& c : CutLongReport(report)) {
            const bool written =
                driver_.SetFeature(c.data(), static_cast<std::int32_t>(c.size())) != 0;
            if (!Pause(kCableSleepMs) || !written) return false;
        }
        return true;
    }
    for (int i = 0; i < kSendTries; ++i) {
        const bool written =
            driver_.SetFeature(report.data(), static_cast<std::int32_t>(report.size())) != 0;
        // A wait cut short leaves the firmware without its pace: the report is not counted.
        if (!Pause(kCableSleepMs)) return false;
        if (written) return true;
    }
    return false;
}

bool ReportChannel::SendWireless(std::span<const std::uint8_t> report, hid_device* config) {
    links_.ackReceived.store(false);
    // Only the mouse's acknowledgement counts; the receiver accepts a feature report whether
    // or not the mouse hears it, so the result of each send says nothing.
    if (IsLong(report)) {
        const auto chunks = CutLongReport(report);
        for (int group = 0; group < kSendTries; ++group) {
            for (const Chunk& c : chunks) {
                hid_send_feature_report(config, c.data(), c.size());
                if (!Pause(kWirelessSleepMs)) return links_.ackReceived.load();
            }
            if (links_.ackReceived.load()) return true;
        }
        return false;
    }
    for (int i = 0; i < kSendTries; ++i) {
        if (links_.ackReceived.load()) return true;
        hid_send_feature_report(config, report.data(), report.size());
        if (!Pause(kWirelessSleepMs)) return links_.ackReceived.load();
    }
    return links_.ackReceived.load();
}

bool ReportChannel::SendQuery(std::uint8_t command, std::uint8_t length, std::uint8_t value,
                              bool* sent) {
    bool left = false;
    const bool answered = Query(command, length, value, left);
    if (sent != nullptr) *sent = left;
    return answered;
}

std::optional<Route> ReportChannel::QueryRoute() const {
    return PickQueryRoute(links_);
}

bool ReportChannel::Query(std::uint8_t command, std::uint8_t length, std::uint8_t value,
                          bool& sent) {
    const std::optional<Route> route = QueryRoute();
    if (!route) return true;
    const bool wired = route == Route::kCable;
    if (wired || route == Route::kReceiver) {
        // Taken even for the cable: a cable pulled before the reply is read leaves the read to
        // the receiver, as a separate ReadReply would.
        const std::shared_ptr<hid_device> config = links_.configHandle.Get();
        // A receiver whose command interface is not open has nothing to send by: ten tries
        // with their waits would only delay the failure.
        if (wired ? driver_.SetFeature == nullptr : config == nullptr) return false;
        const std::array<std::uint8_t, kQuerySize> query = {kQueryCommand, command, length, 0x00,
                                                            value,         0,       0,      0};
        if (!Pause(kQuerySleepMs)) return false;
        for (int i = 0; i < kQueryTries && !sent; ++i) {
            if (wired) {
                sent =
                    driver_.SetFeature(query.data(), static_cast<std::int32_t>(query.size())) != 0;
                if (!Pause(kQuerySleepMs)) return false;
            } else {
                sent = hid_send_feature_report(config.get(), query.data(), query.size()) >= 0;
                if (!Pause(kWirelessSleepMs)) return false;
            }
        }
        // A reply read for a query that never left could only be a stale one.
        if (!sent) return false;
        std::array<std::uint8_t, kQuerySize> reply{};
        reply[0] = kQueryCommand;
        ReadReplyWith(reply, reply.size(), config.get());
        Pause(kQuerySleepMs);
        return reply[1] == 1;
    }
    sent = true;
    return SendWrappedQuery(command, length, value);
}

bool ReportChannel::SendWrappedQuery(std::uint8_t command, std::uint8_t length,
                                     std::uint8_t value) {
    std::array<std::uint8_t, kWrappedQuerySize> out{};
    out[0] = kWrapReportId;
    out[1] = kWrapLength;
    out[2] = kQueryCommand;
    out[3] = command;
    out[4] = length;
    out[5] = value;
    unsigned sum = 0;
    for (std::size_t i = 0; i < kWrapSumAt; ++i) sum += out[i];
    os::PutBe16(out, kWrapSumAt, static_cast<std::uint16_t>(sum));
    const bool toA = links_.wireless4kLinkA.load() != 0;
    const std::shared_ptr<hid_device> handle =
        toA ? links_.wireless4kHandleA.Get() : links_.wireless4kHandleB.Get();
    last4kQuery_ = handle == nullptr ? FourKInterface::kNone
                   : toA             ? FourKInterface::kA
                                     : FourKInterface::kB;
    if (handle != nullptr) {
        // What waits unread on the handle came before this query and answers none of it.
        DropPendingInput(handle.get());
        hid_write(handle.get(), out.data(), out.size());
    }
    Pause(kQuerySleepMs);
    return true;
}

bool ReportChannel::ReadReply(std::span<std::uint8_t> buffer, std::size_t length) {
    const std::shared_ptr<hid_device> config = links_.configHandle.Get();
    return ReadReplyWith(buffer, length, config.get());
}

bool ReportChannel::ReadReplyWith(std::span<std::uint8_t> buffer, std::size_t length,
                                  hid_device* config) {
    length = std::min(length, buffer.size());
    if (length == 0) return false;

    if (links_.CableUp()) {
        return driver_.GetFeature != nullptr &&
               driver_.GetFeature(buffer.data(), static_cast<std::int32_t>(length)) != 0;
    }
    const bool upA = links_.wireless4kLinkA.load() != 0;
    const bool upB = links_.wireless4kLinkB.load() != 0;
    const FourKInterface asked = last4kQuery_.exchange(FourKInterface::kNone);
    std::shared_ptr<hid_device> handle;
    if (asked == FourKInterface::kB && upB) {
        handle = links_.wireless4kHandleB.Get();
    } else if (upA) {
        handle = links_.wireless4kHandleA.Get();
    } else if (upB) {
        handle = links_.wireless4kHandleB.Get();
    }
    if (handle != nullptr && Read4k(buffer, handle.get())) return true;

    if (links_.wirelessLink.load() != 0 && config != nullptr) {
        return hid_get_feature_report(config, buffer.data(), length) > 0;
    }
    return false;
}

bool ReportChannel::Pause(std::uint32_t ms) {
    const os::StopSignal* stop = cut_.load();
    if (stop == nullptr) {
        clock_.SleepMs(ms);
        return true;
    }
    return clock_.SleepMsUnless(ms, *stop);
}

void ReportChannel::DropPendingInput(hid_device* handle) {
    std::array<std::uint8_t, kInputReportSize> input{};
    for (std::size_t i = 0; i < kStaleReadLimit; ++i)
        if (hid_read_timeout(handle, input.data(), input.size(), 0) <= 0) return;
}

bool ReportChannel::Read4k(std::span<std::uint8_t> buffer, hid_device* handle) {
    // On Linux one hidraw node carries every collection of a receiver interface, so beside the
    // echo of the query and its answer the handle receives the interface's status reports (the
    // listener's reader gets its own copy of each, the echo and the answer included, on its own
    // open file of the node). Only the answer is taken; the rest is dropped. Every read returns at
    // once, even on a handle left blocking, so a receiver that stays silent cannot hang the worker.
    const std::uint8_t expected = buffer[0];
    std::array<std::uint8_t, kInputReportSize> input{};
    auto takeAnswer = [&] {
        for (std::size_t i = 0; i < kStaleReadLimit; ++i) {
            input.fill(0);
            // Zero bytes is a receiver that has nothing (more) to say, however the call went.
            if (hid_read_timeout(handle, input.data(), input.size(), 0) <= 0) return false;
            if (Answers(input, expected)) return true;
        }
        return false;
    };
    // The receiver answers within 100 ms of the query; what is not there yet may be by the
    // second look, 100 ms later.
    bool answered = takeAnswer();
    if (!answered) {
        if (!Pause(kQuerySleepMs)) return false;
        answered = takeAnswer();
    }
    if (!answered) return false;
    std::copy_n(input.begin(), std::min(buffer.size(), input.size()), buffer.begin());
    return true;
}

}  // namespace device
