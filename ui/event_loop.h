// SPDX-License-Identifier: MIT
// The event loop of the UI thread: one os::MessageQueue whose messages (posted and sent
// window messages, timers) are dispatched to the windows, and nested runs for modal windows.
// Production runs it on Qt's loop (ui/qt/), tests on a manual loop with a virtual clock
// (ui/manual_event_loop.h). Windows, menus and the tray take the UI queue from here.
//
// Posting: any thread may post or send to any window with os::PostMessage / os::SendMessage
// (os/message.h); the loop only dispatches. Timers: os::SetTimer, restarted when set again.
//
// Ownership: SetEventLoop does not take ownership. Threads: the loop is created, installed and
// run on the UI thread; Queue().Post and the os posting functions may be used from any thread.
#pragma once

#include <functional>

#include "os/message_queue.h"

namespace ui {

class IEventLoop {
  public:
    virtual ~IEventLoop() = default;

    // The UI thread's queue; windows are created on it.
    virtual os::MessageQueue& Queue() = 0;

    // Runs until the quit message (os::kMsgQuit, see PostQuitMessage) and returns its code.
    virtual int Run() = 0;
    // A nested run for a modal window: dispatches every window's messages and timers until
    // `done` holds. Returns false when the loop cannot go on (the quit message arrived, which is
    // kept for the outer Run, or, on a manual loop, nothing is left that could make `done`
    // hold).
    virtual bool RunModal(const std::function<bool()>& done) = 0;
    // Posts the quit message with `code`.
    virtual void Quit(int code) = 0;
    // How many RunModal calls have not returned yet.
    virtual int ModalDepth() const { return 0; }
};

// The installed loop; nullptr when none.
IEventLoop* GetEventLoop();
void SetEventLoop(IEventLoop* loop);

// Posts the quit message to the installed loop.
void PostQuitMessage(int code);

}  // namespace ui
