// SPDX-License-Identifier: MIT
#include "os/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/os/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The tests build small shell scripts in a temporary folder and use them to check how the mouse
// settings program is looked up on a search path and how a detached program receives its
// arguments. MakeProgram creates the parent folder, writes the script and then replaces its
// permissions, so a file made as not executable has no execute bit at all.
void MakeProgram(const std::string& path, const std::string& body, bool executable = true) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
}

TEST(Shell, MouseSettingsAreTheFirstListedProgramOnThePath) {
    testing_support::TempFolder folder;
    const std::string a = folder / "a", b = folder / "b";
    MakeProgram(a + "/gnome-control-center", "", false);  // not executable: passed over
    fs::create_directories(a + "/xfce4-mouse-settings");  // a folder: passed over
    MakeProgram(b + "/xfce4-mouse-settings", "");
    MakeProgram(b + "/systemsettings", "");
    struct Case {
        std::string path;
        std::vector<std::string> command;
    };
    // With both folders on the path, systemsettings wins over xfce4-mouse-settings though both are
    // in b, so the order of the program list decides. Empty path entries find nothing.
    const Case cases[] = {
        {a + ":" + b, {"systemsettings", "kcm_mouse"}},
        {"::" + a, {}},
        {"", {}},
        {a, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(os::MouseSettingsCommand(c.path), c.command);
    }
    // Now that it is executable, gnome-control-center wins from the last folder over
    // systemsettings in the first: the program list ranks above the path order.
    MakeProgram(a + "/gnome-control-center", "");
    EXPECT_EQ(os::MouseSettingsCommand(b + ":" + a),
              (std::vector<std::string>{"gnome-control-center", "mouse"}));
}

TEST(Shell, StartDetachedPassesArgumentsWithoutAShell) {
    testing_support::TempFolder folder;
    const std::string program = folder / "record-args";
    const std::string out = folder / "args";
    // The script writes to a side file and renames it, so once the awaited name exists its content
    // is complete. printf repeats its format for each argument and ends each with a bar, which
    // shows where one argument stops.
    MakeProgram(program, "printf '%s|' \"$@\" > \"" + out + ".part\" && mv \"" + out +
                             ".part\" \"" + out + "\"");
    // Quotes, a semicolon and $() reach the program as they are.
    ASSERT_TRUE(os::StartDetached({program, "a b", "x;rm -rf y", "$(id)"}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream text(out);
    std::string args((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
    EXPECT_EQ(args, "a b|x;rm -rf y|$(id)|");

    EXPECT_FALSE(os::StartDetached({folder / "missing"}));
    EXPECT_FALSE(os::StartDetached({}));
}

}  // namespace
