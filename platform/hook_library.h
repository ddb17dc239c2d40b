// SPDX-License-Identifier: MIT
// The hook library, loaded at run time from the application folder by the main window, which
// keeps it for the whole run and hands the table of entry points to the device page and the
// editors. A missing file or entry point leaves that entry nullptr; recording and key capture
// then receive nothing, and nothing else fails.
//
// Threads: UI thread only (the library's events arrive as posted window messages).
#pragma once

#include <string>

#include "platform/hook_entry_points.h"
#include "platform/shared_object.h"

namespace platform {

class HookLibrary {
  public:
    HookLibrary() = default;
    // Unloads without calling any entry point (the owner removes its hooks first).
    ~HookLibrary();
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    // Loads kHookLibraryFile from `folder` (ending in '/') and resolves the seven entry points
    // by name. False when the library did not load; every entry is then nullptr.
    bool LoadFrom(const std::string& folder);
    // Forgets the entry points and unloads the library.
    void Unload();

    bool IsLoaded() const { return library_.IsOpen(); }
    // Stable address for the life of this object; entries change only in LoadFrom and Unload.
    const HookEntryPoints& EntryPoints() const { return entries_; }
    const HookEntryPoints* Table() const { return &entries_; }

  private:
    SharedObject library_{"Hook"};
    HookEntryPoints entries_;
};

}  // namespace platform
