#include "platform/driver_library.h"

#include <dlfcn.h>

#include "os/trace.h"
#include "os/app_folders.h"

namespace platform {

namespace {

template <typename Fn>
void Resolve(void* handle, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    if (out == nullptr) os::Trace("hiddriver_5: no entry point %s\n", name);
}

}  // namespace

DriverLibrary::~DriverLibrary() {
    Unload();
}

bool DriverLibrary::Load() {
    return LoadFrom(os::GetAppFolder());
}

bool DriverLibrary::LoadFrom(const std::string& folder) {
    Unload();
    const std::string path = folder + kDriverLibraryFile;
    // RTLD_LOCAL keeps its symbols out of the program; no RTLD_DEEPBIND, so that the hidapi
    // and udev the program uses (a preloaded emulation included) also serve the library.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        os::Trace("hiddriver_5: %s\n", why != nullptr ? why : path.c_str());
        return false;
    }
    Resolve(handle_, "Set_VIDPID", entries_.Set_VIDPID);
    Resolve(handle_, "Open_DevMonitor", entries_.Open_DevMonitor);
    Resolve(handle_, "Close_DevMonitor", entries_.Close_DevMonitor);
    Resolve(handle_, "Open_FeatureDevice", entries_.Open_FeatureDevice);
    Resolve(handle_, "Close_FeatureDevice", entries_.Close_FeatureDevice);
    Resolve(handle_, "SetFeature", entries_.SetFeature);
    Resolve(handle_, "GetFeature", entries_.GetFeature);
    return true;
}

void DriverLibrary::Unload() {
    entries_ = DriverEntryPoints{};
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

}  // namespace platform
