// SPDX-License-Identifier: MIT
#include "os/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace os {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
// Written by Stop: no signal has the number 0.
constexpr unsigned char kStopByte = 0;

// The pipe's write end while an EndSignals listens; the handler reads nothing else.
std::atomic<int> gWriteEnd{-1};
struct sigaction gFormer[kSignalCount];

void OnSignal(int signal) {
    const int saved = errno;
    const int fd = gWriteEnd.load();
    const auto byte = static_cast<unsigned char>(signal);
    // Non-blocking: with the pipe full, signals enough are waiting to be handled already.
    if (fd >= 0) (void)!::write(fd, &byte, 1);
    errno = saved;
}

}  // namespace

EndSignals::~EndSignals() {
    Stop();
}

bool EndSignals::Start(WindowHandle target) {
    if (watcher_.joinable() || gWriteEnd.load() >= 0) return false;
    if (::pipe2(pipe_, O_CLOEXEC) != 0) return false;
    ::fcntl(pipe_[1], F_SETFL, ::fcntl(pipe_[1], F_GETFL) | O_NONBLOCK);
    target_ = target;
    watcher_ = std::thread([this] { Watch(); });
    gWriteEnd = pipe_[1];
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], nullptr, &gFormer[i]);
        // Started under nohup: whoever started it asked for the program to outlive its
        // terminal.
        if (kSignals[i] == SIGHUP && gFormer[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kSignals[i], &action, nullptr);
    }
    return true;
}

void EndSignals::Stop() {
    if (!watcher_.joinable()) return;
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &gFormer[i], nullptr);
    gWriteEnd = -1;
    // A blocking write: the stop byte must reach the watcher even behind a full pipe.
    ::fcntl(pipe_[1], F_SETFL, ::fcntl(pipe_[1], F_GETFL) & ~O_NONBLOCK);
    const unsigned char stop = kStopByte;
    (void)!::write(pipe_[1], &stop, 1);
    watcher_.join();
    ::close(pipe_[0]);
    ::close(pipe_[1]);
    pipe_[0] = pipe_[1] = -1;
    target_ = 0;
}

void EndSignals::Watch() {
    for (;;) {
        unsigned char byte = kStopByte;
        const ssize_t n = ::read(pipe_[0], &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1 || byte == kStopByte) return;
        PostMessage(target_, kMsgEndSignal, byte, 0);
    }
}

}  // namespace os
