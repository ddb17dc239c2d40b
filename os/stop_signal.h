// SPDX-License-Identifier: MIT
// A flag that one thread raises to ask another to stop waiting: work that may be abandoned
// (a read-back as the program ends) sleeps on it and wakes at once when it is raised.
// Threads: any; every member is thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace os {

class StopSignal {
  public:
    // Raised until Clear; every wait under way ends.
    void Raise();
    void Clear();
    bool Raised() const;
    // Blocks for up to `ms` milliseconds of real time; true (at once, if it is already) when
    // the signal is raised.
    bool WaitMs(std::uint32_t ms) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable raised_;
    bool up_ = false;
};

}  // namespace os
