// SPDX-License-Identifier: MIT
// The window library's heavy moments, headless: building the main window's skin, the macro
// editor rebuilding its step list (190 rows from the row skin) and a language reload over the
// main window. Target: each well inside one frame (16 ms), so that an edit in the macro editor
// or a language switch never stalls the window.
#include <benchmark/benchmark.h>

#include "ui/dialog_builder.h"
#include "ui/list_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"

namespace {

void UseRes() {
    ui::CPaintManagerUI::SetResourcePath(VAROK_RES_DIR);
}

void BM_BuildMainSkin(benchmark::State& state) {
    UseRes();
    for (auto _ : state) {
        ui::CPaintManagerUI pm;
        ui::CDialogBuilder builder;
        pm.AttachDialog(builder.Create("main.xml", nullptr, &pm));
        benchmark::DoNotOptimize(pm.GetRoot());
    }
}
BENCHMARK(BM_BuildMainSkin)->Unit(benchmark::kMillisecond);

void BM_RebuildMacroSteps(benchmark::State& state) {
    UseRes();
    ui::CPaintManagerUI pm;
    auto* list = new ui::CListUI;
    list->SetName("rv_5_macro_action_list");
    pm.AttachDialog(list);
    pm.SetClientSize({400, 300});
    for (auto _ : state) {
        list->RemoveAll();
        ui::CDialogBuilder builder;
        for (int i = 0; i < 190; ++i) {
            auto* row =
                static_cast<ui::CContainerUI*>(builder.Create("keylistitem.xml", nullptr, &pm));
            row->SetFixedHeight(30);
            list->Add(row);
            row->FindSubControl("delay")->SetText("10");
        }
        list->SelectItem(189, false, false);
        list->EndDown();
        pm.UpdateNow();
    }
}
BENCHMARK(BM_RebuildMacroSteps)->Unit(benchmark::kMillisecond);

void BM_ReloadTextOfMainWindow(benchmark::State& state) {
    UseRes();
    ui::CResourceManager* rm = ui::CResourceManager::GetInstance();
    ui::CPaintManagerUI pm;
    ui::CDialogBuilder builder;
    pm.AttachDialog(builder.Create("main.xml", nullptr, &pm));
    bool polish = false;
    for (auto _ : state) {
        rm->LoadLanguage(polish ? "lan/PL.xml" : "lan/EN.xml");
        rm->ReloadText();
        polish = !polish;
    }
    rm->Reset();
}
BENCHMARK(BM_ReloadTextOfMainWindow)->Unit(benchmark::kMillisecond);

}  // namespace
