// SPDX-License-Identifier: MIT
#include "os/stop_signal.h"

#include <chrono>

namespace os {

// Keeps one flag under a mutex and wakes waiters through a condition variable, so a raise just
// before a wait is not missed.
void StopSignal::Raise() {
    {
        std::lock_guard lock(mutex_);
        up_ = true;
    }
    raised_.notify_all();
}

void StopSignal::Clear() {
    std::lock_guard lock(mutex_);
    up_ = false;
}

bool StopSignal::Raised() const {
    std::lock_guard lock(mutex_);
    return up_;
}

bool StopSignal::WaitMs(std::uint32_t ms) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked before sleeping and after each wake-up, so a spurious wake-up
    // doesn't end the wait.
    return raised_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return up_; });
}

}  // namespace os
