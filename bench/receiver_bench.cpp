// SPDX-License-Identifier: MIT
// The receivers' cost and speed against the emulated mouse. An idle reader sleeps on its
// interface's node until a report comes: its CPU time over 30 s of a quiet mouse should be
// nil. A DPI press should show on screen within one hand-over to the UI thread: the reader
// wakes with the report and reads it at once.
#include <benchmark/benchmark.h>
#include <hidapi.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "app/main_wnd.h"
#include "app/program.h"
#include "device/receiver_listener.h"
#include "emu/emulated_mouse.h"
#include "model/profile_store.h"
#include "os/message_queue.h"
#include "ui/label_ui.h"
#include "ui/manual_event_loop.h"
#include "ui/paint_manager_ui.h"

namespace {

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct NoWindow : os::MessageTarget {
    os::LResult HandleMessage(std::uint32_t, os::WParam, os::LParam) override { return 0; }
};

// The process's CPU time while one reader polls an interface that sends nothing, for 30 s.
void BM_IdleReaderCpu(benchmark::State& state) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    mouse.Reset();
    mouse.Plug(emu::Transport::kReceiver);
    hid_init();
    os::MessageQueue queue;
    NoWindow main;
    const os::WindowHandle window = os::CreateWindowHandle(&main, queue);
    device::RouteHandle handle;
    std::atomic<bool> stopping{false};
    for (auto _ : state) {
        device::ReceiverListener listener(device::WirelessListenerConfig(), handle, window, queue,
                                          {}, stopping);
        listener.OpenListener();
        const double before = ProcessCpuMs();
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(30));
        const double cpu = ProcessCpuMs() - before;
        const double wall =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        state.SetIterationTime(wall / 1e3);
        state.counters["cpu_ms"] = cpu;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
    }
    os::DestroyWindowHandle(window);
    mouse.Reset();
}
BENCHMARK(BM_IdleReaderCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// From the mouse's DPI report on the receiver's status interface to the DPI display's label
// holding the new text, in the main window with its listeners' reader threads and its worker,
// with a store of state.range(0) profiles: the press is saved, and not on the UI thread.
void BM_DpiReportToDisplay(benchmark::State& state) {
    emu::EmulatedMouse& mouse = emu::EmulatedMouse::Instance();
    mouse.Reset();
    mouse.Plug(emu::Transport::kReceiver);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "varok-receiver-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Data");
    {
        model::ProfileList list;
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            list.push_back(std::make_unique<model::ProfileSettings>());
            list.back()->ResetToFactory();
            list.back()->SetName(u"Profile " +
                                 std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
        }
        model::ProfileStore((folder / "Data/").string()).SaveStore(list, {});
    }
    os::VirtualClock clock;
    ui::CManualEventLoop loop(clock);
    ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
    app::CMainWnd::Options o;
    o.settings.configIni = folder / "Data/CONFIG.ini";
    o.settings.autostartFolder = folder / "autostart/";
    o.hookFolder = folder / "no-hook/";
    o.device.dataFolder = (folder / "Data/").string();
    o.device.driverFolder = (folder / "no-driver/").string();
    o.deviceNotices = false;
    // Gives up rather than spin for ever: `done` within 10 s, the loop run meanwhile.
    const auto runUntil = [&loop](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            loop.RunUntilIdle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::yield();
        }
    };
    {
        app::CMainWnd wnd(o);
        wnd.Create(0, {}, app::kMainWindowStyle, 0, 0, 0, app::kMainWindowWidth,
                   app::kMainWindowHeight);
        // The listeners open after the first frame: the mouse's battery reports, which link
        // it, must come after that.
        mouse.SetBattery(80, false);
        mouse.SetHeartbeat(20);
        const bool linked = runUntil([&wnd] { return wnd.Hub().AnyLink(); });
        mouse.SetHeartbeat(0);
        if (!linked) state.SkipWithError("the mouse did not link");
        std::mt19937 random(14);
        std::uniform_int_distribution<int> phase(0, 9999);
        for (auto _ : state) {
            if (!linked) break;
            // Pressed at any moment of the reader's wait, not just after the previous press.
            std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
            const std::string before =
                wnd.DpiDisplay() != nullptr ? wnd.DpiDisplay()->Text() : std::string();
            const auto start = std::chrono::steady_clock::now();
            mouse.PressDpiButton();
            const bool shown = runUntil([&] {
                app::CDPIMsg* d = wnd.DpiDisplay();
                auto* label = d != nullptr
                                  ? d->GetPaintManager()->FindControl<ui::CLabelUI>("dpi_label")
                                  : nullptr;
                return label != nullptr && label->GetText() != before;
            });
            if (!shown) {
                state.SkipWithError("the DPI display did not change");
                break;
            }
            state.SetIterationTime(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        wnd.DestroyWindow();
        loop.RunUntilIdle();
    }
    ui::CPaintManagerUI::Term();
    mouse.Reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DpiReportToDisplay)
    ->Arg(1)
    ->Arg(400)
    ->Iterations(50)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
