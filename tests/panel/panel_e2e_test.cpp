// SPDX-License-Identifier: MIT
// The demo's panel as a user drives it, in real time: the program runs under a private X
// server with the emulated mouse preloaded, the panel beside it, and keystrokes go to the
// panel's controls through the X server. What the program makes of each is read from outside,
// as a user would see it: the routes and the battery through varokctl status, the DPI display
// as a new window of the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/os/temp_folder.h"
#include "tests/x11/private_x_server.h"

extern char** environ;

namespace {

const std::string kBin = VAROK_APP_DIR;

// A process started with `extra` added to (or replacing in) the environment; killed with the
// object unless it ended.
class Child {
  public:
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
          const std::vector<std::string>& drop = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            bool skip = false;
            for (const std::string& d : drop) skip = skip || name == d;
            for (const std::string& x : extra) skip = skip || x.substr(0, x.find('=')) == name;
            if (!skip) env.push_back(entry);
        }
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<char*> envp, args;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> a = argv;
        for (std::string& s : a) args.push_back(s.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// The standard output of a shell command line.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
        pclose(p);
    }
    return out;
}

// Polls `done` for up to `ms`.
bool Within(int ms, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

class PanelE2eTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing_support::OnPath("Xvfb") || !testing_support::OnPath("xdotool"))
            GTEST_SKIP() << "needs Xvfb and xdotool";
        ASSERT_TRUE(x.Start("1024x768x24"));
        mkdir(run.c_str(), 0700);
        common = {"DISPLAY=" + x.Name(),
                  "XDG_RUNTIME_DIR=" + run,
                  "XDG_CONFIG_HOME=" + tmp / "config",
                  "VAROK_DATA_DIR=" + tmp / "data",
                  "VAROK_EMU_CONTROL=" + socket,
                  "QT_QPA_PLATFORM=xcb",
                  "DBUS_SESSION_BUS_ADDRESS=disabled:",
                  "VAROK_TRACE=0"};
    }

    std::string Env() const {
        std::string s = "env";
        for (const std::string& e : common) s += " '" + e + "'";
        return s + " ";
    }
    std::string Status() const { return Output(Env() + kBin + "varokctl status --json"); }
    std::string Xdo(const std::string& args) const {
        return Output("DISPLAY=" + x.Name() + " xdotool " + args + " 2>/dev/null");
    }
    // Keys typed into the panel, as a user at its window would type them.
    void Keys(const std::string& keys) const {
        Xdo("windowfocus --sync " + panelWindow);
        Xdo("key --clearmodifiers " + keys);
    }
    int VisibleWindowsOf(pid_t pid) const {
        const std::string list = Xdo("search --onlyvisible --pid " + std::to_string(pid));
        int n = 0;
        for (char c : list) n += c == '\n';
        return n;
    }

    testing_support::XServer x;
    testing_support::TempFolder tmp;
    std::string run = tmp / "run";
    std::string socket = tmp / "mouse.sock";
    std::vector<std::string> common;
    std::string panelWindow;
};

TEST_F(PanelE2eTest, ItsControlsTakeEffectInTheProgram) {
    std::vector<std::string> env = common;
    env.insert(env.end(),
               {"VAROK_EMU_PLUG=receiver", "VAROK_EMU_HEARTBEAT_MS=2000",
                "LD_PRELOAD=" + kBin + "libvarok_emu.so:" + kBin + "libvarok_emu_udev.so",
                // A sanitized build: the preloaded libraries come before the sanitizer's runtime.
                std::string("ASAN_OPTIONS=") +
                    (std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
                    ":verify_asan_link_order=0"});
    Child program({kBin + "varok"}, env);
    ASSERT_GT(program.Pid(), 0);
    ASSERT_TRUE(Within(10000, [&] { return access(socket.c_str(), F_OK) == 0; }))
        << "the emulated mouse opened no control socket";
    Child panel({kBin + "varok-panel"}, common, {"LD_PRELOAD"});
    ASSERT_TRUE(Within(10000, [&] {
        const std::string found = Xdo("search --onlyvisible --name '^Varok emulated mouse$'");
        panelWindow = found.substr(0, found.find('\n'));
        return !panelWindow.empty();
    })) << "the panel showed no window";

    // The battery: typed into the level and sent with Enter; the receiver links on the report.
    Keys("alt+l ctrl+a 3 7 Return");
    EXPECT_TRUE(Within(5000, [&] {
        const std::string s = Status();
        return s.find("\"battery\": 37") != std::string::npos &&
               s.find("\"2.4ghz\": \"up\"") != std::string::npos;
    })) << Status();

    // The DPI button: the program opens its DPI display.
    const int before = VisibleWindowsOf(program.Pid());
    Keys("alt+d");
    EXPECT_TRUE(Within(3000, [&] { return VisibleWindowsOf(program.Pid()) > before; }))
        << "no DPI display";

    // Links: the receiver pulled, the cable plugged in.
    Keys("alt+r");
    EXPECT_TRUE(Within(3000, [&] {
        return Status().find("\"2.4ghz\": \"down\"") != std::string::npos;
    })) << Status();
    Keys("alt+c");
    EXPECT_TRUE(Within(5000, [&] {
        return Status().find("\"cable\": \"up\"") != std::string::npos;
    })) << Status();
}

}  // namespace
