// varokctl's apply and read-back through the commands themselves, on virtual time, with the
// emulated mouse behind the driver library of the application folder: what the exit code and
// the output say when the cable goes part-way.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "emu/emulated_mouse.h"
#include "model/profile_settings.h"
#include "os/clock.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/cmd_apply.h"
#include "tools/varokctl/cmd_readback.h"

namespace {

namespace fs = std::filesystem;

// A run of a command with the cable pulled at a sleep of the channel: its exit code and the
// end of its standard error.
struct Case {
    int unplugAt;
    int code;
    std::string message;
};

class VarokctlRouteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mouse.Reset();
        mouse.Plug(emu::Transport::kCable);
        os::SetProcessClock(&clock);
        char pattern[] = "/tmp/varokctl-route-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        clock.SetSleepHook({});
        os::SetProcessClock(nullptr);
        mouse.Reset();
        fs::remove_all(dir);
    }

    // Pulls the cable at the channel's `n`th sleep (each write and query waits after it);
    // 0: never.
    void UnplugAtSleep(int n) {
        sleeps = 0;
        clock.SetSleepHook([this, n](std::uint32_t) {
            if (++sleeps == n) mouse.Unplug(emu::Transport::kCable);
        });
    }

    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    os::VirtualClock clock;
    int sleeps = 0;  // the hook runs as a copy: its count lives here
    fs::path dir;
};

TEST_F(VarokctlRouteTest, ApplyFailsAndNamesWhatTheMouseDidNotTake) {
    model::ProfileSettings p;
    p.ResetToFactory();
    for (std::size_t k : {1u, 9u}) {
        p.buttons[k].function = model::kFunctionMacro;
        p.buttons[k].macroActionCount = 2;
        for (std::size_t i = 0; i < 2; ++i) {
            p.buttons[k].macroActions[i].code = 0x04;
            p.buttons[k].macroActions[i].kind = static_cast<std::uint8_t>(1 + i);
            p.buttons[k].macroActions[i].delay = 10;
        }
    }
    const fs::path file = dir / "two macros.pro";
    const auto bytes = p.ToBytes();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    // Start, DPI, lighting, report rate and buttons, then the three chunks of button 2's
    // macro: the cable goes after the first chunk of button 10's.
    const Case cases[] = {
        {0, varokctl::kExitOk, "varokctl: 7 reports written\n"},
        {9, varokctl::kExitFailed,
         "varokctl: 1 of 7 reports were not written: macro of button 10\n"},
        {3, varokctl::kExitFailed,
         "varokctl: 4 of 7 reports were not written: report rate, buttons, macro of button 2, "
         "macro of button 10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unplugAt);
        mouse.Plug(emu::Transport::kCable);
        UnplugAtSleep(c.unplugAt);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(varokctl::ApplyProfileFile(file, VAROK_APP_DIR), c.code);
        // Traces (VAROK_TRACE=1) may come first.
        EXPECT_TRUE(::testing::internal::GetCapturedStderr().ends_with(c.message)) << c.message;
    }
}

TEST_F(VarokctlRouteTest, ReadbackWritesAFileOnlyWhenEveryBlockWasAnswered) {
    // The report rate is asked and answered in three sleeps; the cable goes before the DPI
    // query.
    const Case cases[] = {
        {0, varokctl::kExitOk, ""},
        {4, varokctl::kExitFailed,
         "varokctl: the mouse did not answer: dpi, lighting; nothing written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unplugAt);
        mouse.Plug(emu::Transport::kCable);
        // Settings the mouse changed by itself, so that what is read is not the factory's.
        mouse.ChangeReportRate(0x02);
        mouse.ChangeLightMode(3);
        UnplugAtSleep(c.unplugAt);
        const fs::path file = dir / ("read " + std::to_string(c.unplugAt) + ".pro");
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(varokctl::ReadBackToFile(file, VAROK_APP_DIR), c.code);
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(err.ends_with(c.message)) << err;
        EXPECT_EQ(err.find("varokctl:") == std::string::npos, c.message.empty()) << err;
        EXPECT_EQ(out.empty(), c.code != varokctl::kExitOk);
        ASSERT_EQ(fs::exists(file), c.code == varokctl::kExitOk);
        if (c.code != varokctl::kExitOk) continue;
        model::ProfileSettings read;
        ASSERT_TRUE(varokctl::ReadProfileFile(file, read));
        EXPECT_EQ(read.reportRate, 2);
        EXPECT_EQ(read.lightMode, 3);
    }
}

}  // namespace
