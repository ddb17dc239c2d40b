// SPDX-License-Identifier: MIT
// How a thread of this process waits, read from /proc/self/task/TID/syscall: whether it is
// blocked in poll, ppoll or a futex wait, and whether that wait has a timeout. An idle thread
// must wait with none; a test asserts that instead of counting wake-ups over a stretch of
// real time. The system call numbers are x86-64's; elsewhere the answer is kUnknown.
#pragma once

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace tests {

enum class ThreadWait { kUntimed, kTimed, kUnknown };

// The id of a thread of this process named `name` (as pthread_setname_np set it), looked for
// up to two seconds, since a new thread names itself once it runs; 0 when none.
inline pid_t FindThread(const std::string& name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        pid_t found = 0;
        if (DIR* dir = opendir("/proc/self/task")) {
            while (dirent* e = readdir(dir)) {
                if (e->d_name[0] == '.') continue;
                std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
                std::string line;
                if (std::getline(comm, line) && line == name) {
                    found = static_cast<pid_t>(std::stol(e->d_name));
                    break;
                }
            }
            closedir(dir);
        }
        if (found != 0 || std::chrono::steady_clock::now() >= deadline) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// How thread `tid` waits once it is blocked in poll, ppoll or a futex wait. Looks again for up
// to two seconds until it waits as `hoped` (a thread that a test has just woken may not have
// moved on yet), then gives the last wait seen; kUnknown when it never blocked in one of them.
inline ThreadWait WaitOfThread(pid_t tid, ThreadWait hoped) {
    ThreadWait seen = ThreadWait::kUnknown;
#if defined(__x86_64__)
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (seen != hoped && std::chrono::steady_clock::now() < deadline) {
        std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
        long number = -1;
        std::vector<unsigned long> args;
        std::string word;
        if (in >> word && word != "running") {
            number = std::stol(word);
            while (args.size() < 6 && in >> word) args.push_back(std::stoul(word, nullptr, 16));
        }
        if (args.size() == 6) {
            constexpr unsigned long kFutexCommand = 0x7F;  // without the private and clock flags
            constexpr unsigned long kFutexWait = 0, kFutexWaitBitset = 9;
            const unsigned long command = args[1] & kFutexCommand;
            // poll(fds, n, timeout ms): negative is none; ppoll(fds, n, timespec*) and
            // futex(addr, op, value, timespec*): NULL is none.
            if (number == SYS_poll) {
                seen = static_cast<int>(args[2]) < 0 ? ThreadWait::kUntimed : ThreadWait::kTimed;
            } else if (number == SYS_ppoll ||
                       (number == SYS_futex &&
                        (command == kFutexWait || command == kFutexWaitBitset))) {
                const unsigned long timeout = number == SYS_ppoll ? args[2] : args[3];
                seen = timeout == 0 ? ThreadWait::kUntimed : ThreadWait::kTimed;
            }
        }
        if (seen != hoped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
#else
    (void)tid;
    (void)hoped;
#endif
    return seen;
}

}  // namespace tests
