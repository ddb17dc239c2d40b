// SPDX-License-Identifier: MIT
// Private D-Bus daemons of this test process: a system bus for the tests that meet the emulated
// mouse's fake BlueZ, a session bus for those that meet a tray or another desktop service of
// the test's own. Each is started at its first call, and DBUS_SYSTEM_BUS_ADDRESS or
// DBUS_SESSION_BUS_ADDRESS names it from then on, so that neither the program nor the test's
// services ever reach the machine's own bus. The
// daemon ends with the process, told so by the kernel (even after a crash), and not before:
// the emulated mouse lives to the very end and its bus thread must not lose the bus. Tests
// that need a session bus of their own start one with StartPrivateBus.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tests {

// Starts a dbus-daemon of this process and gives its address; empty when it could not be
// started. It ends with the process, told so by the kernel, and not before.
inline std::string StartPrivateBus() {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(out[1], STDOUT_FILENO);
        // Its notes on resource limits are of no use to a test log.
        if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string address;
    char c = 0;
    while (pid > 0 && read(out[0], &c, 1) == 1 && c != '\n') address.push_back(c);
    close(out[0]);
    return address;
}

// The bus's address; empty when dbus-daemon could not be started.
inline const std::string& PrivateSystemBus() {
    static const std::string address = [] {
        std::string a = StartPrivateBus();
        if (!a.empty()) setenv("DBUS_SYSTEM_BUS_ADDRESS", a.c_str(), 1);
        return a;
    }();
    return address;
}

// The session bus's address, which DBUS_SESSION_BUS_ADDRESS names from the first call on;
// empty when dbus-daemon could not be started.
inline const std::string& PrivateSessionBus() {
    static const std::string address = [] {
        std::string a = StartPrivateBus();
        if (!a.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", a.c_str(), 1);
        return a;
    }();
    return address;
}

}  // namespace tests
