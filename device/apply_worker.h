// SPDX-License-Identifier: MIT
// The device hub's worker thread: applies the current profile to the mouse (only the
// sections that differ from what the mouse holds) and reads the settings back, one request
// at a time, in the order they arrive as thread message 1616 (wParam 0 apply, any other
// read back). Requests are dropped while no route reaches the mouse. Apply requests made
// through RequestApply while one waits in the queue join it: a burst of edits becomes one
// apply of the latest profile. Thread message 1617 saves the profile store (WorkerHost::
// SaveStore), so that no save holds up the UI thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>

#include "device/ble_write.h"
#include "device/device_state.h"
#include "device/link_flags.h"
#include "device/reply_parsers.h"
#include "device/report_channel.h"
#include "os/clock.h"
#include "os/message.h"
#include "os/stop_signal.h"

namespace device {

enum class BusyIndicator { kApply, kQuery };  // "apply_ring", "query_ring"

// What a read-back brought: the route it asked by and the blocks the mouse answered.
struct ReadBackOutcome {
    Route route = Route::kCable;
    ReadBackBlocks answered;
};

// The page's side of the worker. Called on the worker thread: an implementation hands
// anything that touches controls to the UI thread as a posted message.
class WorkerHost {
  public:
    virtual ~WorkerHost() = default;
    virtual void ShowBusy(BusyIndicator which, bool shown) = 0;
    // Load every control from the current profile (after a read-back).
    virtual void RefreshPage() = 0;
    // Writes the profile store, after an apply or a read-back and for thread message 1617.
    // Called without the state's lock: an implementation takes it only to copy what it
    // writes, so that no handler of the UI thread waits for the disk.
    virtual void SaveStore() = 0;
    // After each apply: false when some of its reports were not written.
    virtual void ShowApplyOutcome(bool reachedMouse) { (void)reachedMouse; }
    // After each apply, and after an apply request dropped (no route, or cut short): its number
    // (DeviceState::appliesBegun) and whether it wrote every report.
    virtual void ApplyEnded(std::uint64_t number, bool reachedMouse) {
        (void)number;
        (void)reachedMouse;
    }
    // After each read-back over reports, after the Bluetooth answer (on the UI thread), and
    // when a Bluetooth read-back could not start.
    virtual void ShowReadBackOutcome(const ReadBackOutcome& outcome) { (void)outcome; }
};

class ApplyWorker {
  public:
    // None owned; all outlive the worker. The watchdog timers run on `mainWindow`.
    ApplyWorker(DeviceState& state, ReportChannel& channel, LinkFlags& links, BleWrite& ble,
                WorkerHost& host, os::WindowHandle mainWindow, os::Clock& clock);
    // Ends the thread (as Stop does).
    ~ApplyWorker();
    ApplyWorker(const ApplyWorker&) = delete;
    ApplyWorker& operator=(const ApplyWorker&) = delete;

    // Starts the thread; its queue takes requests once this returns.
    void Start();
    // Posts the quit message and waits, without a time limit, for the thread to end. A running
    // apply finishes; a running read-back (which writes nothing) ends at its next wait,
    // keeping the blocks it has read, and a read-back still queued does not start.
    void Stop();
    // For an end that cannot wait (a logout's signal), before Stop; any thread. The apply under
    // way stops after the report in flight, whose waits end at once, and no later request
    // begins. What it did not write stays in the state's `unwritten` marks.
    void CutShort();
    // The queue that takes thread message 1616; 0 before Start.
    os::QueueId Queue() const { return queue_; }
    // Asks for an apply, any thread: queued unless one already waits that has not begun, which
    // then carries this request too (it snapshots the profile when it begins). False when no
    // thread runs.
    bool RequestApply();

    // One request as the thread runs it: dropped with no route up, else apply (wParam 0) or
    // read-back. Public so that tests may run a sequence on their own thread.
    void HandleRequest(os::WParam wParam);
    // True when every report of the apply was written, but for those its route does not carry
    // (RouteCarries: the report rate over Bluetooth). The sections of a report that was not
    // stay in the state's `unwritten` marks, so that the next apply writes them again. `sent`,
    // when given, is the number of reports the route took.
    bool Apply(std::size_t* sent = nullptr);
    // The blocks (report rate, DPI, lighting) the mouse answered. A query that does not leave
    // (the route took none of its tries) ends the read-back: the blocks after it would fail
    // the same way. Over Bluetooth (the only
    // route up that carries queries) none, as the answer comes later as a notification. An answered
    // block goes into the device copy, and into the profile unless its section holds an edit that
    // no apply has written yet: the edit stays for the next apply to write.
    ReadBackBlocks ReadBack();
    // The Bluetooth answer to a read-back (byte 0 0xA0), on the UI thread: the blocks it holds
    // whole, taken as those of ReadBack are, and told to the host as its outcome.
    ReadBackBlocks FinishBleReadBack(std::span<const std::uint8_t> answer);

  private:
    void StopWatchdogs();
    void StartWatchdogs();
    ReadBackBlocks ReadBackOverReports();
    // Sections whose edits the mouse may lack: the profile differs from the device copy, or
    // an apply did not write them. Needs the state's lock and a current profile.
    model::SectionMarks PendingLocked() const;
    // One block the mouse answered: `parse` fills it into the device copy, and into the
    // profile unless the profile's section holds an edit that the mouse may lack, which stays
    // for the next apply to write. Needs the state's lock.
    void TakeBlockLocked(ReadBackBlock block,
                         const std::function<void(model::ProfileSettings&)>& parse);
    // Refresh, save, hide "query_ring", tell the outcome.
    void FinishReadBack(const ReadBackOutcome& outcome);

    DeviceState& state_;
    ReportChannel& channel_;
    LinkFlags& links_;
    BleWrite& ble_;
    WorkerHost& host_;
    os::WindowHandle main_;
    os::Clock& clock_;
    std::thread thread_;
    os::QueueId queue_ = 0;
    // Raised by Stop: the read-back under way gives up, one not begun does not begin.
    os::StopSignal stopping_;
    // Raised by CutShort: the apply under way gives up as well.
    os::StopSignal cut_;
};

}  // namespace device
