// SPDX-License-Identifier: MIT
// The hook library as the program loads it, under a private X server: keys and buttons typed
// with xdotool or injected through XTest must reach the window that installed the hook as
// Windows virtual keys and mouse messages, and nothing may reach it outside installhook ...
// removehook. The capture runs on the library's own thread: a test that needs a key taken
// before it goes on waits (briefly, in real time) for it to arrive; otherwise removehook hands
// over everything the server reported before it, which makes the lists exact.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "macro/key_code_table.h"
#include "os/keyboard_layout.h"
#include "os/message.h"
#include "os/message_queue.h"
#include "os/trace.h"
#include "platform/hook_library.h"
#include "tests/x11/private_x_server.h"

// Last: Xlib's macros (None, Bool, True) would break the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

using testing_support::OnPath;
using testing_support::RunToEnd;
using testing_support::Spawn;
using testing_support::XServer;

using Event = std::pair<os::WParam, os::LParam>;
using Events = std::vector<Event>;

constexpr const char* kNoXvfb = "Xvfb is not installed (scripts/setup-deps --tests installs it)";

// Keys and buttons as a keyboard and a mouse on the server would send them.
class Injector {
  public:
    explicit Injector(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
    ~Injector() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    bool Ok() {
        int event = 0, error = 0, major = 0, minor = 0;
        return display_ != nullptr && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }
    // `evdev`: the key's evdev code, which fixes its position on the keyboard.
    void Tap(unsigned evdev) {
        XTestFakeKeyEvent(display_, evdev + 8, True, CurrentTime);
        XTestFakeKeyEvent(display_, evdev + 8, False, CurrentTime);
    }
    void Click(unsigned button) {
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
    }
    void LockGroup(unsigned group) { XkbLockGroup(display_, XkbUseCoreKbd, group); }
    // Returns once the server has handled everything injected so far.
    void Sync() { XSync(display_, False); }

  private:
    Display* display_;
};

struct Recorder : os::MessageTarget {
    std::vector<os::Message> messages;
    os::LResult HandleMessage(std::uint32_t m, os::WParam w, os::LParam l) override {
        messages.push_back({0, m, w, l});
        return 0;
    }
    Events HookEvents() const {
        Events out;
        for (const os::Message& m : messages) {
            if (m.message == platform::kMsgHookEvent) out.emplace_back(m.wParam, m.lParam);
        }
        return out;
    }
};

Events PressAndRelease(os::WParam virtualKey) {
    return {{virtualKey, 0}, {virtualKey, 1}};
}

class HookTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!OnPath("Xvfb")) return;
        server_ = new XServer;
        if (!server_->Start()) return;
        setenv("DISPLAY", server_->Name().c_str(), 1);
        injector_ = new Injector(server_->Name());
    }
    static void TearDownTestSuite() {
        delete injector_;
        injector_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        if (!OnPath("Xvfb")) GTEST_SKIP() << kNoXvfb;
        ASSERT_FALSE(server_->Name().empty()) << "Xvfb did not start";
        ASSERT_TRUE(injector_->Ok()) << "no XTest on " << server_->Name();
        ASSERT_TRUE(SetLayout("us"));
        ASSERT_TRUE(library.LoadFrom(VAROK_APP_DIR "/"));
        const platform::HookEntryPoints& h = hooks();
        ASSERT_TRUE(h.installmousehook && h.removemousehook && h.enablemousehook && h.installhook &&
                    h.removehook && h.enablehook && h.mousewheelenable);
        window = os::CreateWindowHandle(&recorder, queue);
        // As the program leaves the library between two captures.
        hooks().enablehook(1);
        hooks().enablemousehook(0);
        hooks().mousewheelenable(1);
    }
    void TearDown() override {
        if (library.IsLoaded()) hooks().removehook();
        library.Unload();
        if (window != 0) os::DestroyWindowHandle(window);
    }

    const platform::HookEntryPoints& hooks() const { return library.EntryPoints(); }
    Injector& inject() { return *injector_; }

    static bool SetLayout(const std::string& layout) {
        return RunToEnd({"setxkbmap", "-display", server_->Name(), "-rules", "evdev", "-model",
                         "pc105", "-layout", layout});
    }

    // Ends the capture, which hands over what the server reported before, and delivers it.
    Events RemoveAndCollect() {
        hooks().removehook();
        queue.DispatchPending();
        Events out = recorder.HookEvents();
        recorder.messages.clear();
        return out;
    }

    // Runs the window's queue until `count` hook events have arrived or two seconds have
    // passed.
    bool WaitForEvents(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (recorder.HookEvents().size() < count &&
               std::chrono::steady_clock::now() < deadline) {
            queue.DispatchPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return recorder.HookEvents().size() >= count;
    }

    static XServer* server_;
    static Injector* injector_;
    platform::HookLibrary library;
    os::MessageQueue queue;
    Recorder recorder;
    os::WindowHandle window = 0;
};

XServer* HookTest::server_ = nullptr;
Injector* HookTest::injector_ = nullptr;

TEST_F(HookTest, TypedKeysArriveAsTheVirtualKeysOfTheLettersOnEachLayout) {
    ASSERT_TRUE(OnPath("xdotool")) << "xdotool is not installed (scripts/setup-deps --tests)";
    // On the French layout these letters sit on the US Q, W and ; keys.
    for (const char* layout : {"us", "fr"}) {
        ASSERT_TRUE(SetLayout(layout));
        ASSERT_EQ(hooks().installhook(window), 1);
        hooks().enablehook(1);
        ASSERT_TRUE(RunToEnd({"xdotool", "key", "a", "z", "m"}));
        ASSERT_TRUE(WaitForEvents(6)) << layout;
        Events expected;
        for (os::WParam vk : {'A', 'Z', 'M'}) {
            const Events e = PressAndRelease(vk);
            expected.insert(expected.end(), e.begin(), e.end());
        }
        EXPECT_EQ(RemoveAndCollect(), expected) << layout;
    }
}

TEST_F(HookTest, KeysAreTheLayoutsVirtualKeysAndTranslateBackToTheirPosition) {
    std::vector<std::string> traces;
    os::SetTraceSink([&](const std::string& line) { traces.push_back(line); });
    // Evdev code; the virtual key on "us" and on "fr" (0: whichever the layout gives, as long
    // as it translates back to the key's position); the HID usage of the position (0: none to
    // check).
    struct Row {
        unsigned evdev;
        os::WParam us;
        os::WParam fr;
        std::uint8_t usage;
    };
    const Row rows[] = {
        {16, 'Q', 'A', 0x14},     // Q, A on "fr"
        {30, 'A', 'Q', 0x04},     // A, Q on "fr"
        {17, 'W', 'Z', 0x1A},     // W, Z on "fr"
        {44, 'Z', 'W', 0x1D},     // Z, W on "fr"
        {39, 0xBA, 'M', 0x33},    // ;, M on "fr"
        {50, 'M', 0xBC, 0x10},    // M, comma on "fr"
        {2, '1', '1', 0x1E},      // 1, & with a shifted 1 on "fr"
        {11, '0', '0', 0x27},     // 0
        {12, 0xBD, 0, 0x2D},      // -, ) on "fr"
        {26, 0xDB, 0, 0x2F},      // [, a dead circumflex on "fr"
        {53, 0xBF, 0, 0x38},      // /, ! on "fr"
        {86, 0xE2, 0xE2, 0},      // the key beside left Shift (the key table has no usage)
        {42, 0xA0, 0xA0, 0xE1},   // left Shift
        {54, 0xA1, 0xA1, 0xE5},   // right Shift
        {29, 0xA2, 0xA2, 0xE0},   // left Ctrl
        {56, 0xA4, 0xA4, 0xE2},   // left Alt
        {100, 0xA5, 0xA5, 0xE6},  // right Alt, AltGr on "fr"
        {125, 0x5B, 0x5B, 0xE3},  // left Windows key
        {1, 0x1B, 0x1B, 0x29},    // Escape
        {28, 0x0D, 0x0D, 0x28},   // Enter
        {96, 0x0D, 0x0D, 0x28},   // keypad Enter is Enter, as on Windows
        {57, 0x20, 0x20, 0x2C},   // Space
        {59, 0x70, 0x70, 0x3A},   // F1
        {88, 0x7B, 0x7B, 0x45},   // F12
        {103, 0x26, 0x26, 0x52},  // Up
        {111, 0x2E, 0x2E, 0x4C},  // Delete
        {79, 0x61, 0x61, 0x59},   // keypad 1
    };
    // Keys with no Windows virtual key are left out rather than reported as key 0.
    constexpr unsigned kMute = 113, kF13 = 183;
    for (const char* layout : {"us", "fr"}) {
        const bool fr = std::string(layout) == "fr";
        ASSERT_TRUE(SetLayout(layout));
        ASSERT_EQ(hooks().installhook(window), 1);
        for (const Row& r : rows) inject().Tap(r.evdev);
        inject().Tap(kMute);
        inject().Tap(kF13);
        inject().Sync();
        const Events got = RemoveAndCollect();
        ASSERT_EQ(got.size(), 2 * std::size(rows)) << layout;
        const auto session = os::KeyboardLayout::FromSession();
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            const Row& r = rows[i];
            const os::WParam vk = got[2 * i].first;
            EXPECT_EQ(got[2 * i], Event(vk, 0)) << layout << " key " << r.evdev;
            EXPECT_EQ(got[2 * i + 1], Event(vk, 1)) << layout << " key " << r.evdev;
            const os::WParam want = fr ? r.fr : r.us;
            if (want != 0) {
                EXPECT_EQ(vk, want) << layout << " key " << r.evdev;
            }
            if (r.usage != 0) {
                EXPECT_EQ(
                    macro::VirtualKeyToUsage(static_cast<std::uint32_t>(vk), session.get()).usage,
                    r.usage)
                    << layout << " key " << r.evdev;
            }
        }
    }
    os::SetTraceSink(nullptr);
    // A key logger while it runs: nothing it saw goes to the trace.
    EXPECT_TRUE(traces.empty()) << (traces.empty() ? "" : traces.front());
}

TEST_F(HookTest, ALayoutSwitchWhileInstalledAppliesFromTheNextKey) {
    constexpr unsigned kQ = 16;
    ASSERT_TRUE(SetLayout("us,fr"));
    ASSERT_EQ(hooks().installhook(window), 1);
    // Each key has been taken before the user switches: the layout is read again when the
    // capture takes the first key after a switch.
    inject().Tap(kQ);
    inject().Sync();
    ASSERT_TRUE(WaitForEvents(2));
    // To the second group, then another keymap.
    inject().LockGroup(1);
    inject().Tap(kQ);
    inject().Sync();
    ASSERT_TRUE(WaitForEvents(4));
    ASSERT_TRUE(SetLayout("us"));
    inject().Tap(kQ);
    inject().Sync();
    Events expected;
    for (os::WParam vk : {'Q', 'A', 'Q'}) {
        for (const Event& e : PressAndRelease(vk)) expected.push_back(e);
    }
    EXPECT_EQ(RemoveAndCollect(), expected);
}

TEST_F(HookTest, MouseButtonsOnlyWhileEnabledAndNoWheelAfterItIsSwitchedOff) {
    constexpr unsigned kA = 30;
    struct Phase {
        const char* name;
        bool mouse;
        bool wheel;
        Events expected;  // for a tap of A, then a click of each of buttons 1 to 9
    };
    const Events buttons = {{0x201, 0}, {0x202, 0}, {0x207, 0}, {0x208, 0}, {0x204, 0},
                            {0x205, 0}, {0x20B, 1}, {0x20C, 1}, {0x20B, 2}, {0x20C, 2}};
    const Events wheel = {{0x20A, 120}, {0x20A, -120}, {0x20E, -120}, {0x20E, 120}};
    auto join = [](std::initializer_list<Events> parts) {
        Events out;
        for (const Events& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    const Events key = PressAndRelease('A');
    const Events firstThree(buttons.begin(), buttons.begin() + 6);
    const Events sideButtons(buttons.begin() + 6, buttons.end());
    const Phase phases[] = {
        {"mouse off", false, true, key},
        {"wheel off", true, false, join({key, buttons})},
        {"wheel on", true, true, join({key, firstThree, wheel, sideButtons})},
    };
    for (const Phase& p : phases) {
        ASSERT_EQ(hooks().installhook(window), 1);
        hooks().enablemousehook(p.mouse ? 1 : 0);
        hooks().mousewheelenable(p.wheel ? 1 : 0);
        inject().Tap(kA);
        for (unsigned b = 1; b <= 9; ++b) inject().Click(b);
        inject().Sync();
        EXPECT_EQ(RemoveAndCollect(), p.expected) << p.name;
    }
    // The recorder's stop switches mouse buttons off through removemousehook as well.
    ASSERT_EQ(hooks().installhook(window), 1);
    hooks().enablemousehook(1);
    hooks().removemousehook();
    inject().Click(1);
    inject().Tap(kA);
    inject().Sync();
    EXPECT_EQ(RemoveAndCollect(), key);
}

TEST_F(HookTest, NothingArrivesAfterEnablehookZeroOrAfterRemovehook) {
    constexpr unsigned kA = 30, kB = 48, kC = 46;
    ASSERT_EQ(hooks().installhook(window), 1);
    hooks().enablemousehook(1);
    hooks().enablehook(0);
    inject().Tap(kA);
    inject().Click(1);
    inject().Sync();
    EXPECT_EQ(RemoveAndCollect(), Events{}) << "after enablehook(0)";

    hooks().enablehook(1);
    ASSERT_EQ(hooks().installhook(window), 1);
    inject().Tap(kA);
    inject().Sync();
    EXPECT_EQ(RemoveAndCollect(), PressAndRelease('A'));

    // Removed: B reaches nobody, neither this window nor the next one to install the hook.
    inject().Tap(kB);
    inject().Click(1);
    inject().Sync();
    Recorder other;
    const os::WindowHandle otherWindow = os::CreateWindowHandle(&other, queue);
    ASSERT_EQ(hooks().installhook(otherWindow), 1);
    inject().Tap(kC);
    inject().Sync();
    hooks().removehook();
    queue.DispatchPending();
    EXPECT_EQ(recorder.HookEvents(), Events{});
    EXPECT_EQ(other.HookEvents(), PressAndRelease('C'));
    os::DestroyWindowHandle(otherWindow);
}

TEST_F(HookTest, WithoutAnX11DisplayInstallhookDoesNothing) {
    const std::string display = server_->Name();
    struct Case {
        const char* name;
        std::optional<std::string> display;  // nullopt: unset
        bool withWindow;
    };
    const Case cases[] = {
        {"DISPLAY unset", std::nullopt, true},
        {"DISPLAY empty", "", true},
        {"no server there", ":64999", true},
        {"no window", display, false},
    };
    for (const Case& c : cases) {
        if (c.display) {
            setenv("DISPLAY", c.display->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        EXPECT_EQ(hooks().installhook(c.withWindow ? window : 0), 0) << c.name;
        hooks().enablehook(1);
        inject().Tap(30);
        inject().Sync();
        EXPECT_EQ(RemoveAndCollect(), Events{}) << c.name;
    }
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(hooks().installhook(window), 1);
}

TEST_F(HookTest, AServerThatGoesAwayEndsTheCaptureAndNotTheProgram) {
    const std::string display = server_->Name();
    XServer doomed;
    ASSERT_TRUE(doomed.Start());
    setenv("DISPLAY", doomed.Name().c_str(), 1);
    ASSERT_EQ(hooks().installhook(window), 1);
    doomed.Stop();
    // Reaching the next line at all is the point: Xlib would end the process by default.
    hooks().removehook();
    setenv("DISPLAY", display.c_str(), 1);
    ASSERT_EQ(hooks().installhook(window), 1);
    inject().Tap(30);
    inject().Sync();
    EXPECT_EQ(RemoveAndCollect(), PressAndRelease('A'));
}

// The program resolves seven names; a static library linked in must not add to them.
TEST(HookExportsTest, OnlyTheSevenEntryPointsAreExported) {
    if (!OnPath("nm")) GTEST_SKIP() << "nm is not installed";
    const std::string path = std::string(VAROK_APP_DIR "/") + platform::kHookLibraryFile;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen(("nm -D --defined-only " + path).c_str(), "r"),
                                              pclose);
    ASSERT_NE(out, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, out.get()) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        // The linker's own markers (__bss_start, _edata, _end) are no entry points.
        if (fields >> address >> type >> name && !name.starts_with('_')) names.insert(name);
    }
    const std::set<std::string> expected = {"enablehook",       "enablemousehook",  "installhook",
                                            "installmousehook", "mousewheelenable", "removehook",
                                            "removemousehook"};
    EXPECT_EQ(names, expected);
}

}  // namespace
