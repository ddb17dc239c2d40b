// SPDX-License-Identifier: MIT
#include "platform/shared_object.h"

#include <dlfcn.h>

#include "os/trace.h"

namespace platform {

bool SharedObject::Open(const std::string& path) {
    Close();
    // RTLD_LOCAL keeps its symbols out of the program; no RTLD_DEEPBIND, so that the hidapi
    // and udev the program uses (a preloaded emulation included) also serve the library.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        os::Trace("%s: %s\n", traceName_, why != nullptr ? why : path.c_str());
        return false;
    }
    return true;
}

void SharedObject::Close() {
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* SharedObject::Symbol(const char* name) const {
    void* symbol = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
    if (symbol == nullptr) os::Trace("%s: no entry point %s\n", traceName_, name);
    return symbol;
}

}  // namespace platform
