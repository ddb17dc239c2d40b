// SPDX-License-Identifier: MIT
#include "ui/manual_event_loop.h"

#include "os/message.h"

namespace ui {

CManualEventLoop::CManualEventLoop(os::VirtualClock& clock)
    : clock_(clock), queue_(clock), loop_(queue_, clock_, [this](const os::Message& m) {
          if (m.window == 0 && m.message == os::kMsgQuit) {
              quitSeen_ = true;
              quitCode_ = static_cast<int>(m.wParam);
          } else {
              os::DispatchMessage(m);
          }
      }) {
    SetEventLoop(this);
}

CManualEventLoop::~CManualEventLoop() {
    if (GetEventLoop() == this) SetEventLoop(nullptr);
}

std::size_t CManualEventLoop::RunUntilIdle() {
    return loop_.RunUntilIdle();
}

void CManualEventLoop::AdvanceMs(std::uint64_t ms) {
    loop_.AdvanceMs(ms);
}

bool CManualEventLoop::RunUntil(const std::function<bool()>& done, std::uint64_t maxMs,
                                std::uint64_t stepMs) {
    return loop_.RunUntil(done, maxMs, stepMs);
}

void CManualEventLoop::SetIdleHandler(IdleHandler handler) {
    idle_ = std::move(handler);
}

bool CManualEventLoop::Step() {
    if (RunUntilIdle() > 0 || quitSeen_) return true;
    if (idle_ && idle_(depth_)) return true;
    auto due = queue_.NextTimerDueMs();
    if (!due) return false;
    const std::uint64_t now = clock_.NowMs();
    if (*due > now) clock_.AdvanceMs(*due - now);
    RunUntilIdle();
    return true;
}

int CManualEventLoop::Run() {
    while (!quitSeen_) {
        if (!Step()) return -1;
    }
    quitSeen_ = false;
    return quitCode_;
}

bool CManualEventLoop::RunModal(const std::function<bool()>& done) {
    ++depth_;
    const std::uint64_t start = clock_.NowMs();
    bool ok = true;
    while (!done()) {
        if (quitSeen_ || clock_.NowMs() - start > modalLimitMs_ || !Step()) {
            ok = done();
            break;
        }
    }
    --depth_;
    return ok;
}

void CManualEventLoop::Quit(int code) {
    os::PostThreadMessage(queue_.Id(), os::kMsgQuit, static_cast<os::WParam>(code), 0);
}

}  // namespace ui
