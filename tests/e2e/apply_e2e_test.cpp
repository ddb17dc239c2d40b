// SPDX-License-Identifier: MIT
// varokctl apply end to end, in real time: the profile file goes through the report channel,
// the driver library loaded from the application folder and real hidapi calls into the
// emulated mouse, whose firmware then holds exactly that profile.
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "emu/emulated_mouse.h"
#include "model/profile_settings.h"
#include "tests/e2e/process_temp_dir.h"
#include "tests/e2e/profile_files.h"
#include "tools/varokctl/cmd_apply.h"

namespace {

using ::testing::ElementsAre;
using Triple = std::array<std::uint8_t, 3>;

// Sets just the code, kind and delay. The cursor offsets keep their default values, so the move
// step in TestProfile is filled in by hand.
macro::MacroAction Key(std::uint8_t code, bool press, std::uint16_t delay) {
    macro::MacroAction a;
    a.code = code;
    a.kind = press ? macro::kKindPress : macro::kKindRelease;
    a.delay = delay;
    return a;
}

// Starts from the factory state and then changes settings, so that the firmware check can tell an
// applied profile from a mouse left alone. The reset has to come first, or it would undo the
// values set here.
model::ProfileSettings TestProfile() {
    model::ProfileSettings p;
    p.ResetToFactory();
    p.SetName(u"e2e");
    p.liftOffDistance = 1;
    p.rippleControl = 0;
    p.angleSnap = 1;
    p.motionSync = 0;
    // These are table steps, not DPI, and the results expected below show two scales. Step 8 gives
    // 400 and step 100 gives 5000, which is 50 DPI a step; step 210 gives 11000 and step 300 gives
    // 20000, which is 100 DPI a step counted from 10000 at step 200. The entries cover both
    // scales.
    p.dpiX = {8, 24, 40, 60, 100, 210, 300, 0};
    // One flag per stage, with stage 0 in the lowest bit of the firmware's mask: 0x0F + 0x20 +
    // 0x40 = 0x6F. The gap at stage 4 makes a reversed or shifted mask show up.
    p.dpiStageEnabled = {1, 1, 1, 1, 0, 1, 1, 0};
    p.dpiStage = 2;
    // Red is the lowest byte, so 0x00112233 reaches the firmware as 0x33, 0x22, 0x11. Three
    // different bytes reveal a swapped order.
    p.dpiColor[0] = 0x00112233;
    p.dpiColor[7] = 0x00ABCDEF;
    p.lightMode = 1;
    p.lightBrightness = 12;
    p.lightSpeed = 3;
    p.sleepTimer = 0x3A;  // two nibbles that differ, within the page's 1-60
    p.lightOffTimer = 7;
    p.keyDebounce = 3;
    p.lightColor = 0x00445566;
    p.reportRate = 1;

    // Button 2: a macro of 60 steps, more than one block holds.
    model::ButtonSlot& longMacro = p.buttons[1];
    longMacro.function = model::kFunctionMacro;
    longMacro.macroLoopMode = 2;
    longMacro.macroLoopCount = 3;
    longMacro.macroActionCount = 60;
    // An even step presses a key and the odd step after it releases the same key. Codes wrap after
    // 26 keys: step 50 uses 0x1D, step 52 is back at 0x04. Delays run from 10 to 69, below the 100
    // from which a second delay field is needed.
    for (std::size_t i = 0; i < 60; ++i)
        longMacro.macroActions[i] = Key(static_cast<std::uint8_t>(0x04 + (i / 2) % 26), i % 2 == 0,
                                        static_cast<std::uint16_t>(10 + i));
    // Button 3: a short macro with a long delay and a cursor move.
    model::ButtonSlot& shortMacro = p.buttons[2];
    shortMacro.function = model::kFunctionMacro;
    // The loop count is deliberately not set for this macro; the test checks how that is sent.
    shortMacro.macroActionCount = 3;
    shortMacro.macroActions[0] = Key(0x05, true, 250);
    shortMacro.macroActions[1].code = macro::kMoveCode;
    shortMacro.macroActions[1].kind = macro::kKindMove;
    shortMacro.macroActions[1].delay = 20;
    shortMacro.macroActions[1].x = -5;
    shortMacro.macroActions[1].y = 300;
    shortMacro.macroActions[2] = Key(0x05, false, 0);
    // Button 4: Ctrl+A.
    p.buttons[3].function = model::kFunctionKeyCombo;
    p.buttons[3].keyModifiers = 0x01;
    p.buttons[3].keyCode = 0x04;
    return p;
}

using e2e::WriteProfileFile;

class ApplyEndToEndTest : public ::testing::Test {
  protected:
    // The emulated mouse is one instance for the whole process, so it is reset on both sides of a
    // test. Nothing is plugged in after a reset, which the missing-mouse test relies on.
    void SetUp() override { mouse.Reset(); }
    void TearDown() override { mouse.Reset(); }
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
};

TEST_F(ApplyEndToEndTest, FirmwareHoldsExactlyTheAppliedProfile) {
    mouse.Plug(emu::Transport::kCable);
    const std::string file = WriteProfileFile(TestProfile(), "e2e.pro");
    ASSERT_EQ(varokctl::ApplyProfileFile(file, VAROK_APP_DIR "/"), 0);
    // Checked apart from the return code: a report the firmware refused shows here even if the
    // command claimed success.
    EXPECT_EQ(mouse.RejectedReports(), 0u);

    const emu::FirmwareState s = mouse.State();
    EXPECT_EQ(s.liftOffDistance, 1);
    EXPECT_EQ(s.rippleControl, 0);
    EXPECT_EQ(s.angleSnap, 1);
    EXPECT_EQ(s.motionSync, 0);
    EXPECT_EQ(s.stageMask, 0x6F);
    EXPECT_THAT(s.stageDpi, ElementsAre(400, 1200, 2000, 3000, 5000, 11000, 20000, 0));
    EXPECT_EQ(s.currentStage, 2);
    EXPECT_EQ(s.stageColour[0], (emu::Rgb{0x33, 0x22, 0x11}));
    EXPECT_EQ(s.stageColour[1], (emu::Rgb{0x00, 0xFF, 0x00}));
    EXPECT_EQ(s.stageColour[7], (emu::Rgb{0xEF, 0xCD, 0xAB}));
    EXPECT_EQ(s.lightMode, 1);
    EXPECT_EQ(s.lightBrightness, 12);
    EXPECT_EQ(s.lightSpeed, 3);
    EXPECT_EQ(s.sleepTimer, 0x3A);
    EXPECT_EQ(s.lightOffTimer, 7);
    EXPECT_EQ(s.keyDebounce, 3);
    EXPECT_EQ(s.lightColour, (emu::Rgb{0x66, 0x55, 0x44}));
    EXPECT_EQ(s.reportRateCode, 0x04);

    // Factory functions elsewhere: left, -, -, Ctrl+A, forward, off x4, DPI cycle, off x6,
    // scroll up, scroll down.
    const std::array<Triple, 18> buttons = {{{0x02, 0, 0},
                                             {0x12, 0, 5},
                                             {0x12, 0, 9},
                                             {0x11, 1, 4},
                                             {0x06, 0, 0},
                                             {0x01, 0, 0},
                                             {0x01, 0, 0},
                                             {0x01, 0, 0},
                                             {0x01, 0, 0},
                                             {0x0D, 0, 0},
                                             {0x01, 0, 0},
                                             {0x01, 0, 0},
                                             {0x01, 0, 0},
                                             {0x01, 0, 0},
                                             {0x01, 0, 0},
                                             {0x01, 0, 0},
                                             {0x09, 0, 0},
                                             {0x0A, 0, 0}}};
    // For the two macro buttons the third byte is the number of the macro's first block, 5 and 9,
    // as in the block lists below. For the key combination the bytes after 0x11 are the modifier
    // and the key code.
    for (std::size_t k = 0; k < 18; ++k) EXPECT_EQ(s.buttons[k], buttons[k]) << "button " << k;

    const emu::StoredMacro longMacro = mouse.MacroOfButton(1);
    EXPECT_TRUE(longMacro.complete);
    EXPECT_THAT(longMacro.blocks, ElementsAre(5, 6));
    EXPECT_EQ(longMacro.loopMode, 2);
    EXPECT_EQ(longMacro.loopCount, 3);
    ASSERT_EQ(longMacro.steps.size(), 60u);
    for (std::size_t i = 0; i < 60; ++i) {
        // The second field is true for a release, the opposite sense of the press argument of Key,
        // hence the odd steps here.
        const emu::MacroStep want{static_cast<std::uint8_t>(0x04 + (i / 2) % 26),
                                  i % 2 == 1,
                                  static_cast<std::uint8_t>(10 + i),
                                  0,
                                  0,
                                  0};
        EXPECT_EQ(longMacro.steps[i], want) << "step " << i;
    }

    const emu::StoredMacro shortMacro = mouse.MacroOfButton(2);
    EXPECT_TRUE(shortMacro.complete);
    EXPECT_THAT(shortMacro.blocks, ElementsAre(9));
    EXPECT_EQ(shortMacro.loopCount, 1);  // a count of 0 goes out as 1
    ASSERT_EQ(shortMacro.steps.size(), 3u);
    // The firmware holds a delay as a remainder and a count of hundreds: 250 is 2 * 100 + 50, so
    // the fields are 50 and 2.
    EXPECT_EQ(shortMacro.steps[0], (emu::MacroStep{0x05, false, 50, 2, 0, 0}));
    EXPECT_EQ(shortMacro.steps[1], (emu::MacroStep{0xF6, false, 20, 0, -5, 300}));
    // A delay of 0 arrives as 1.
    EXPECT_EQ(shortMacro.steps[2], (emu::MacroStep{0x05, true, 1, 0, 0, 0}));
}

// Each call has one thing missing: first the mouse, then the driver library, then the profile
// file. The last has its own code, 2. The mouse is plugged in before the second call so that the
// driver folder alone can be the cause.
TEST_F(ApplyEndToEndTest, MissingMouseOrDriverFailsWithCodeOne) {
    const std::string file = WriteProfileFile(TestProfile(), "nomouse.pro");
    EXPECT_EQ(varokctl::ApplyProfileFile(file, VAROK_APP_DIR "/"), 1);
    mouse.Plug(emu::Transport::kCable);
    EXPECT_EQ(varokctl::ApplyProfileFile(file, "/nonexistent/"), 1);
    EXPECT_EQ(varokctl::ApplyProfileFile(e2e::ProcessTempDir() + "missing.pro", VAROK_APP_DIR "/"),
              2);
    EXPECT_TRUE(mouse.Writes().empty());
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST_F(ApplyEndToEndTest, CommandWithTheEmulationPreloadedAndNoMouseSaysSo) {
    // A sanitizer runtime must come first in the process, before any preload.
    if (kSanitized) GTEST_SKIP() << "preloading is not possible under a sanitizer";
    const std::string file = WriteProfileFile(TestProfile(), "cli.pro");
    const std::string err = e2e::ProcessTempDir() + "cli.err";
    const std::string command = "LD_PRELOAD=" VAROK_APP_DIR "/libvarok_emu.so " VAROK_APP_DIR
                                "/varokctl apply " +
                                file + " 2>" + err;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, and WEXITSTATUS has a meaning only after a normal exit.
    // The shell reports 127 for a command it cannot find, so the 1 expected next is not mistaken
    // for that.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(err);
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function instead of a string.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(text, ::testing::HasSubstr("no route reaches the mouse"));
}

}  // namespace
