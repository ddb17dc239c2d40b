// Only one copy of the program runs per user. The first copy holds an exclusive lock on a
// file named by the product string in $XDG_RUNTIME_DIR (else /tmp/varok-<uid>/, a folder
// only this user may use) until it ends, and listens on a local socket beside it; a later
// copy finds the lock taken, sends message 1281 through the socket and ends.
//
// Threads: Acquire and SignalFirstCopy on any one thread; the listener runs its own thread
// and only posts to the window it was given.
#pragma once

#include <cstdint>
#include <string>
#include <thread>

#include "os/message.h"

namespace os {

inline constexpr std::uint32_t kMsgShowRunningCopy = 1281;

class SingleInstance {
  public:
    enum class Role { kFirst, kSecond, kFailed };

    // `name`: the product string. `folder`: where lock and socket live; empty chooses
    // $XDG_RUNTIME_DIR, else /tmp/varok-<uid>/.
    explicit SingleInstance(std::string name, std::string folder = {});
    // Stops the listener and gives up the lock.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock: kFirst when this copy now holds it, kSecond when another copy does,
    // kFailed when no lock could be made (the caller then runs as if it were first).
    Role Acquire();

    // First copy: accepts connections from later copies of the same user and posts 1281
    // (wParam 0, lParam 0) to `target` for each. False when the socket cannot be made.
    bool StartListening(WindowHandle target);
    void StopListening();

    // Second copy: delivers 1281 to the first copy and waits (at most `timeoutMs`) until it
    // has been handed on. False when no first copy answers (it may still be starting).
    bool SignalFirstCopy(int timeoutMs = 2000);

    const std::string& LockPath() const { return lockPath_; }
    const std::string& SocketPath() const { return socketPath_; }

    // $XDG_RUNTIME_DIR/, else /tmp/varok-<uid>/ made with mode 0700 and checked to be ours.
    static std::string DefaultFolder();

  private:
    void Listen();

    std::string lockPath_;
    std::string socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    WindowHandle target_ = 0;
    std::thread listener_;
};

}  // namespace os
