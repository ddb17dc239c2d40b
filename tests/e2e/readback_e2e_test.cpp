// SPDX-License-Identifier: MIT
// varokctl readback end to end, in real time: what an apply wrote to the emulated mouse comes
// back through the driver library, the report channel and the read-back sequence.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emu/emulated_mouse.h"
#include "model/profile_settings.h"
#include "tests/e2e/process_temp_dir.h"
#include "tests/e2e/profile_files.h"
#include "tools/varokctl/cmd_apply.h"
#include "tools/varokctl/cmd_readback.h"

namespace {

using e2e::ReadProfileFile;
using e2e::WriteProfileFile;

class ReadBackEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override { mouse.Reset(); }
    void TearDown() override { mouse.Reset(); }
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
};

TEST_F(ReadBackEndToEndTest, ReturnsWhatTheFirmwareHolds) {
    model::ProfileSettings written;
    written.ResetToFactory();
    written.dpiX = {8, 24, 40, 60, 100, 210, 300, 5};
    written.dpiStageEnabled = {1, 1, 1, 1, 0, 1, 1, 1};
    written.dpiStage = 4;
    written.dpiColor[2] = 0x00102030;
    written.liftOffDistance = 1;
    written.angleSnap = 1;
    written.lightMode = 5;
    written.lightBrightness = 11;
    written.lightSpeed = 2;
    written.sleepTimer = 0x3C;
    written.lightOffTimer = 9;
    written.keyDebounce = 6;
    written.lightColor = 0x00ABCDEF;
    written.reportRate = 2;
    mouse.Plug(emu::Transport::kCable);
    ASSERT_EQ(
        varokctl::ApplyProfileFile(WriteProfileFile(written, "readback-in.pro"), VAROK_APP_DIR "/"),
        0);

    const std::string out = e2e::ProcessTempDir() + "readback-out.pro";
    ASSERT_EQ(varokctl::ReadBackToFile(out, VAROK_APP_DIR "/"), 0);
    const model::ProfileSettings read = ReadProfileFile(out);
    EXPECT_EQ(read.dpiX, written.dpiX);
    EXPECT_EQ(read.dpiStageEnabled, written.dpiStageEnabled);
    EXPECT_EQ(read.dpiStage, written.dpiStage);
    EXPECT_EQ(read.dpiColor, written.dpiColor);
    EXPECT_EQ(read.liftOffDistance, 1);
    EXPECT_EQ(read.rippleControl, written.rippleControl);
    EXPECT_EQ(read.angleSnap, 1);
    EXPECT_EQ(read.motionSync, written.motionSync);
    EXPECT_EQ(read.lightMode, 5);
    EXPECT_EQ(read.lightBrightness, 11);
    EXPECT_EQ(read.lightSpeed, 2);
    EXPECT_EQ(read.sleepTimer, 0x3C);
    EXPECT_EQ(read.lightOffTimer, 9);
    EXPECT_EQ(read.keyDebounce, 6);
    EXPECT_EQ(read.lightColor, written.lightColor);
    EXPECT_EQ(read.reportRate, 2);
    EXPECT_EQ(read.Name(), u"readback-out");
    // Everything the read-back does not cover is as a factory reset leaves it.
    model::ProfileSettings factory;
    factory.ResetToFactory();
    EXPECT_EQ(read.buttons, factory.buttons);
    EXPECT_EQ(read.spareColors, factory.spareColors);
}

// Without the cable the commands take the route the device hub finds up, as the program
// does: the 2.4 GHz receiver carries an apply and a read-back; the 4K receiver takes no
// settings reports, and the apply says so, but reads back every block. The receivers' links
// live on the mouse's reports, so the mouse sends them often, also into the interface on
// which the 4K receiver answers.
TEST_F(ReadBackEndToEndTest, AReceiverCarriesWhatItCanWithoutTheCable) {
    const struct {
        emu::Transport plugged;
        int applied;
        const char* applyMessage;
    } cases[] = {
        {emu::Transport::kReceiver, 0, "varokctl: 5 reports written (2.4 GHz)\n"},
        {emu::Transport::kReceiver4k, 1,
         "varokctl: the mouse did not take every report (4K receiver): dpi, lighting, report "
         "rate, buttons\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.plugged));
        mouse.Reset();
        mouse.Plug(c.plugged);
        mouse.SetHeartbeat(100);
        model::ProfileSettings written;
        written.ResetToFactory();
        written.lightMode = 7;
        written.dpiX[1] = 40;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(varokctl::ApplyProfileFile(WriteProfileFile(written, "receiver-in.pro"),
                                             VAROK_APP_DIR "/"),
                  c.applied);
        const std::string applyErr = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(applyErr.ends_with(c.applyMessage)) << applyErr;
        if (c.applied == 0) {
            EXPECT_EQ(mouse.State().lightMode, 7);
        }

        // The mouse itself changes a setting of each block.
        mouse.ChangeLightMode(3);
        mouse.ChangeReportRate(0x02);
        mouse.PressDpiButton();
        const emu::FirmwareState held = mouse.State();
        const std::string out = e2e::ProcessTempDir() + "receiver-out.pro";
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(varokctl::ReadBackToFile(out, VAROK_APP_DIR "/"), 0);
        ::testing::internal::GetCapturedStdout();
        const model::ProfileSettings read = ReadProfileFile(out);
        EXPECT_EQ(read.lightMode, 3);
        EXPECT_EQ(read.reportRate, 2);
        EXPECT_EQ(read.dpiStage, held.currentStage);
        // 50 DPI a step: the applied 2000 DPI, or the factory's 1600 where nothing was applied.
        EXPECT_EQ(read.dpiX[1] * 50, held.stageDpi[1]);
        if (c.applied == 0) {
            EXPECT_EQ(read.dpiX[1], 40);
        }
    }
}

TEST_F(ReadBackEndToEndTest, NoMouseIsAFailure) {
    EXPECT_EQ(varokctl::ReadBackToFile("", VAROK_APP_DIR "/"), 1);
    mouse.Plug(emu::Transport::kCable);
    EXPECT_EQ(varokctl::ReadBackToFile("", "/nonexistent/"), 1);
}

}  // namespace
