// SPDX-License-Identifier: MIT
// The layout follower under a private X server: what the user switches to while the program
// runs (another layout with setxkbmap, another group of a two-layout keymap) becomes the
// current layout soon after, and nothing changes it once the follower has stopped. The
// follower reads on its own thread, so each step waits, briefly and in real time, for it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "os/keyboard_layout.h"
#include "os/keyboard_layout_follower.h"
#include "tests/x11/private_x_server.h"

// Last: Xlib's macros (None, Bool, True) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

using os::KeyboardLayout;
using testing_support::OnPath;
using testing_support::RunToEnd;
using testing_support::XServer;

class KeyboardLayoutFollowerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("setxkbmap"))
            GTEST_SKIP()
                << "Xvfb or setxkbmap is not installed (scripts/setup-deps --tests installs them)";
        ASSERT_TRUE(server_.Start()) << "Xvfb did not start";
        setenv("DISPLAY", server_.Name().c_str(), 1);
        ASSERT_TRUE(SetLayout("us"));
    }
    void TearDown() override {
        follower_.Stop();
        unsetenv("DISPLAY");
        KeyboardLayout::SetCurrent(nullptr);
    }
    bool SetLayout(const std::string& layout) {
        return RunToEnd({"setxkbmap", "-display", server_.Name(), "-rules", "evdev", "-model",
                         "pc105", "-layout", layout});
    }
    // Where the current layout puts the key of VK 'A' (0x1E on "us", 0x10 on "fr").
    static std::uint32_t KeyOfA() { return KeyboardLayout::Current()->VirtualKeyToScanCode('A'); }
    // Waits up to two seconds for the current layout to put VK 'A' at `scan`.
    static bool AWillBeAt(std::uint32_t scan) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (KeyOfA() != scan) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    XServer server_;
    os::KeyboardLayoutFollower follower_;
};

TEST_F(KeyboardLayoutFollowerTest, TheCurrentLayoutIsTheOneTheUserSwitchedTo) {
    // A layout chosen before is replaced by the server's at the start.
    KeyboardLayout::SetCurrent(KeyboardLayout::FromNames("fr"));
    ASSERT_TRUE(follower_.Start());
    EXPECT_EQ(KeyOfA(), 0x1Eu);

    ASSERT_TRUE(SetLayout("fr"));
    EXPECT_TRUE(AWillBeAt(0x10)) << "setxkbmap fr";

    // Two layouts in one keymap: the group in force decides.
    ASSERT_TRUE(SetLayout("us,fr"));
    EXPECT_TRUE(AWillBeAt(0x1E)) << "us,fr in its first group";
    Display* display = XOpenDisplay(server_.Name().c_str());
    ASSERT_NE(display, nullptr);
    XkbLockGroup(display, XkbUseCoreKbd, 1);
    XSync(display, False);
    EXPECT_TRUE(AWillBeAt(0x10)) << "us,fr in its second group";
    XCloseDisplay(display);

    // Stopped, it keeps the last layout it read.
    follower_.Stop();
    EXPECT_FALSE(follower_.IsFollowing());
    ASSERT_TRUE(SetLayout("us"));
    EXPECT_EQ(KeyOfA(), 0x10u);
}

TEST(KeyboardLayoutFollowerWithoutDisplayTest, NothingRunsAndTheLayoutStays) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    unsetenv("DISPLAY");
    const auto fr = KeyboardLayout::FromNames("fr");
    KeyboardLayout::SetCurrent(fr);
    os::KeyboardLayoutFollower follower;
    EXPECT_FALSE(follower.Start());
    EXPECT_FALSE(follower.IsFollowing());
    EXPECT_EQ(KeyboardLayout::Current(), fr);
    KeyboardLayout::SetCurrent(nullptr);
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
