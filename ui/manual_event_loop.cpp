#include "ui/manual_event_loop.h"

#include "os/message.h"

namespace ui {

namespace {
// A timer of 0 ms is due again at once; this bounds one round so that it cannot spin forever.
constexpr std::size_t kMaxPerRound = 100000;
}  // namespace

CManualEventLoop::CManualEventLoop(os::VirtualClock& clock) : clock_(clock), queue_(clock) {
    SetEventLoop(this);
}

CManualEventLoop::~CManualEventLoop() {
    if (GetEventLoop() == this) SetEventLoop(nullptr);
}

std::size_t CManualEventLoop::RunUntilIdle() {
    std::size_t count = 0;
    os::Message m;
    while (count < kMaxPerRound && queue_.TryGet(m)) {
        if (m.window == 0 && m.message == os::kMsgQuit) {
            quitSeen_ = true;
            quitCode_ = static_cast<int>(m.wParam);
            continue;
        }
        os::DispatchMessage(m);
        ++count;
    }
    return count;
}

void CManualEventLoop::AdvanceMs(std::uint64_t ms) {
    const std::uint64_t end = clock_.NowMs() + ms;
    RunUntilIdle();
    for (;;) {
        const std::uint64_t now = clock_.NowMs();
        if (now >= end) break;
        std::uint64_t next = end;
        if (auto due = queue_.NextTimerDueMs(); due && *due > now && *due < next) next = *due;
        clock_.AdvanceMs(next - now);
        RunUntilIdle();
    }
    RunUntilIdle();
}

bool CManualEventLoop::RunUntil(const std::function<bool()>& done, std::uint64_t maxMs,
                                std::uint64_t stepMs) {
    RunUntilIdle();
    for (std::uint64_t spent = 0; !done(); spent += stepMs) {
        if (spent >= maxMs) return false;
        AdvanceMs(stepMs);
    }
    return true;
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
