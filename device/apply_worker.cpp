// SPDX-License-Identifier: MIT
#include "device/apply_worker.h"

#include <array>
#include <future>
#include <optional>

#include "device/link_messages.h"
#include "device/reply_parsers.h"
#include "device/settings_reports.h"
#include "model/compare_records.h"
#include "os/message_queue.h"
#include "os/trace.h"

namespace device {

namespace {

constexpr int kReadBackTries = 10;
constexpr std::uint32_t kDpiReadSleepMs = 50;
// Replies are read into a zero-filled buffer larger than any reply, so a short one parses as
// zeros rather than as stale bytes.
constexpr std::size_t kReplyBufferSize = 200;
constexpr std::uint8_t kQueryValue = 1;
constexpr std::array<std::uint8_t, kQuerySize> kBleReadBackQuery = {
    kQueryCommand, 0x08, 0, 0, 0, 0, 0, 0};
constexpr std::uint32_t kWatchdogs[] = {kTimerReceiverWatchdog, kTimerReceiver4kAWatchdog,
                                        kTimerReceiver4kBWatchdog};

using ReplyBuffer = std::array<std::uint8_t, kReplyBufferSize>;

}  // namespace

ApplyWorker::ApplyWorker(DeviceState& state, ReportChannel& channel, LinkFlags& links,
                         BleWrite& ble, WorkerHost& host, os::WindowHandle mainWindow,
                         os::Clock& clock)
    : state_(state),
      channel_(channel),
      links_(links),
      ble_(ble),
      host_(host),
      main_(mainWindow),
      clock_(clock) {}

ApplyWorker::~ApplyWorker() {
    Stop();
}

void ApplyWorker::Start() {
    if (thread_.joinable()) return;
    stopping_.Clear();
    cut_.Clear();
    {
        // A request posted to the queue of an earlier run was never taken.
        std::lock_guard lock(state_.mutex);
        state_.applyQueued = false;
    }
    std::promise<os::QueueId> ready;
    auto id = ready.get_future();
    thread_ = std::thread([this, &ready] {
        os::MessageQueue queue(clock_);
        ready.set_value(queue.Id());
        os::Message m;
        while (queue.Get(m)) {
            if (m.window != 0) continue;
            if (m.message == kMsgWorkerRequest) HandleRequest(m.wParam);
            // Saves run even once the work was cut short: they are quick, and what they keep
            // would otherwise wait for the save at the end.
            if (m.message == kMsgWorkerSave) host_.SaveStore();
        }
    });
    queue_ = id.get();
}

void ApplyWorker::Stop() {
    // Raised before the quit is queued: a read-back that runs or waits in the queue would
    // otherwise hold the end of the program for as long as its queries take.
    stopping_.Raise();
    if (!thread_.joinable()) return;
    os::PostThreadMessage(queue_, os::kMsgQuit, 0, 0);
    thread_.join();
    queue_ = 0;
}

void ApplyWorker::CutShort() {
    cut_.Raise();
    stopping_.Raise();
}

bool ApplyWorker::RequestApply() {
    if (queue_ == 0) return false;
    bool post = false;
    {
        std::lock_guard lock(state_.mutex);
        post = !state_.applyQueued;
        state_.applyQueued = true;
    }
    if (post) os::PostThreadMessage(queue_, kMsgWorkerRequest, kRequestApply, 0);
    return true;
}

void ApplyWorker::HandleRequest(os::WParam wParam) {
    if (!links_.AnyRouteUp() || cut_.Raised()) {
        // Whoever waits for the apply that carries a change learns that it reached nothing.
        if (wParam != 0) return;
        std::uint64_t number = 0;
        {
            std::lock_guard lock(state_.mutex);
            number = ++state_.appliesBegun;
            state_.applyQueued = false;
            state_.appliesEnded = number;
            state_.lastApplyReached = false;
        }
        host_.ApplyEnded(number, false);
        return;
    }
    if (wParam == 0) {
        Apply();
    } else if (!stopping_.Raised()) {
        ReadBack();
    }
}

void ApplyWorker::StopWatchdogs() {
    for (auto id : kWatchdogs) os::KillTimer(main_, id);
}

void ApplyWorker::StartWatchdogs() {
    for (auto id : kWatchdogs) os::SetTimer(main_, id, kWatchdogMs);
}

bool ApplyWorker::Apply(std::size_t* sent) {
    StopWatchdogs();
    host_.ShowBusy(BusyIndicator::kApply, true);
    model::ProfileSettings snapshot;
    std::vector<SectionReport> reports;
    bool haveProfile = false;
    std::uint64_t number = 0;
    {
        std::lock_guard lock(state_.mutex);
        // From here a request is carried by the next apply: this one's snapshot is taken.
        number = ++state_.appliesBegun;
        state_.applyQueued = false;
        if (state_.current) {
            haveProfile = true;
            snapshot = *state_.current;
            state_.marks = state_.writeAll ? model::MarkAll()
                                           : model::CompareRecords(snapshot, state_.deviceCopy);
            state_.marks |= state_.unwritten;
            reports = ApplySectionReports(snapshot, state_.marks);
        }
    }
    // Sent without the lock, so the page stays responsive through a long write.
    model::SectionMarks unwritten;
    std::size_t failed = 0;
    std::size_t taken = 0;
    channel_.CutSleepsOn(&cut_);
    for (const SectionReport& r : reports) {
        const std::optional<Route> route = channel_.ReportRoute();
        if (!cut_.Raised() && channel_.SendReport(r.report)) {
            ++taken;
            continue;
        }
        unwritten |= r.section;
        // A report its route does not carry (the report rate over Bluetooth, where the page
        // offers no rate control) waits for one that does without making the apply a failure.
        if (route && !RouteCarries(*route, r.report[0])) continue;
        ++failed;
    }
    channel_.CutSleepsOn(nullptr);
    if (sent != nullptr) *sent = taken;
    if (failed != 0) os::Trace("Apply: %zu of %zu reports not written\n", failed, reports.size());
    {
        std::lock_guard lock(state_.mutex);
        state_.writeAll = false;
    }
    StartWatchdogs();
    if (haveProfile) {
        {
            std::lock_guard lock(state_.mutex);
            state_.deviceCopy = snapshot;
            state_.unwritten = unwritten;
        }
        host_.SaveStore();
    }
    {
        std::lock_guard lock(state_.mutex);
        state_.appliesEnded = number;
        state_.lastApplyReached = failed == 0;
    }
    host_.ShowApplyOutcome(failed == 0);
    host_.ApplyEnded(number, failed == 0);
    host_.ShowBusy(BusyIndicator::kApply, false);
    return failed == 0;
}

ReadBackBlocks ApplyWorker::ReadBack() {
    const std::optional<Route> route = channel_.QueryRoute();
    if (!route && links_.bleLink != 0) {
        host_.ShowBusy(BusyIndicator::kQuery, true);
        // The answer ends the read-back; a query that never left ends it at once, so the
        // busy indicator does not stay up waiting for nothing.
        if (!ble_.StartReadBack(kBleReadBackQuery)) {
            host_.ShowBusy(BusyIndicator::kQuery, false);
            host_.ShowReadBackOutcome({Route::kBluetooth, {}});
        }
        StartWatchdogs();
        return {};
    }
    StopWatchdogs();
    host_.ShowBusy(BusyIndicator::kQuery, true);
    channel_.CutSleepsOn(&stopping_);
    const ReadBackBlocks answered = ReadBackOverReports();
    channel_.CutSleepsOn(nullptr);
    // With no route left at all nothing was asked; the outcome names the route that is
    // tried first.
    FinishReadBack({route.value_or(Route::kCable), answered});
    StartWatchdogs();
    return answered;
}

ReadBackBlocks ApplyWorker::ReadBackOverReports() {
    ReadBackBlocks answered;
    ReplyBuffer reply{};
    auto prepare = [&reply](std::uint8_t id) {
        reply.fill(0);
        reply[0] = id;
    };

    // A query that did not leave is one failure for the whole read-back, not one attempt:
    // each attempt would take the route's full round of tries and waits again, for minutes.
    bool sent = true;
    for (int i = 0; i < kReadBackTries; ++i) {
        const bool ok = channel_.SendQuery(kCmdReportRate, kReportRateLength, kQueryValue, &sent);
        if (!sent || stopping_.Raised()) return answered;
        prepare(kCmdReportRate);
        // A reply of another block (a stale or status report) is no answer to this one.
        const bool read =
            ok && channel_.ReadReply(reply, kReportRateLength) && reply[0] == kCmdReportRate;
        os::Trace("QueryPollRateSettingFrFW i= %d j = %d\n", i, read ? 1 : 0);
        if (read) {
            std::lock_guard lock(state_.mutex);
            TakeBlockLocked(ReadBackBlock::kReportRate, [&reply](model::ProfileSettings& p) {
                ParseReportRateReply(reply, p);
            });
            answered.reportRate = true;
            break;
        }
    }

    for (int i = 0; i < kReadBackTries; ++i) {
        const bool ok = channel_.SendQuery(kCmdDpi, kDpiLength, kQueryValue, &sent);
        if (!sent || stopping_.Raised()) return answered;
        if (!ok) continue;
        prepare(kCmdDpi);
        const bool read = channel_.ReadReply(reply, kDpiLength);
        clock_.SleepMsUnless(kDpiReadSleepMs, stopping_);
        if (!read) break;
        const bool good = reply[0] == kCmdDpi && reply[1] >= kDpiLength;
        os::Trace("QueryDPISetting i= %d j = %d\n", i, good ? 1 : 0);
        if (!good) continue;
        std::lock_guard lock(state_.mutex);
        const auto payload = std::span(reply).subspan(kReplyPayloadOffset);
        TakeBlockLocked(ReadBackBlock::kDpi,
                        [payload](model::ProfileSettings& p) { ParseDpiPayload(payload, p); });
        answered.dpi = true;
        break;
    }

    for (int i = 0; i < kReadBackTries; ++i) {
        const bool ok = channel_.SendQuery(kCmdLighting, kLightingLength, kQueryValue, &sent);
        if (!sent || stopping_.Raised()) return answered;
        prepare(kCmdLighting);
        const bool read =
            ok && channel_.ReadReply(reply, kLightingLength) && reply[0] == kCmdLighting;
        os::Trace("QueryLightSettingFrFW i= %d j = %d\n", i, read ? 1 : 0);
        if (read) {
            std::lock_guard lock(state_.mutex);
            const auto payload = std::span(reply).subspan(kReplyPayloadOffset);
            TakeBlockLocked(ReadBackBlock::kLighting, [payload](model::ProfileSettings& p) {
                ParseLightingPayload(payload, p);
            });
            answered.lighting = true;
            break;
        }
    }
    return answered;
}

model::SectionMarks ApplyWorker::PendingLocked() const {
    model::SectionMarks pending = model::CompareRecords(*state_.current, state_.deviceCopy);
    pending |= state_.unwritten;
    return pending;
}

void ApplyWorker::TakeBlockLocked(ReadBackBlock block,
                                  const std::function<void(model::ProfileSettings&)>& parse) {
    if (state_.current) {
        const model::SectionMarks pending = PendingLocked();
        const bool edited = block == ReadBackBlock::kReportRate ? pending.rateDirty
                            : block == ReadBackBlock::kDpi      ? pending.dpiDirty
                                                                : pending.lightDirty;
        if (!edited) parse(*state_.current);
    }
    parse(state_.deviceCopy);
}

void ApplyWorker::FinishReadBack(const ReadBackOutcome& outcome) {
    const ReadBackBlocks& answered = outcome.answered;
    if (!answered.All()) {
        os::Trace("ReadBack: unanswered%s%s%s\n", answered.reportRate ? "" : " rate",
                  answered.dpi ? "" : " dpi", answered.lighting ? "" : " lighting");
    }
    host_.RefreshPage();
    bool haveProfile = false;
    {
        // The device copy took the blocks the mouse answered as they were parsed; the rest of
        // it, and `writeAll`, stay as they were. A read-back learns nothing of the buttons and
        // macros, and runs whenever the mouse becomes reachable: taking the whole profile as
        // the device copy, or clearing `writeAll`, would keep an apply from ever writing
        // buttons and macros that the mouse does not hold (after start, an import, or an edit
        // made while the mouse was out of reach).
        std::lock_guard lock(state_.mutex);
        haveProfile = state_.current != nullptr;
    }
    if (haveProfile) host_.SaveStore();
    host_.ShowBusy(BusyIndicator::kQuery, false);
    host_.ShowReadBackOutcome(outcome);
}

ReadBackBlocks ApplyWorker::FinishBleReadBack(std::span<const std::uint8_t> answer) {
    const ReadBackBlocks held = BleAnswerBlocks(answer);
    {
        std::lock_guard lock(state_.mutex);
        for (ReadBackBlock block : kReadBackBlocks) {
            if (!held.Has(block)) continue;
            TakeBlockLocked(block, [answer, block](model::ProfileSettings& p) {
                ParseBleAnswerBlock(answer, block, p);
            });
        }
    }
    FinishReadBack({Route::kBluetooth, held});
    return held;
}

}  // namespace device
