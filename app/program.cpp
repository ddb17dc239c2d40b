// SPDX-License-Identifier: MIT
#include "app/program.h"

#include <chrono>
#include <memory>
#include <thread>

#include "os/app_folders.h"
#include "os/data_folder_lock.h"
#include "os/end_signals.h"
#include "os/product.h"
#include "os/trace.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"

namespace app {

namespace {

// A varokctl that holds the Data folder for a read-modify-write lets it go within moments.
constexpr auto kDataFolderWait = std::chrono::seconds(5);
constexpr auto kDataFolderRetry = std::chrono::milliseconds(20);

void TakeDataFolder(os::DataFolderLock& lock) {
    const auto deadline = std::chrono::steady_clock::now() + kDataFolderWait;
    while (lock.TryLock() == os::DataFolderLock::Result::kHeld &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kDataFolderRetry);
    }
    if (!lock.IsLocked()) os::Trace("Data folder not locked: %s\n", lock.LockPath().c_str());
}

}  // namespace

CProgram::CProgram(Options options) : options_(std::move(options)) {}

void CProgram::SetUpResources(const std::string& skinFolder) {
    ui::CPaintManagerUI::SetInstancePath(os::GetAppFolder());
    ui::CPaintManagerUI::SetResourcePath(skinFolder.empty() ? os::GetSkinFolder() : skinFolder);
    ui::CResourceManager::GetInstance()->LoadResource("main.xml");
}

bool CProgram::IsLaterCopy() {
    if (instance_) return laterCopy_;
    instance_.emplace(os::kProductString, options_.instanceFolder);
    laterCopy_ = instance_->Acquire() == os::SingleInstance::Role::kSecond;
    // A first copy that is still starting has no listener yet; this copy ends all the same.
    if (laterCopy_) instance_->SignalFirstCopy();
    return laterCopy_;
}

int CProgram::Run(const std::string& arguments) {
    if (IsLaterCopy()) return 1;
    os::SingleInstance& instance = *instance_;
    os::Trace("ilen = %d\n", static_cast<int>(arguments.size()));
    // The program owns its stores while it runs; varokctl goes through its socket meanwhile.
    const std::string& dataFolder = options_.main.device.dataFolder;
    os::DataFolderLock dataLock(dataFolder.empty() ? os::GetDataFolder() : dataFolder);
    TakeDataFolder(dataLock);

    SetUpResources(options_.skinFolder);

    auto window = std::make_unique<CMainWnd>(options_.main);
    window->Create(0, {}, kMainWindowStyle, 0, 0, 0, kMainWindowWidth, kMainWindowHeight);
    if (!window->IsWindow() || !window->IsSkinLoaded()) {
        // Without its skin the window would be an invisible process nobody can end.
        os::Trace("main window not created (skin folder %s)\n",
                  ui::CPaintManagerUI::GetResourcePath().c_str());
        window.reset();
        ui::CPaintManagerUI::Term();
        return 2;
    }
    window->CenterWindow();
    // Before the socket exists, so that a signal never leaves it behind.
    os::EndSignals endSignals;
    if (!endSignals.Start(window->GetHWND())) os::Trace("SIGTERM and SIGINT not handled\n");
    instance.StartListening(window->GetHWND());
    if (options_.started) options_.started(*window);

    ui::CPaintManagerUI::MessageLoop();

    instance.StopListening();
    window.reset();
    // Only now: a repeated signal must not cut short the worker's last apply or a save.
    endSignals.Stop();
    ui::CPaintManagerUI::Term();
    return 0;
}

}  // namespace app
