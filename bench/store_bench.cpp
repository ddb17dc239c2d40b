// SPDX-License-Identifier: MIT
// The stores and the macro encoder, the CPU paths of a start, an import and an apply:
// - loading and saving pro.data at 1, 100 and 400 profiles (each profile is 101540 bytes, so
//   400 make a 40 MB file): a start loads it before the first window;
// - a free name among 1000 and 2000 macros that share one: linear, so twice the macros take
//   about twice the time, not four times;
// - the blocks of a 190-step macro, the longest a button holds;
// - how long the UI thread waits for the state lock while another thread saves 400 profiles
//   over and over: the hub copies under the lock and writes without it, so the wait is the
//   copy's, never the disk's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "device/device_hub.h"
#include "device/settings_reports.h"
#include "macro/macro_store.h"
#include "model/profile_store.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchFolder(const char* name) {
    const fs::path folder = fs::temp_directory_path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

model::ProfileList FactoryProfiles(std::size_t count) {
    model::ProfileList list;
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back(std::make_unique<model::ProfileSettings>());
        list.back()->ResetToFactory();
        list.back()->SetName(u"Profile " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    }
    return list;
}

void BM_SaveStore(benchmark::State& state) {
    const fs::path folder = BenchFolder("varok-bench-save");
    const model::ProfileStore store(folder.string());
    const model::ProfileList list = FactoryProfiles(static_cast<std::size_t>(state.range(0)));
    const model::StoreHeader header;
    for (auto _ : state) {
        if (!store.SaveStore(list, header)) state.SkipWithError("SaveStore failed");
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_SaveStore)->Arg(1)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_LoadStore(benchmark::State& state) {
    const fs::path folder = BenchFolder("varok-bench-load");
    {
        const model::ProfileStore store(folder.string());
        store.SaveStore(FactoryProfiles(static_cast<std::size_t>(state.range(0))), {});
    }
    for (auto _ : state) {
        model::ProfileStore store(folder.string());
        model::ProfileList list;
        model::StoreHeader header;
        benchmark::DoNotOptimize(store.LoadStore(list, header, u"Profile"));
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_LoadStore)->Arg(1)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// "Macro", "Macro_1", ... taken: the free name is the one after the last.
macro::MacroStore MacrosNamedAlike(std::size_t count) {
    macro::MacroStore macros("");
    for (std::size_t i = 0; i < count; ++i) {
        macro::MacroRecord record;
        const std::string name = i == 0 ? "Macro" : "Macro_" + std::to_string(i);
        record.SetName(std::u16string(name.begin(), name.end()));
        macros.Append(record);
    }
    return macros;
}

void BM_UniqueMacroName(benchmark::State& state) {
    const macro::MacroStore macros = MacrosNamedAlike(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(macros.UniqueName(u"Macro"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UniqueMacroName)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond)->Complexity();

// A profile whose twelve macro buttons all carry the taken name, appended to that store. Button
// 1 keeps its left click, without which the import is refused.
void BM_ImportProfileAmongMacros(benchmark::State& state) {
    macro::MacroStore macros = MacrosNamedAlike(static_cast<std::size_t>(state.range(0)));
    const std::size_t before = macros.Size();
    model::ProfileSettings imported;
    imported.ResetToFactory();
    for (std::size_t k = 1; k <= 12; ++k) {
        imported.buttons[k].function = model::kFunctionMacro;
        model::SetFixedText(imported.buttons[k].macroName, u"Macro");
    }
    model::ProfileList list = FactoryProfiles(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(model::ProfileStore::AppendProfile(imported, list, macros));
        list.pop_back();
        while (macros.Size() > before) macros.RemoveAt(macros.Size() - 1);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImportProfileAmongMacros)
    ->Arg(1000)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

void BM_MacroBlocks190Steps(benchmark::State& state) {
    model::ButtonSlot slot{};
    slot.function = model::kFunctionMacro;
    slot.macroActionCount = model::kMaxMacroActions;
    for (std::size_t i = 0; i < model::kMaxMacroActions; ++i) {
        slot.macroActions[i].code = static_cast<std::uint8_t>(4 + i % 30);
        slot.macroActions[i].kind = static_cast<std::uint8_t>(1 + i % 2);
        slot.macroActions[i].delay = static_cast<std::uint16_t>(i % 3 == 0 ? 250 : 20);
    }
    const std::uint8_t first = device::FirstMacroBlockNumber(0);
    for (auto _ : state) {
        std::size_t next = 0;
        std::uint8_t number = first;
        for (;;) {
            device::MacroBlock block = device::BuildMacroBlock(slot, number++, next);
            benchmark::DoNotOptimize(block.report.data());
            if (!block.more) break;
            next = block.nextAction;
        }
    }
}
BENCHMARK(BM_MacroBlocks190Steps);

// The longest the UI thread waited for the state lock, and the longest save, while a second
// thread saved 400 profiles through the hub for the whole run.
void BM_UiLockWaitDuringSaves(benchmark::State& state) {
    const fs::path folder = BenchFolder("varok-bench-hub");
    {
        const model::ProfileStore store((folder / "Data/").string());
        store.SaveStore(FactoryProfiles(static_cast<std::size_t>(state.range(0))), {});
    }
    device::DeviceHub::Options o;
    o.dataFolder = (folder / "Data/").string();
    o.driverFolder = (folder / "no-driver/").string();
    o.worker = false;
    o.receiverReaders = false;
    device::DeviceHub hub(o);
    hub.LoadStores(u"Profile");
    std::atomic<bool> stop{false};
    std::atomic<double> longestSaveMs{0};
    std::thread saver([&] {
        while (!stop) {
            const auto start = std::chrono::steady_clock::now();
            hub.SaveProfiles();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            if (ms > longestSaveMs) longestSaveMs = ms;
        }
    });
    double longestWaitMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(hub.State().mutex);
            benchmark::DoNotOptimize(hub.State().current);
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        longestWaitMs = std::max(longestWaitMs, ms);
        // A frame's worth of UI work between two looks at the state.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    saver.join();
    state.counters["longest_ui_wait_ms"] = longestWaitMs;
    state.counters["longest_save_ms"] = longestSaveMs.load();
    fs::remove_all(folder);
}
BENCHMARK(BM_UiLockWaitDuringSaves)->Arg(400)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
