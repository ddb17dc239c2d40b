// SPDX-License-Identifier: MIT
#include "os/manual_loop.h"

#include <algorithm>

namespace os {

namespace {
constexpr std::size_t kMaxPerRound = 100000;
}  // namespace

std::size_t ManualLoop::RunUntilIdle() {
    std::size_t count = 0;
    Message m;
    while (count < kMaxPerRound && queue_.TryGet(m)) {
        if (dispatch_) {
            dispatch_(m);
        } else {
            DispatchMessage(m);
        }
        ++count;
    }
    return count;
}

void ManualLoop::AdvanceMs(std::uint64_t ms) {
    const std::uint64_t end = clock_.NowMs() + ms;
    RunUntilIdle();
    for (;;) {
        const std::uint64_t now = clock_.NowMs();
        if (now >= end) break;
        std::uint64_t next = end;
        if (auto due = queue_.NextTimerDueMs(); due && *due > now) next = std::min(next, *due);
        clock_.AdvanceMs(next - now);
        RunUntilIdle();
    }
    RunUntilIdle();
}

bool ManualLoop::RunUntil(const std::function<bool()>& done, std::uint64_t maxMs,
                          std::uint64_t stepMs) {
    RunUntilIdle();
    for (std::uint64_t spent = 0; !done(); spent += stepMs) {
        if (spent >= maxMs) return false;
        AdvanceMs(stepMs);
    }
    return true;
}

}  // namespace os
