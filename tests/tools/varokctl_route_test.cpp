// SPDX-License-Identifier: MIT
// varokctl's apply and read-back through the commands themselves, on virtual time, with the
// emulated mouse behind the driver library of the application folder: what the exit code and
// the output say when the cable goes part-way.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "emu/emulated_mouse.h"
#include "model/profile_settings.h"
#include "model/profile_store.h"
#include "os/clock.h"
#include "tests/emu/private_bus.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/cmd_apply.h"
#include "tools/varokctl/cmd_readback.h"
#include "tools/varokctl/cmd_select.h"
#include "tools/varokctl/cmd_set.h"
#include "tools/varokctl/cmd_status.h"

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

    // varokctl readback into `file`: its exit code `code`, its standard error ending in
    // `message`, and the file written exactly when it succeeds. True when `read` holds the file.
    bool Readback(const fs::path& file, int code, const std::string& message,
                  model::ProfileSettings& read) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(varokctl::ReadBackToFile(file, VAROK_APP_DIR), code);
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(err.ends_with(message)) << err;
        EXPECT_EQ(err.find("varokctl:") == std::string::npos, message.empty()) << err;
        EXPECT_EQ(out.empty(), code != varokctl::kExitOk);
        EXPECT_EQ(fs::exists(file), code == varokctl::kExitOk);
        return code == varokctl::kExitOk && varokctl::ReadProfileFile(file, read);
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
        {0, varokctl::kExitOk, "varokctl: 7 reports written (cable)\n"},
        {9, varokctl::kExitFailed,
         "varokctl: the mouse did not take every report (cable): macro of button 10\n"},
        {3, varokctl::kExitFailed,
         "varokctl: the mouse did not take every report (cable): report rate, buttons, macro of "
         "button 2, macro of button 10\n"},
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

// A file an import would refuse goes no further to the mouse: here the left click, gone to
// the right button, would be the mouse's last.
TEST_F(VarokctlRouteTest, ApplyRefusesAProfileThatBreaksTheRulesOfAnEdit) {
    model::ProfileSettings p;
    p.ResetToFactory();
    p.buttons[0].function = p.buttons[1].function;
    const fs::path file = dir / "no left click.pro";
    const auto bytes = p.ToBytes();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    mouse.Plug(emu::Transport::kCable);
    const std::uint64_t before = mouse.LastReportSequence();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(varokctl::ApplyProfileFile(file, VAROK_APP_DIR), varokctl::kExitBadInput);
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("is refused, nothing was written to the mouse"), std::string::npos)
        << error;
    EXPECT_TRUE(mouse.ReportsSince(before).empty());
}

// The route named is the one the reports took, and the count is of the reports it took: the
// cable keeps the reports while Bluetooth is up beside it, and Bluetooth alone carries every
// report but the report rate's.
TEST_F(VarokctlRouteTest, ApplyNamesTheRouteTheReportsTookAndCountsOnlyThoseWritten) {
    ASSERT_FALSE(tests::PrivateSystemBus().empty()) << "dbus-daemon could not be started";
    model::ProfileSettings p;
    p.ResetToFactory();
    const fs::path file = dir / "factory.pro";
    const auto bytes = p.ToBytes();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const struct {
        bool cable;
        emu::Transport taking;
        std::size_t written;
        const char* message;
    } cases[] = {
        // Start, DPI, lighting, report rate and buttons.
        {true, emu::Transport::kCable, 5, "varokctl: 5 reports written (cable)\n"},
        {false, emu::Transport::kBluetooth, 4, "varokctl: 4 reports written (Bluetooth)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.cable) {
            mouse.Plug(emu::Transport::kCable);
        } else {
            mouse.Unplug(emu::Transport::kCable);
        }
        mouse.Plug(emu::Transport::kBluetooth);
        const std::uint64_t before = mouse.LastReportSequence();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(varokctl::ApplyProfileFile(file, VAROK_APP_DIR), varokctl::kExitOk);
        const std::string error = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(error.ends_with(c.message)) << error;
        const auto received = mouse.ReportsSince(before);
        EXPECT_EQ(received.size(), c.written);
        for (const auto& r : received) EXPECT_EQ(r.transport, c.taking);
        mouse.Unplug(emu::Transport::kBluetooth);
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
        model::ProfileSettings read;
        if (!Readback(file, c.code, c.message, read)) continue;
        EXPECT_EQ(read.reportRate, 2);
        EXPECT_EQ(read.lightMode, 3);
    }
}

// Over Bluetooth the worker only sends the query; the mouse's one answer, which holds every
// block, comes afterwards as a notification, and the command waits for it. On a link whose MTU
// cuts the answer short, the blocks it does not reach were not answered. In real time (about
// 2 s each): the subscription waits on the link's timer and the answer on the bus.
TEST_F(VarokctlRouteTest, ReadbackOverBluetoothWaitsForTheMousesAnswer) {
    ASSERT_FALSE(tests::PrivateSystemBus().empty()) << "dbus-daemon could not be started";
    os::SetProcessClock(nullptr);
    mouse.Unplug(emu::Transport::kCable);
    mouse.Plug(emu::Transport::kBluetooth);
    mouse.ChangeLightMode(5);
    struct BleCase {
        std::size_t mtu;
        int code;
        std::string message;
    };
    const BleCase cases[] = {
        {0, varokctl::kExitOk, ""},
        {23, varokctl::kExitFailed,
         "varokctl: the mouse did not answer: dpi, lighting; nothing written\n"},
    };
    for (const BleCase& c : cases) {
        SCOPED_TRACE(c.mtu);
        mouse.SetBluetoothMtu(c.mtu);
        const fs::path file = dir / ("bluetooth " + std::to_string(c.mtu) + ".pro");
        model::ProfileSettings read;
        if (!Readback(file, c.code, c.message, read)) continue;
        EXPECT_EQ(read.lightMode, 5);
    }
}

// select without the program: the store's current index is saved first, then the profile
// goes to the mouse as an apply sends it; a mouse that is not there is told, not hidden.
TEST_F(VarokctlRouteTest, SelectSavesTheCurrentIndexAndWritesTheProfileToTheMouse) {
    model::ProfileList list;
    for (std::int32_t mode : {0, 5, 2}) {
        auto p = std::make_unique<model::ProfileSettings>();
        p->ResetToFactory();
        p->SetName(u"P" + std::u16string(1, static_cast<char16_t>(u'0' + mode)));
        p->lightMode = mode;
        list.push_back(std::move(p));
    }
    model::StoreHeader header;
    const std::string data = dir / "Data/";
    ASSERT_TRUE(model::ProfileStore(data).SaveStore(list, header));
    ASSERT_EQ(::setenv("VAROK_DATA_DIR", data.c_str(), 1), 0);
    auto currentOnDisk = [&] {
        model::ProfileList l;
        model::StoreHeader h;
        EXPECT_TRUE(model::ProfileStore(data).ReadStore(l, h));
        return h.currentIndex;
    };

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(varokctl::SelectProfile(1, VAROK_APP_DIR), varokctl::kExitOk);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1\tP5\n");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(currentOnDisk(), 1);
    EXPECT_EQ(mouse.State().lightMode, 5);

    // No profile 3: nothing saved, nothing sent.
    mouse.ClearWrites();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(varokctl::SelectProfile(3, VAROK_APP_DIR), varokctl::kExitBadInput);
    EXPECT_TRUE(::testing::internal::GetCapturedStderr().ends_with(
        "varokctl: there is no profile 3 (the store holds 3)\n"));
    EXPECT_EQ(currentOnDisk(), 1);
    EXPECT_TRUE(mouse.Writes().empty());

    // The cable goes after the start report: the selection stays saved and the exit says the
    // mouse did not take it.
    UnplugAtSleep(1);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(varokctl::SelectProfile(2, VAROK_APP_DIR), varokctl::kExitFailed);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(::testing::internal::GetCapturedStderr().ends_with(
        "varokctl: profile 2 is current in the store but not on the mouse\n"));
    EXPECT_EQ(currentOnDisk(), 2);
    EXPECT_EQ(mouse.State().lightMode, 5);
    ::unsetenv("VAROK_DATA_DIR");
}

// status without the program: the cable's device is there only while attached, a receiver's
// whether or not the mouse is linked to it; a quote in a profile's name stays JSON.
TEST_F(VarokctlRouteTest, StatusWithoutTheProgramSaysWhatItCanSeeOfTheMouse) {
    const std::string data = dir / "Data/";
    ASSERT_EQ(::setenv("VAROK_DATA_DIR", data.c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1), 0);
    mouse.Plug(emu::Transport::kReceiver);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(varokctl::PrintStatus(false), varokctl::kExitOk);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "cable\tup\n2.4 GHz\tplugged\n4K\tdown\nbluetooth\tdown\nbattery\tunknown\n"
              "profile\tnone\n");

    model::ProfileList list;
    for (std::u16string_view name : {u"A", u"say \"hi\""}) {
        list.push_back(std::make_unique<model::ProfileSettings>());
        list.back()->ResetToFactory();
        list.back()->SetName(name);
    }
    model::StoreHeader header;
    header.currentIndex = 1;
    EXPECT_TRUE(model::ProfileStore(data).SaveStore(list, header));
    mouse.Unplug(emu::Transport::kCable);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(varokctl::PrintStatus(true), varokctl::kExitOk);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "{\"program\": false, \"cable\": \"down\", \"2.4ghz\": \"plugged\", \"4k\": "
              "\"down\", \"bluetooth\": \"down\", \"battery\": null, \"profile\": {\"index\": 1, "
              "\"name\": \"say \\\"hi\\\"\"}}\n");
    ::unsetenv("VAROK_DATA_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
}

// Bluetooth is up only when BlueZ offers the route to the mouse whose HID device the kernel
// lists; otherwise status says what is missing, as an apply over it would fail.
TEST_F(VarokctlRouteTest, StatusSaysWhatTheBluetoothRouteLacks) {
    const std::string bus = tests::PrivateSystemBus();
    ASSERT_FALSE(bus.empty()) << "dbus-daemon could not be started";
    ASSERT_EQ(::setenv("VAROK_DATA_DIR", (dir / "Data/").c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1), 0);
    mouse.Unplug(emu::Transport::kCable);
    mouse.Plug(emu::Transport::kBluetooth);
    const struct {
        const char* bus;
        const char* line;
        const char* error;
    } cases[] = {
        {bus.c_str(), "bluetooth\tup\n", ""},
        {"unix:path=/nonexistent/varok-no-bus", "bluetooth\tunusable\n",
         "varokctl: the mouse is there over Bluetooth, but there is no system bus to reach BlueZ "
         "on: nothing reaches it that way\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(::setenv("DBUS_SYSTEM_BUS_ADDRESS", c.bus, 1), 0);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(varokctl::PrintStatus(false), varokctl::kExitOk);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error);
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.c_str(), 1);
    ::unsetenv("VAROK_DATA_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
}

// A mouse whose node this user may not open is not up, and is told how to fix it once, whatever
// the output form; an interface the program does not use, closed by the udev rule, is no
// reason to say so.
TEST_F(VarokctlRouteTest, StatusSaysHowToInstallTheRuleWhenTheMouseCannotBeOpened) {
    ASSERT_EQ(::setenv("VAROK_DATA_DIR", (dir / "Data/").c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1), 0);
    std::string out;
    const auto statusError = [&out](bool json) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(varokctl::PrintStatus(json), varokctl::kExitOk);
        out = ::testing::internal::GetCapturedStdout();
        return ::testing::internal::GetCapturedStderr();
    };
    mouse.DenyOpen(emu::Transport::kCable, 0);
    EXPECT_EQ(statusError(false), "");
    EXPECT_TRUE(out.starts_with("cable\tup\n")) << out;
    mouse.DenyOpen(emu::Transport::kCable, 1);
    for (bool json : {false, true}) {
        const std::string error = statusError(json);
        EXPECT_NE(error.find("may not open its device"), std::string::npos) << error;
        const std::size_t hint = error.find("/etc/udev/rules.d/");
        EXPECT_NE(hint, std::string::npos) << error;
        EXPECT_EQ(error.find("/etc/udev/rules.d/", hint + 1), std::string::npos) << error;
        EXPECT_EQ(error.find("varokctl:"), error.rfind("varokctl:")) << "one message: " << error;
        EXPECT_TRUE(out.starts_with(json ? "{\"program\": false, \"cable\": \"no access\""
                                         : "cable\tno access\n"))
            << out;
    }
    ::unsetenv("VAROK_DATA_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
}

// set without the program: each setting as users write it reaches the emulated firmware and
// the store's current profile; only the sections it touches are written.
TEST_F(VarokctlRouteTest, SetWritesOneSettingToTheStoreAndTheMouse) {
    const std::string data = dir / "Data/";
    ASSERT_EQ(::setenv("VAROK_DATA_DIR", data.c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1), 0);
    model::ProfileList list;
    list.push_back(std::make_unique<model::ProfileSettings>());
    list.back()->ResetToFactory();
    list.back()->SetName(u"Work");
    ASSERT_TRUE(model::ProfileStore(data).SaveStore(list, {}));

    struct SetCase {
        std::vector<std::string> words;
        std::function<bool(const emu::FirmwareState&)> onMouse;
        std::function<bool(const model::ProfileSettings&)> inStore;
    };
    const SetCase cases[] = {
        {{"dpi", "2", "1600"},
         [](auto& f) { return f.stageDpi[1] == 1600; },
         [](auto& p) { return p.dpiX[1] == 32; }},
        {{"dpi", "6", "26000"},
         [](auto& f) { return f.stageDpi[5] == 26000; },
         [](auto& p) { return p.dpiX[5] == 360; }},
        {{"stage", "3"},
         [](auto& f) { return f.currentStage == 2; },
         [](auto& p) { return p.dpiStage == 2; }},
        {{"stage-colour", "4", "#102030"},
         [](auto& f) {
             return f.stageColour[3] == emu::Rgb{0x10, 0x20, 0x30};
         },
         [](auto& p) { return model::RgbOf(p.dpiColor[3]) == 0x102030u; }},
        {{"lift-off", "1"},
         [](auto& f) { return f.liftOffDistance == 1; },
         [](auto& p) { return p.liftOffDistance == 1; }},
        // By name and by number; the last leaves an effect that uses the brightness below.
        {{"effect", "colour-cycle"},
         [](auto& f) { return f.lightMode == 3; },
         [](auto& p) { return p.lightMode == 3; }},
        {{"effect", "5"},
         [](auto& f) { return f.lightMode == 5; },
         [](auto& p) { return p.lightMode == 5; }},
        {{"colour", "a0B0c0"},
         [](auto& f) {
             return f.lightColour == emu::Rgb{0xA0, 0xB0, 0xC0};
         },
         [](auto& p) { return model::RgbOf(p.lightColor) == 0xA0B0C0u; }},
        {{"brightness", "3"},
         [](auto& f) { return f.lightBrightness == 3; },
         [](auto& p) { return p.lightBrightness == 3; }},
        {{"speed", "2"},
         [](auto& f) { return f.lightSpeed == 2; },
         [](auto& p) { return p.lightSpeed == 2; }},
        {{"sleep", "60"},
         [](auto& f) { return f.sleepTimer == 60; },
         [](auto& p) { return p.sleepTimer == 60; }},
        {{"lights-off", "40"},
         [](auto& f) { return f.lightOffTimer == 40; },
         [](auto& p) { return p.lightOffTimer == 40; }},
        {{"debounce", "8"},
         [](auto& f) { return f.keyDebounce == 4; },
         [](auto& p) { return p.keyDebounce == 4; }},
        {{"rate", "500"},
         [](auto& f) { return f.reportRateCode == 0x02; },
         [](auto& p) { return p.reportRate == 2; }},
        {{"motion-sync", "0"},
         [](auto& f) { return f.motionSync == 0; },
         [](auto& p) { return p.motionSync == 0; }},
        {{"button", "2", "copy"},
         [](auto& f) {
             return f.buttons[1] == std::array<std::uint8_t, 3>{0x11, 0x01, 0x06};
         },
         [](auto& p) { return p.buttons[1].function == 33; }},
        {{"key", "3", "ctrl+shift+s"},
         [](auto& f) {
             return f.buttons[2] == std::array<std::uint8_t, 3>{0x11, 0x03, 0x16};
         },
         [](auto& p) {
             return p.buttons[2].function == model::kFunctionKeyCombo &&
                    p.buttons[2].keyModifiers == 0x03 && p.buttons[2].keyCode == 0x16u;
         }},
        // Button 2 takes the left click, so that button 1 may give it up.
        {{"button", "2", "left-click"},
         [](auto& f) {
             return f.buttons[1] == std::array<std::uint8_t, 3>{0x02, 0x00, 0x00};
         },
         [](auto& p) { return p.buttons[1].function == model::kFunctionLeftClick; }},
        {{"key", "1", "alt+f4"},
         [](auto& f) {
             return f.buttons[0] == std::array<std::uint8_t, 3>{0x11, 0x04, 0x3D};
         },
         [](auto& p) { return p.buttons[0].function == model::kFunctionKeyCombo; }},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.words[0]);
        std::vector<char*> argv;
        std::vector<std::string> words = c.words;
        for (std::string& w : words) argv.push_back(w.data());
        device::SettingChange change;
        ASSERT_TRUE(varokctl::ParseSetting(static_cast<int>(argv.size()), argv.data(), change));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(varokctl::SetSetting(change, VAROK_APP_DIR), varokctl::kExitOk);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "0\tWork\n");
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(c.onMouse(mouse.State()));
        model::ProfileList onDisk;
        model::StoreHeader header;
        ASSERT_TRUE(model::ProfileStore(data).ReadStore(onDisk, header));
        EXPECT_TRUE(c.inStore(*onDisk[0]));
    }

    // A stage that is not enabled (the factory's are 1-6) changes nothing; a cable that goes
    // after the start report leaves the change saved and says so.
    const std::vector<std::uint8_t> before = [&] {
        std::ifstream in(data + "rv_5/pro.data", std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    mouse.ClearWrites();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(varokctl::SetSetting({device::Setting::kStage, 0, 7}, VAROK_APP_DIR),
              varokctl::kExitBadInput);
    EXPECT_TRUE(::testing::internal::GetCapturedStderr().ends_with(
        "varokctl: stage 8 is not enabled in the current profile\n"));
    EXPECT_TRUE(mouse.Writes().empty());
    EXPECT_EQ(before, [&] {
        std::ifstream in(data + "rv_5/pro.data", std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }());

    // Button 2 now holds the only left click among buttons 1-16.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(varokctl::SetSetting({device::Setting::kButtonFunction, 1, 0}, VAROK_APP_DIR),
              varokctl::kExitBadInput);
    EXPECT_TRUE(::testing::internal::GetCapturedStderr().ends_with(
        "varokctl: button 2 holds the last left click of the current profile; give another "
        "button the left click first\n"));
    EXPECT_TRUE(mouse.Writes().empty());
    EXPECT_EQ(before, [&] {
        std::ifstream in(data + "rv_5/pro.data", std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }());

    UnplugAtSleep(1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(varokctl::SetSetting({device::Setting::kBrightness, 0, 9}, VAROK_APP_DIR),
              varokctl::kExitFailed);
    EXPECT_TRUE(::testing::internal::GetCapturedStderr().ends_with(
        "varokctl: the change is saved in profile 0 but not on the mouse\n"));
    EXPECT_EQ(mouse.State().lightBrightness, 3);
    model::ProfileList onDisk;
    model::StoreHeader header;
    EXPECT_TRUE(model::ProfileStore(data).ReadStore(onDisk, header));
    EXPECT_EQ(onDisk.empty() ? -1 : onDisk[0]->lightBrightness, 9);
    ::unsetenv("VAROK_DATA_DIR");
    ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
