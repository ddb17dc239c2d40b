// The program itself, in real time: started on the offscreen platform against the emulated
// mouse (preloaded as the demo does), a second start ends with exit code 1 and leaves the
// first copy running.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Starts the program with `extra` added to the environment; its standard error goes to
    // `errFile`.
    Process(const std::vector<std::string>& extra, const std::string& errFile) {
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
        char* argv[] = {program.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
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

  private:
    pid_t pid_ = -1;
    bool done_ = false;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ProgramEndToEnd, SecondStartEndsWithOneAndTheFirstCopyRuns) {
    testing_support::TempFolder folder;
    const std::string bin = VAROK_APP_DIR;
    const std::vector<std::string> env = {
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
    Process first(env, folder / "first.err");
    ASSERT_TRUE(first.Started());
    // Up once the window's start has reached its last step.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ReadFile(folder / "first.err").find("OpenListener 4K") == std::string::npos &&
           std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(first.WaitMs(5), -1) << ReadFile(folder / "first.err");
    }
    ASSERT_NE(ReadFile(folder / "first.err").find("OpenListener 4K"), std::string::npos);

    Process second(env, folder / "second.err");
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitMs(20000), 1) << ReadFile(folder / "second.err");
    // The second copy ends before it shows anything: no window start of its own.
    EXPECT_EQ(ReadFile(folder / "second.err").find("ilen"), std::string::npos);
    EXPECT_EQ(first.WaitMs(50), -1);
}

}  // namespace
