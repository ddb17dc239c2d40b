// SPDX-License-Identifier: MIT
#include "tools/varokctl/cmd_readback.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>

#include "device/apply_worker.h"
#include "os/text.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/commands.h"
#include "tools/varokctl/mouse_session.h"

namespace varokctl {

namespace {

// Reads the settings the mouse holds into a factory-reset profile, lists them and can save them as
// a profile file. ReadBackToFile lends that profile to the session's DeviceState as `current`,
// lets the worker's read-back fill it, and takes the pointer back before going on. Print runs once
// the report rate, DPI and lighting blocks are all in, so a listing never mixes read and factory
// values in those blocks. CmdReadback only checks the argument count and passes the file on.
void Print(const model::ProfileSettings& p) {
    std::printf("report rate: %d (high speed %d)\n", p.reportRate, p.reportRateHs);
    std::printf("dpi stages (current %d):\n", p.dpiStage + 1);
    for (std::size_t i = 0; i < model::kDpiStageCount; ++i) {
        std::printf("  %zu: %5d dpi  #%06X  %s\n", i + 1, model::DpiFromStep(p.dpiX[i]),
                    model::RgbOf(p.dpiColor[i]), p.dpiStageEnabled[i] ? "on" : "off");
    }
    std::printf("sensor: lift-off %d, ripple control %d, angle snapping %d, motion sync %d\n",
                p.liftOffDistance, p.rippleControl, p.angleSnap, p.motionSync);
    std::printf("lighting: effect %d, brightness %d, speed %d, colour #%06X\n", p.lightMode,
                p.lightBrightness, p.lightSpeed, model::RgbOf(p.lightColor));
    std::printf("timers: sleep %d, lights off %d\n", p.sleepTimer, p.lightOffTimer);
    // The record counts debounce in units of 2 ms, so a stored 4 is shown as 8 ms.
    std::printf("debounce: %d ms\n", p.keyDebounce * 2);
}

}  // namespace

int ReadBackToFile(const std::string& file, const std::string& driverFolder) {
    // Checked before the session is opened, so a refused destination ends the command without
    // touching the mouse.
    if (!file.empty() && OutputRefused(file)) return kExitBadInput;
    MouseSession mouse(driverFolder);
    if (!mouse.Open()) return kExitFailed;

    model::ProfileSettings profile;
    // ToBytes later writes the whole record, so the fields that no block fills need defined values
    // first.
    profile.ResetToFactory();
    device::ReadBackBlocks answered;
    device::DeviceState* state = nullptr;
    mouse.Run([&](device::ApplyWorker& worker, device::DeviceState& s) {
        state = &s;
        {
            std::lock_guard lock(s.mutex);
            s.current = &profile;
            // Nothing waits to be written: every block the mouse answers goes into the profile.
            s.deviceCopy = profile;
            s.unwritten = {};
        }
        answered = worker.ReadBack();
    });
    if (state == nullptr) return kExitFailed;
    // Over Bluetooth the answer comes after the worker sent the query.
    if (answered.Count() == 0) answered = mouse.AwaitReadBackOutcome();
    {
        std::lock_guard lock(state->mutex);
        // `mouse` is declared before `profile` and so outlives it; the state must not keep a
        // pointer to a local that is destroyed first.
        state->current = nullptr;
    }
    // A block the mouse did not answer holds factory values, not the mouse's: neither shown
    // nor saved as if read.
    if (!answered.All()) {
        std::string blocks;
        for (const auto& [read, name] :
             {std::pair{answered.reportRate, "report rate"}, std::pair{answered.dpi, "dpi"},
              std::pair{answered.lighting, "lighting"}}) {
            if (read) continue;
            if (!blocks.empty()) blocks += ", ";
            blocks += name;
        }
        std::fprintf(stderr, "varokctl: the mouse did not answer: %s; nothing written\n",
                     blocks.c_str());
        return kExitFailed;
    }
    // The record itself on standard output: the settings go nowhere else.
    if (file != "-") Print(profile);
    if (file.empty()) return kExitOk;

    // With "-" there is no file name to take a stem from, so the profile keeps the name it has;
    // "out/game.pro" gives "game".
    if (file != "-") profile.SetName(os::Utf8ToUtf16(std::filesystem::path(file).stem().string()));
    return WriteOutputFile(file, profile.ToBytes()) ? kExitOk : kExitBadInput;
}

int CmdReadback(int argc, char** argv) {
    if (argc > 1) {
        std::fprintf(stderr, "usage: varokctl readback [FILE.pro]\n");
        return kExitBadInput;
    }
    return ReadBackToFile(argc == 1 ? argv[0] : "", "");
}

}  // namespace varokctl
