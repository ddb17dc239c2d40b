// SPDX-License-Identifier: MIT
// Test support: programs from PATH, and a private Xvfb for tests that need an X server of
// their own (the key capture, recording). The server picks a free display number itself, listens
// on no TCP port and is ended with the object.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

inline bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

inline pid_t Spawn(const std::vector<std::string>& args, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Runs a program from PATH to its end; true when it exited with 0.
inline bool RunToEnd(const std::vector<std::string>& args) {
    const pid_t pid = Spawn(args, nullptr);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A private Xvfb. It picks a free display number itself and names it once it accepts
// connections.
class XServer {
  public:
    ~XServer() { Stop(); }

    // `screen` as Xvfb's -screen takes it: WIDTHxHEIGHTxDEPTH.
    bool Start(const std::string& screen = "320x240x24") {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        const int writeEnd = fcntl(fds[1], F_DUPFD, 3);  // without close-on-exec
        close(fds[1]);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(writeEnd), "-nolisten", "tcp",
                      "-noreset", "-screen", "0", screen},
                     &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(writeEnd);
        std::string number;
        for (char c = 0; pid_ > 0;) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0 || read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return false;
        name_ = ":" + number;
        return true;
    }

    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    const std::string& Name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace testing_support
