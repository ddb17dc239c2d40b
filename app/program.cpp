// SPDX-License-Identifier: MIT
#include "app/program.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

#include "os/app_folders.h"
#include "os/app_settings.h"
#include "os/clock.h"
#include "os/end_signals.h"
#include "os/ini_file.h"
#include "os/product.h"
#include "os/trace.h"
#include "ui/msg_wnd.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"
#include "ui/ui_defs.h"

namespace app {

namespace {

// A varokctl that holds the Data folder for a read-modify-write lets it go within moments; a
// copy of the program that holds it is told at once.
constexpr std::uint64_t kDataFolderWaitMs = 5000;
constexpr std::uint32_t kDataFolderRetryMs = 20;

// Whether the command line holds `word` as one of its words.
bool HasArgument(const std::string& arguments, std::string_view word) {
    std::size_t start = 0;
    while (start < arguments.size()) {
        const std::size_t end = std::min(arguments.find(' ', start), arguments.size());
        if (std::string_view(arguments).substr(start, end - start) == word) return true;
        start = end + 1;
    }
    return false;
}

// The folder of a path, with its '/'.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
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
    if (laterCopy_) {
        instance_->SignalFirstCopy();
        return true;
    }
    TakeDataFolder();
    return laterCopy_;
}

void CProgram::TakeDataFolder() {
    // The program owns its stores while it runs; varokctl goes through its socket meanwhile.
    const std::string& folder = options_.main.device.dataFolder;
    dataLock_.emplace(folder.empty() ? os::GetDataFolder() : folder);
    os::Clock& clock =
        options_.main.device.clock ? *options_.main.device.clock : os::ProcessClock();
    const std::uint64_t deadline = clock.NowMs() + kDataFolderWaitMs;
    for (;;) {
        const os::DataFolderLock::Result result = dataLock_->TryLock();
        if (result == os::DataFolderLock::Result::kLocked) {
            if (!dataLock_->RecordProgram(FolderOf(instance_->SocketPath())))
                os::Trace("Data folder lock not written: %s\n", dataLock_->LockPath().c_str());
            return;
        }
        if (result == os::DataFolderLock::Result::kFailed) break;
        // Another copy owns the folder, whichever runtime folder it was given (another
        // session, su, cron): it is the one to show. One without a socket, or one whose socket
        // does not answer within the wait, is not shown, and this copy ends all the same.
        std::string runtime;
        const bool program = dataLock_->HeldByProgram(runtime);
        const bool late = clock.NowMs() >= deadline;
        if (program && (runtime.empty() || late ||
                        os::SingleInstance(os::kProductString, runtime).SignalFirstCopy())) {
            laterCopy_ = true;
            return;
        }
        if (late) break;
        clock.SleepMs(kDataFolderRetryMs);
    }
    os::Trace("Data folder not locked: %s\n", dataLock_->LockPath().c_str());
    dataRefused_ = true;
    dataLock_.reset();
    const std::string shown = folder.empty() ? os::GetDataFolder() : folder;
    std::fprintf(stderr,
                 "varok: the Data folder %s is in use by another process, or cannot be locked; "
                 "this copy does not run on it\n",
                 shown.c_str());
}

void CProgram::ShowDataFolderRefused() {
    SetUpResources(options_.skinFolder);
    ui::CResourceManager* resources = ui::CResourceManager::GetInstance();
    const std::string& config = options_.main.settings.configIni;
    resources->LoadLanguage(os::LanguageFileFor(
        config.empty() ? -1 : os::ReadIniInt(config, os::kSettingSection, os::kLanIdKey, -1)));
    ui::CMsgWnd::Ask(0, "warning_title_text", "data_folder_busy_text");
    ui::CPaintManagerUI::Term();
}

int CProgram::Run(const std::string& arguments) {
    if (IsLaterCopy()) return 1;
    if (dataRefused_) {
        ShowDataFolderRefused();
        return 3;
    }
    os::SingleInstance& instance = *instance_;
    os::Trace("ilen = %d\n", static_cast<int>(arguments.size()));

    SetUpResources(options_.skinFolder);

    // The autostart entry's start at login goes to the tray rather than open the window.
    CMainWnd::Options mainOptions = options_.main;
    mainOptions.startHidden = HasArgument(arguments, os::kAutostartArguments);
    const std::uint32_t style =
        mainOptions.startHidden ? kMainWindowStyle & ~ui::kWsVisible : kMainWindowStyle;
    auto window = std::make_unique<CMainWnd>(std::move(mainOptions));
    window->Create(0, {}, style, 0, 0, 0, kMainWindowWidth, kMainWindowHeight);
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
    if (!endSignals.Start(window->GetHWND())) os::Trace("end signals not handled\n");
    if (!instance.StartListening(window->GetHWND())) {
        // Nothing is lost (the Data folder's lock still keeps other writers out), but a second
        // start cannot bring this copy to the front, nor varokctl hand it its store commands.
        const std::string& socket = instance.SocketPath();
        os::Trace("no socket: %s\n", socket.c_str());
        std::fprintf(stderr,
                     "varok: no socket at %s; a later start and varokctl cannot reach this "
                     "copy\n",
                     socket.empty() ? "(no runtime folder of this user's alone)" : socket.c_str());
    }
    if (options_.started) options_.started(*window);

    ui::CPaintManagerUI::MessageLoop();

    // The window first: its worker's end answers the requests that wait for an apply, and the
    // listener sends those answers before it stops.
    window.reset();
    instance.StopListening();
    // Only now: a repeated signal must not cut short the worker's last apply or a save.
    endSignals.Stop();
    ui::CPaintManagerUI::Term();
    dataLock_.reset();
    return 0;
}

}  // namespace app
