// SPDX-License-Identifier: MIT
#include "platform/driver_library.h"

#include "os/app_folders.h"

namespace platform {

// Opens the driver library and fills a table with its entry points, looked up by name; Load and
// LoadFrom both begin by unloading.
DriverLibrary::~DriverLibrary() {
    Unload();
}

bool DriverLibrary::Load() {
    return LoadFrom(os::GetAppFolder());
}

bool DriverLibrary::LoadFrom(const std::string& folder) {
    Unload();
    // Unload has already emptied the table, so failure leaves no old pointers.
    if (!library_.Open(folder + kDriverLibraryFile)) return false;
    library_.Resolve("Set_VIDPID", entries_.Set_VIDPID);
    library_.Resolve("Open_DevMonitor", entries_.Open_DevMonitor);
    library_.Resolve("Close_DevMonitor", entries_.Close_DevMonitor);
    library_.Resolve("Open_FeatureDevice", entries_.Open_FeatureDevice);
    library_.Resolve("Close_FeatureDevice", entries_.Close_FeatureDevice);
    library_.Resolve("SetFeature", entries_.SetFeature);
    library_.Resolve("GetFeature", entries_.GetFeature);
    return true;
}

void DriverLibrary::Unload() {
    // Cleared before Close, which makes the pointers invalid.
    entries_ = DriverEntryPoints{};
    library_.Close();
}

}  // namespace platform
