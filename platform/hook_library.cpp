#include "platform/hook_library.h"

#include <dlfcn.h>

#include "os/trace.h"

namespace platform {

namespace {

template <typename Fn>
void Resolve(void* handle, const char* name, Fn& out) {
    out = reinterpret_cast<Fn>(dlsym(handle, name));
    if (out == nullptr) os::Trace("Hook: no entry point %s\n", name);
}

}  // namespace

HookLibrary::~HookLibrary() {
    Unload();
}

bool HookLibrary::LoadFrom(const std::string& folder) {
    Unload();
    const std::string path = folder + kHookLibraryFile;
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        os::Trace("Hook: %s\n", why != nullptr ? why : path.c_str());
        return false;
    }
    Resolve(handle_, "installmousehook", entries_.installmousehook);
    Resolve(handle_, "removemousehook", entries_.removemousehook);
    Resolve(handle_, "enablemousehook", entries_.enablemousehook);
    Resolve(handle_, "installhook", entries_.installhook);
    Resolve(handle_, "removehook", entries_.removehook);
    Resolve(handle_, "enablehook", entries_.enablehook);
    Resolve(handle_, "mousewheelenable", entries_.mousewheelenable);
    return true;
}

void HookLibrary::Unload() {
    entries_ = HookEntryPoints{};
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

}  // namespace platform
