// SPDX-License-Identifier: MIT
#include "ui/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace ui::qt {

CQtEventLoop::CQtEventLoop()
    : queue_(std::make_unique<os::MessageQueue>()),
      context_(std::make_unique<QObject>()),
      timer_(std::make_unique<QTimer>()) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_.get(), &QTimer::timeout, context_.get(), [this] { Pump(); });
    // The waker runs on whichever thread posted; it only schedules a pump on the UI thread and
    // coalesces bursts of posts into one.
    queue_->SetWaker([this] {
        if (wakePending_.exchange(true)) return;
        QMetaObject::invokeMethod(
            context_.get(),
            [this] {
                wakePending_ = false;
                Pump();
            },
            Qt::QueuedConnection);
    });
    ui::SetEventLoop(this);
}

CQtEventLoop::~CQtEventLoop() {
    if (ui::GetEventLoop() == this) ui::SetEventLoop(nullptr);
    queue_->SetWaker({});
    timer_->stop();
}

void CQtEventLoop::Pump() {
    ++pumpDepth_;
    os::Message msg;
    // Only what is due at the start of this round, so that a window that keeps re-posting to
    // itself cannot starve Qt's own events.
    std::size_t budget = queue_->PendingCount() + 64;
    while (budget-- > 0 && queue_->TryGet(msg)) {
        if (msg.window == 0) {
            if (msg.message == os::kMsgQuit) {
                quitSeen_ = true;
                quitCode_ = static_cast<int>(msg.wParam);
                for (auto& n : nested_) n.loop->exit(0);
                if (outer_ != nullptr) outer_->exit(quitCode_);
                break;
            }
            continue;  // thread messages of the UI thread have no window to go to
        }
        os::DispatchMessage(msg);
        CheckNested();
    }
    --pumpDepth_;
    CheckNested();
    ArmTimer();
    if (queue_->PendingCount() > 0 && !quitSeen_ && !wakePending_.exchange(true)) {
        QMetaObject::invokeMethod(
            context_.get(),
            [this] {
                wakePending_ = false;
                Pump();
            },
            Qt::QueuedConnection);
    }
}

void CQtEventLoop::CheckNested() {
    // Only the innermost modal run can end; the outer ones end once it has returned.
    if (!nested_.empty() && (*nested_.back().done)()) nested_.back().loop->exit(1);
}

void CQtEventLoop::ArmTimer() {
    const auto due = queue_->NextTimerDueMs();
    if (!due) {
        timer_->stop();
        return;
    }
    const std::uint64_t now = queue_->GetClock().NowMs();
    const int wait =
        *due > now ? static_cast<int>(std::min<std::uint64_t>(*due - now, 1u << 30)) : 0;
    timer_->start(wait);
}

int CQtEventLoop::Run() {
    if (quitSeen_) return quitCode_;
    QEventLoop loop;
    outer_ = &loop;
    Pump();
    int code = quitSeen_ ? quitCode_ : loop.exec();
    outer_ = nullptr;
    return quitSeen_ ? quitCode_ : code;
}

bool CQtEventLoop::RunModal(const std::function<bool()>& done) {
    if (quitSeen_) return false;
    if (done()) return true;
    QEventLoop loop;
    nested_.push_back({&loop, &done});
    Pump();
    if (!done() && !quitSeen_) loop.exec();
    nested_.pop_back();
    // The run below this one may be waiting for a condition that became true meanwhile.
    QTimer::singleShot(0, context_.get(), [this] { CheckNested(); });
    return !quitSeen_ && done();
}

void CQtEventLoop::Quit(int code) {
    queue_->Post({0, os::kMsgQuit, static_cast<os::WParam>(code), 0});
}

}  // namespace ui::qt
