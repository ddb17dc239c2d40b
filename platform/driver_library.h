// SPDX-License-Identifier: MIT
// The driver library, loaded at run time from the application folder. When the file or an
// entry point is missing the entry stays nullptr and the cable route is closed; nothing else
// fails. Load, Unload and the destructor run on the UI thread; the entry points may then be
// read from any thread until Unload.
#pragma once

#include <string>

#include "platform/driver_entry_points.h"
#include "platform/shared_object.h"

namespace platform {

class DriverLibrary {
  public:
    DriverLibrary() = default;
    ~DriverLibrary();
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    // Loads kDriverLibraryFile from the application folder and resolves the seven entry points
    // by name. False when the library did not load (the entry points are then all nullptr).
    bool Load();
    // The same from `folder` (ending in '/').
    bool LoadFrom(const std::string& folder);
    // Forgets the entry points and unloads the library. The caller has closed its monitor and
    // device first.
    void Unload();

    bool IsLoaded() const { return library_.IsOpen(); }
    // Stable address for the life of this object; entries change only in Load and Unload.
    const DriverEntryPoints& EntryPoints() const { return entries_; }

  private:
    SharedObject library_{"hiddriver_5"};
    DriverEntryPoints entries_;
};

}  // namespace platform
