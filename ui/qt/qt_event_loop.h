// SPDX-License-Identifier: MIT
// The production event loop: the UI thread's os::MessageQueue driven by Qt's event loop.
// Posts from any thread wake Qt through the queue's waker; window timers run on one precise
// QTimer set to the earliest due timer; a modal run is a nested QEventLoop that keeps
// dispatching every window's messages until its condition holds.
//
// Ownership: owns its queue. Installs itself as the event loop (ui::SetEventLoop) while it
// lives. A QApplication (or QGuiApplication) must exist first and outlive the loop.
// Threads: create, run and destroy on the UI thread (the Qt main thread).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "os/message_queue.h"
#include "ui/event_loop.h"

class QObject;
class QTimer;
class QEventLoop;

namespace ui::qt {

class CQtEventLoop final : public ui::IEventLoop {
  public:
    CQtEventLoop();
    ~CQtEventLoop() override;
    CQtEventLoop(const CQtEventLoop&) = delete;
    CQtEventLoop& operator=(const CQtEventLoop&) = delete;

    os::MessageQueue& Queue() override { return *queue_; }
    int Run() override;
    bool RunModal(const std::function<bool()>& done) override;
    void Quit(int code) override;
    int ModalDepth() const override { return static_cast<int>(nested_.size()); }

    // Dispatches everything that is due now and re-arms the timer. The view calls it after user
    // input so that a modal run notices at once that its window was closed.
    void Pump();

  private:
    struct Nested {
        QEventLoop* loop;
        const std::function<bool()>* done;
    };
    void ArmTimer();
    void CheckNested();

    std::unique_ptr<os::MessageQueue> queue_;
    std::unique_ptr<QObject> context_;  // target of the queued wake-ups, lives on the UI thread
    std::unique_ptr<QTimer> timer_;
    std::vector<Nested> nested_;
    QEventLoop* outer_ = nullptr;
    std::atomic<bool> wakePending_{false};
    bool quitSeen_ = false;
    int quitCode_ = 0;
    int pumpDepth_ = 0;
};

}  // namespace ui::qt
