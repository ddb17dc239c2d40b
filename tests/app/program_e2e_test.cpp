// SPDX-License-Identifier: MIT
// The program itself, in real time: started on the offscreen platform against the emulated
// mouse (preloaded as the demo does), a second start ends with exit code 1 and leaves the
// first copy running, also without a display, and a start without one ends with 2; SIGTERM
// and SIGINT end it in order, and soon.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/os/temp_folder.h"

extern char** environ;

namespace {

class Process {
  public:
    // Starts the program with `extra` added to the environment and `args` on its command line;
    // its standard output and error go to `errFile`.
    Process(const std::vector<std::string>& extra, const std::string& errFile,
            std::vector<std::string> args = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const std::string& x : extra)
                replaced =
                    replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = std::string(VAROK_APP_DIR) + "varok";
        std::vector<char*> argv{program.data()};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 2, 1);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (pid_ > 0 && !done_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool Started() const { return pid_ > 0; }
    // The exit code once the process has ended within `ms`; -1 while it still runs.
    int WaitMs(int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                done_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    bool done_ = false;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ProgramEnvironment(const testing_support::TempFolder& folder) {
    const std::string bin = VAROK_APP_DIR;
    return {
        "QT_QPA_PLATFORM=offscreen",
        "DBUS_SESSION_BUS_ADDRESS=disabled:",
        "XDG_RUNTIME_DIR=" + folder.Path().substr(0, folder.Path().size() - 1),
        "XDG_CONFIG_HOME=" + (folder / "config"),
        "VAROK_DATA_DIR=" + (folder / "data"),
        "VAROK_TRACE=1",
        "VAROK_EMU_PLUG=cable",
        "LD_PRELOAD=" + bin + "libvarok_emu.so:" + bin + "libvarok_emu_udev.so",
        // A sanitized build: the preloaded libraries come before the sanitizer's runtime.
        std::string("ASAN_OPTIONS=") +
            (std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
            ":verify_asan_link_order=0",
    };
}

// Waits until the program's standard error holds `line`; false when the program ended or
// 20 s went by first.
bool WaitForTrace(Process& process, const std::string& errFile, const std::string& line) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(errFile).find(line) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= until || process.WaitMs(5) != -1) return false;
    }
    return true;
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

// The environment of a start whose display cannot be reached: no X server listens there.
std::vector<std::string> WithoutADisplay(std::vector<std::string> env) {
    std::erase_if(env, [](const std::string& e) { return e.starts_with("QT_QPA_PLATFORM="); });
    env.insert(env.end(), {"QT_QPA_PLATFORM=xcb", "DISPLAY=:97531", "WAYLAND_DISPLAY="});
    return env;
}

TEST(ProgramEndToEnd, SecondStartEndsWithOneAndTheFirstCopyRuns) {
    testing_support::TempFolder folder;
    const std::vector<std::string> env = ProgramEnvironment(folder);
    Process first(env, folder / "first.err");
    ASSERT_TRUE(first.Started());
    // Up once the window's start has reached its last step.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(folder / "first.err").find("OpenListener 4K") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(first.WaitMs(5), -1) << ReadFile(folder / "first.err");
    }
    ASSERT_NE(ReadFile(folder / "first.err").find("OpenListener 4K"), std::string::npos);

    // Also when the second copy could not reach the display: it hands over before it tries.
    for (const bool display : {true, false}) {
        SCOPED_TRACE(display ? "with a display" : "without one");
        Process second(display ? env : WithoutADisplay(env), folder / "second.err");
        ASSERT_TRUE(second.Started());
        EXPECT_EQ(second.WaitMs(20000), 1) << ReadFile(folder / "second.err");
        // The second copy ends before it shows anything: no window start of its own.
        EXPECT_EQ(ReadFile(folder / "second.err").find("ilen"), std::string::npos);
        EXPECT_EQ(first.WaitMs(50), -1);
    }
}

// A start that reaches no display says so and ends with 2, instead of Qt's abort.
TEST(ProgramEndToEnd, AStartWithoutADisplayEndsWithTwo) {
    testing_support::TempFolder folder;
    Process program(WithoutADisplay(ProgramEnvironment(folder)), folder / "program.err");
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.WaitMs(20000), 2) << ReadFile(folder / "program.err");
    EXPECT_NE(ReadFile(folder / "program.err").find("platform plugin"), std::string::npos);
    EXPECT_FALSE(Exists(folder / "Varok Pro Gaming mouse.sock"));
}

// --help and --version are answered before the program reaches for a display or its Data
// folder, so also without a display and without a word to a running copy.
TEST(ProgramEndToEnd, HelpAndVersionAnswerAndEndBeforeTheProgramStarts) {
    const struct {
        const char* option;
        const char* answer;
    } cases[] = {
        {"--help", "  -auto "},
        {"--version", "varok " VAROK_VERSION "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        testing_support::TempFolder folder;
        Process program(WithoutADisplay(ProgramEnvironment(folder)), folder / "program.out",
                        {c.option});
        ASSERT_TRUE(program.Started());
        EXPECT_EQ(program.WaitMs(20000), 0) << ReadFile(folder / "program.out");
        EXPECT_NE(ReadFile(folder / "program.out").find(c.answer), std::string::npos)
            << ReadFile(folder / "program.out");
        EXPECT_FALSE(Exists(folder / "data"));
    }
}

// A logout sends SIGTERM, a terminal's Ctrl+C SIGINT: either ends the program as its tray's
// "exit" does, well before a session manager gives up and kills it.
TEST(ProgramEndToEnd, EndSignalsEndInOrderWithinHalfASecond) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        testing_support::TempFolder folder;
        const std::string err = folder / "program.err";
        const std::string socket = folder / "Varok Pro Gaming mouse.sock";
        const std::string store = folder / "data/rv_5/pro.data";
        Process program(ProgramEnvironment(folder), err);
        ASSERT_TRUE(program.Started());
        // Started, the cable settled and read back: nothing of the start is left to wait for.
        ASSERT_TRUE(WaitForTrace(program, err, "QueryLightSettingFrFW")) << ReadFile(err);
        ASSERT_TRUE(Exists(socket));
        // Gone, so that only a save at the end can bring it back.
        ASSERT_EQ(::unlink(store.c_str()), 0);

        ASSERT_EQ(::kill(program.Pid(), signal), 0);
        EXPECT_EQ(program.WaitMs(500), 0) << ReadFile(err);
        EXPECT_NE(ReadFile(err).find("end signal " + std::to_string(signal)), std::string::npos);
        EXPECT_FALSE(Exists(socket));
        EXPECT_TRUE(Exists(store));
    }
}

// From the first moment on: the start's read-back of the cable (a second of fixed waits) is
// abandoned, and the profiles that were loaded are saved.
TEST(ProgramEndToEnd, AnEndSignalDuringTheStartsReadBackEndsWithinHalfASecond) {
    testing_support::TempFolder folder;
    const std::string err = folder / "program.err";
    const std::string store = folder / "data/rv_5/pro.data";
    Process program(ProgramEnvironment(folder), err);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForTrace(program, err, "QueryPollRateSettingFrFW")) << ReadFile(err);
    ASSERT_EQ(::unlink(store.c_str()), 0);

    ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
    EXPECT_EQ(program.WaitMs(500), 0) << ReadFile(err);
    EXPECT_TRUE(Exists(store));
}

}  // namespace

namespace {

// The read-back after start writes nothing to the mouse: an end signal during it ends the
// program as soon as when it is idle, not when its queries are through.
TEST(ProgramEndToEnd, AnEndSignalDuringAReadBackEndsWithinHalfASecond) {
    testing_support::TempFolder folder;
    const std::string err = folder / "program.err";
    Process program(ProgramEnvironment(folder), err);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForTrace(program, err, "QueryPollRateSettingFrFW")) << ReadFile(err);
    ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
    EXPECT_EQ(program.WaitMs(500), 0) << ReadFile(err);
    EXPECT_NE(ReadFile(err).find("end signal"), std::string::npos);
}

// The cable is there but its configuration interface does not open to the user: no route, so
// no read-back that could only fail, and the user is told how to get access.
TEST(ProgramEndToEnd, ACableThatDoesNotOpenIsNotReadBack) {
    testing_support::TempFolder folder;
    const std::string err = folder / "program.err";
    std::vector<std::string> env = ProgramEnvironment(folder);
    env.push_back("VAROK_EMU_DENY=cable:1");
    env.push_back("VAROK_EMU_HEARTBEAT_MS=200");
    Process program(env, err);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForTrace(program, err, "device found but not opened")) << ReadFile(err);
    // Long enough for several of the mouse's reports, had they reached the program.
    EXPECT_EQ(program.WaitMs(1500), -1);
    EXPECT_EQ(ReadFile(err).find("Query"), std::string::npos) << ReadFile(err);
    ASSERT_EQ(::kill(program.Pid(), SIGTERM), 0);
    EXPECT_EQ(program.WaitMs(5000), 0) << ReadFile(err);
}

}  // namespace
