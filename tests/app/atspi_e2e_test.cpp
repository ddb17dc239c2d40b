// SPDX-License-Identifier: MIT
// The program as a screen reader or a desktop test tool sees it, in real time: on a private X
// server, with a private session bus and an accessibility bus of its own (never the user's),
// a real AT-SPI client tells the device page's controls apart by their names, roles, states
// and values (atspi_names.py), then finds the Apply button by its name and presses it through
// its action, and the apply reaches the emulated mouse on its cable.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/os/temp_folder.h"
#include "tests/x11/private_x_server.h"

extern char** environ;

namespace {

using testing_support::OnPath;
using testing_support::XServer;

constexpr const char* kBusLauncher = "/usr/libexec/at-spi-bus-launcher";
// Debian's own Python, which has the AT-SPI bindings; a Python of the user's may not.
constexpr const char* kPython = "/usr/bin/python3";

// The environment of this process with `extra` set over it and `drop` taken out.
std::vector<std::string> Environment(const std::vector<std::string>& extra,
                                     const std::vector<std::string>& drop = {}) {
    std::vector<std::string> env;
    auto named = [](const std::string& entry, const std::string& name) {
        return entry.compare(0, name.size() + 1, name + "=") == 0;
    };
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool keep = true;
        for (const std::string& x : extra) keep = keep && !named(entry, x.substr(0, x.find('=')));
        for (const std::string& d : drop) keep = keep && !named(entry, d);
        if (keep) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// A program in a process group of its own, so that whatever it starts (the accessibility
// bus, its registry) ends with it.
class Group {
  public:
    Group(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const std::string& out) {
        std::vector<char*> argv, envp;
        std::vector<std::string> a = args, e = env;
        for (std::string& s : a) argv.push_back(s.data());
        argv.push_back(nullptr);
        for (std::string& s : e) envp.push_back(s.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        if (posix_spawn(&pid_, argv[0], &actions, &attr, argv.data(), envp.data()) != 0) pid_ = -1;
        group_ = pid_;
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Group() { Stop(); }
    bool Started() const { return pid_ > 0; }
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            pid_ = -1;
            return false;
        }
        return true;
    }
    // The exit code once it has ended within `ms`; -1 while it runs.
    int WaitMs(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (Running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return pid_ > 0 ? -1 : exit_;
    }
    // Ends the program in order, then whatever of its group is left.
    void Stop() {
        if (group_ <= 0) return;
        if (Running()) {
            kill(-group_, SIGTERM);
            if (WaitMs(3000) == -1) {
                kill(-group_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
            }
        }
        kill(-group_, SIGKILL);
        group_ = -1;
    }

  private:
    pid_t pid_ = -1;
    pid_t group_ = -1;
    int exit_ = -1;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WaitFor(const std::function<bool()>& done, int seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The settings reports the mouse received, leaving out the queries (0xA0) of a read-back.
std::vector<std::string> SettingsWrites(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("cable ", 0) == 0 && line.rfind("cable a0", 0) != 0) out.push_back(line);
    }
    return out;
}

TEST(AccessibilityEndToEnd, AToolTellsTheControlsApartAndItsPressReachesTheMouse) {
    if (!OnPath("Xvfb") || !OnPath("dbus-daemon") || access(kBusLauncher, X_OK) != 0 ||
        !testing_support::RunToEnd({kPython, "-c", "import pyatspi"}))
        GTEST_SKIP() << "Xvfb, dbus-daemon, at-spi2-core or python3-pyatspi is not installed "
                        "(scripts/setup-deps --tests installs them)";
    testing_support::TempFolder folder;
    XServer x;
    ASSERT_TRUE(x.Start());

    // The private session bus; it prints its address once it listens.
    const std::string busFile = folder / "bus.address";
    const std::string runtime = folder.Path().substr(0, folder.Path().size() - 1);
    const std::vector<std::string> busEnv =
        Environment({"DISPLAY=" + x.Name(), "XDG_RUNTIME_DIR=" + runtime},
                    {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"});
    Group bus({"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"},
              busEnv, busFile);
    ASSERT_TRUE(bus.Started());
    std::string address;
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string text = ReadFile(busFile);
            const auto end = text.find('\n');
            if (end == std::string::npos) return false;
            address = text.substr(0, end);
            return true;
        },
        10));
    ASSERT_EQ(address.rfind("unix:", 0), 0u) << address;

    // Everything below sees this bus and this display only, and keeps its sockets in the
    // test's folder.
    const std::vector<std::string> desktop = {
        "DISPLAY=" + x.Name(), "DBUS_SESSION_BUS_ADDRESS=" + address, "XDG_RUNTIME_DIR=" + runtime};
    Group launcher({kBusLauncher, "--launch-immediately"},
                   Environment(desktop, {"AT_SPI_BUS_ADDRESS"}), folder / "atspi.log");
    ASSERT_TRUE(launcher.Started());

    const std::string bin = VAROK_APP_DIR;
    const std::string emuLog = folder / "mouse.log";
    const std::string err = folder / "program.err";
    std::vector<std::string> programEnv = desktop;
    programEnv.insert(
        programEnv.end(),
        {"QT_QPA_PLATFORM=xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
         "XDG_CONFIG_HOME=" + (folder / "config"), "VAROK_DATA_DIR=" + (folder / "data"),
         "VAROK_TRACE=1", "VAROK_EMU_PLUG=cable", "VAROK_EMU_LOG=" + emuLog,
         "LD_PRELOAD=" + bin + "libvarok_emu.so:" + bin + "libvarok_emu_udev.so",
         std::string("ASAN_OPTIONS=") +
             (std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
             ":verify_asan_link_order=0"});
    Group program({bin + "varok"}, Environment(programEnv, {"AT_SPI_BUS_ADDRESS"}), err);
    ASSERT_TRUE(program.Started());
    // Started, the cable settled and read back: what the mouse receives next is the press's.
    ASSERT_TRUE(WaitFor(
        [&] {
            return !program.Running() ||
                   ReadFile(err).find("QueryLightSettingFrFW") != std::string::npos;
        },
        30))
        << ReadFile(err);
    ASSERT_TRUE(program.Running()) << ReadFile(err);
    const std::string namesOut = folder / "names.out";
    Group names({kPython, VAROK_ATSPI_NAMES}, Environment(desktop), namesOut);
    ASSERT_TRUE(names.Started());
    EXPECT_EQ(names.WaitMs(60000), 0) << ReadFile(namesOut) << ReadFile(folder / "atspi.log");

    const std::size_t before = SettingsWrites(ReadFile(emuLog)).size();

    const std::string clientOut = folder / "client.out";
    Group client({kPython, VAROK_ATSPI_CLIENT, "Apply"}, Environment(desktop), clientOut);
    ASSERT_TRUE(client.Started());
    EXPECT_EQ(client.WaitMs(40000), 0) << ReadFile(clientOut) << ReadFile(folder / "atspi.log");

    // The first apply after the start writes every section: the lighting block among them.
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::vector<std::string> writes = SettingsWrites(ReadFile(emuLog));
            for (std::size_t i = before; i < writes.size(); ++i) {
                if (writes[i].rfind("cable 05 0f", 0) == 0) return true;
            }
            return false;
        },
        10))
        << ReadFile(emuLog);
    EXPECT_TRUE(program.Running());
}

}  // namespace
