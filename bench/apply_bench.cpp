// SPDX-License-Identifier: MIT
// The work of one apply on the worker thread, without the waits: compare the current
// profile with the device copy and encode what differs. Target: well under a millisecond for
// the heaviest profile (every button a full macro), so that the UI's lock is held briefly.
#include <benchmark/benchmark.h>

#include "device/settings_reports.h"
#include "model/compare_records.h"

namespace {

model::ProfileSettings HeaviestProfile() {
    model::ProfileSettings p;
    p.ResetToFactory();
    for (std::size_t k = 0; k < model::kButtonCount; ++k) {
        model::ButtonSlot& s = p.buttons[k];
        s.function = model::kFunctionMacro;
        s.macroActionCount = model::kMaxMacroActions;
        for (std::size_t i = 0; i < model::kMaxMacroActions; ++i) {
            s.macroActions[i].code = static_cast<std::uint8_t>(4 + i % 30);
            s.macroActions[i].kind = static_cast<std::uint8_t>(1 + i % 2);
            s.macroActions[i].delay = static_cast<std::uint16_t>(i % 3 == 0 ? 250 : 20);
        }
    }
    return p;
}

void BM_CompareRecords(benchmark::State& state) {
    const model::ProfileSettings a = HeaviestProfile();
    model::ProfileSettings b = a;
    b.buttons[17].macroActions[189].delay = 1;
    for (auto _ : state) benchmark::DoNotOptimize(model::CompareRecords(a, b));
}
BENCHMARK(BM_CompareRecords);

void BM_ApplyReportsEverySection(benchmark::State& state) {
    const model::ProfileSettings p = HeaviestProfile();
    for (auto _ : state)
        benchmark::DoNotOptimize(device::ApplyReports(p, model::SectionMarks::All()));
}
BENCHMARK(BM_ApplyReportsEverySection);

void BM_ProfileImageRoundTrip(benchmark::State& state) {
    const model::ProfileSettings p = HeaviestProfile();
    for (auto _ : state) {
        const auto bytes = p.ToBytes();
        benchmark::DoNotOptimize(model::ProfileSettings::FromBytes(bytes));
    }
}
BENCHMARK(BM_ProfileImageRoundTrip);

}  // namespace
