// SPDX-License-Identifier: MIT
#include "os/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace os {

// Test time passes at once: only a signal raised before the sleep, or by its sleep hook,
// cuts it short.
bool Clock::SleepMsUnless(std::uint32_t ms, const StopSignal& stop) {
    if (stop.Raised()) return false;
    SleepMs(ms);
    return !stop.Raised();
}

std::uint64_t SteadyClock::NowMs() const {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::SleepMs(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool SteadyClock::SleepMsUnless(std::uint32_t ms, const StopSignal& stop) {
    return !stop.WaitMs(ms);
}

std::uint64_t VirtualClock::NowMs() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualClock::SleepMs(std::uint32_t ms) {
    SleepHook hook;
    {
        std::lock_guard lock(mutex_);
        hook = hook_;
    }
    // The hook runs unlocked: it may read the clock or advance it itself.
    if (hook) hook(ms);
    std::lock_guard lock(mutex_);
    now_ += ms;
    slept_ += ms;
}

void VirtualClock::AdvanceMs(std::uint64_t ms) {
    std::lock_guard lock(mutex_);
    now_ += ms;
}

void VirtualClock::SetSleepHook(SleepHook hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

std::uint64_t VirtualClock::SleptMs() const {
    std::lock_guard lock(mutex_);
    return slept_;
}

namespace {
SteadyClock steadyClock;
std::atomic<Clock*> processClock{nullptr};
}  // namespace

Clock& ProcessClock() {
    Clock* c = processClock.load(std::memory_order_acquire);
    return c ? *c : steadyClock;
}

void SetProcessClock(Clock* clock) {
    processClock.store(clock, std::memory_order_release);
}

}  // namespace os
