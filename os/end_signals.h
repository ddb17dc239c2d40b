// SPDX-License-Identifier: MIT
// SIGTERM (a logout, systemd, kill), SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal
// that started the program closed) end the program in order instead of at once: while an
// EndSignals listens, each of them is turned into one posted message to a window, whose thread then
// ends the program as the tray's "exit" does (a running apply finished, the stores saved, the
// socket removed).
//
// The handler only writes a byte to a pipe, which is all a signal handler may safely do; a
// thread of its own blocks on the pipe (no timeout) and posts kMsgEndSignal with the signal
// number as wParam. A second signal while the first is being handled posts again; the window
// decides what a repeat means.
//
// One EndSignals listens at a time per process (the handlers are process-wide). Threads:
// Start and Stop on one thread; the message arrives on the target window's thread.
#pragma once

#include <cstdint>
#include <thread>

#include "os/message.h"

namespace os {

inline constexpr std::uint32_t kMsgEndSignal = kMsgUser + 0x320;

class EndSignals {
  public:
    EndSignals() = default;
    // Stops listening.
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // Installs the handlers of SIGTERM, SIGINT and SIGHUP and posts kMsgEndSignal to `target`
    // for each signal from now on. A SIGHUP that was ignored when the program started (nohup)
    // stays ignored. False when the pipe or the thread cannot be made, or another
    // EndSignals listens already; the signals then keep their former handling.
    bool Start(WindowHandle target);
    // Puts the former handlers back and ends the thread; a signal from here on has its former
    // effect. Idempotent.
    void Stop();

  private:
    void Watch();

    WindowHandle target_ = 0;
    int pipe_[2] = {-1, -1};
    std::thread watcher_;
};

}  // namespace os
