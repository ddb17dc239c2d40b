// SPDX-License-Identifier: MIT
// Millisecond time and sleeping, injectable so that tests run the mouse's fixed waits on
// virtual time.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "os/stop_signal.h"

namespace os {

// A monotonic millisecond clock with a sleep. Implementations are thread-safe.
class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary, fixed start; never goes backwards.
    virtual std::uint64_t NowMs() const = 0;
    // Blocks the calling thread for `ms` milliseconds of this clock's time.
    virtual void SleepMs(std::uint32_t ms) = 0;
    // Sleeps as SleepMs does, but ends as soon as `stop` is raised (at once when it is
    // already). False when the sleep was cut short.
    virtual bool SleepMsUnless(std::uint32_t ms, const StopSignal& stop);
};

// The production clock: std::chrono::steady_clock and a real sleep.
class SteadyClock final : public Clock {
  public:
    std::uint64_t NowMs() const override;
    void SleepMs(std::uint32_t ms) override;
    bool SleepMsUnless(std::uint32_t ms, const StopSignal& stop) override;
};

// Test time: stands still until advanced. A sleep does not block; it calls the sleep hook
// (which may stand in for what happens meanwhile, such as an acknowledgement arriving) and
// then advances the time by the slept amount.
class VirtualClock final : public Clock {
  public:
    using SleepHook = std::function<void(std::uint32_t ms)>;

    explicit VirtualClock(std::uint64_t startMs = 0) : now_(startMs) {}

    std::uint64_t NowMs() const override;
    void SleepMs(std::uint32_t ms) override;

    void AdvanceMs(std::uint64_t ms);
    void SetSleepHook(SleepHook hook);
    // Sum of every SleepMs so far.
    std::uint64_t SleptMs() const;

  private:
    mutable std::mutex mutex_;
    std::uint64_t now_;
    std::uint64_t slept_ = 0;
    SleepHook hook_;
};

// The clock of the process: a SteadyClock unless a test has installed another one.
Clock& ProcessClock();
// Installs `clock` as the process clock (nullptr restores the steady clock). The caller keeps
// ownership and must outlive its use.
void SetProcessClock(Clock* clock);

}  // namespace os
