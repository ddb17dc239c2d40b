// SPDX-License-Identifier: MIT
#include "platform/hook_library.h"

namespace platform {

// Opens the hook library and fills a table with its entry points, looked up by name, after
// dropping any earlier load.
HookLibrary::~HookLibrary() {
    Unload();
}

bool HookLibrary::LoadFrom(const std::string& folder) {
    Unload();
    if (!library_.Open(folder + kHookLibraryFile)) return false;
    library_.Resolve("installmousehook", entries_.installmousehook);
    library_.Resolve("removemousehook", entries_.removemousehook);
    library_.Resolve("enablemousehook", entries_.enablemousehook);
    library_.Resolve("installhook", entries_.installhook);
    library_.Resolve("removehook", entries_.removehook);
    library_.Resolve("enablehook", entries_.enablehook);
    library_.Resolve("mousewheelenable", entries_.mousewheelenable);
    // True even when a name was missing; that entry is nullptr.
    return true;
}

void HookLibrary::Unload() {
    // Cleared first, as Close invalidates these pointers.
    entries_ = HookEntryPoints{};
    library_.Close();
}

}  // namespace platform
