// SPDX-License-Identifier: MIT
// open(2) of the emulated mouse's HID nodes. A reader that waits on a hidraw node opens it
// itself, by the path that hid_enumerate gave, with the system's open; in every process that
// links or preloads the emulated mouse this stands in for that open, so the program opens an
// emulated node as it opens a real one (EmulatedMouse::OpenNodeFile says what it gets). Every
// other path goes on to the system's open untouched.
#include <dlfcn.h>
#include <fcntl.h>

#include <cstdarg>
#include <cstring>

#include "emu/emulated_mouse.h"

namespace {

constexpr char kNodePrefix[] = "/dev/hidraw";

using OpenFunction = int (*)(const char*, int, ...);

// The mode argument is there only when the flags create a file, as open(2) reads it.
bool NeedsMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// The emulated node's file for its paths; any other goes on to `next`, the open that the
// system, or a sanitizer's interceptor before it, would have run.
int Open(OpenFunction next, const char* path, int flags, mode_t mode) {
    if (path != nullptr && std::strncmp(path, kNodePrefix, sizeof kNodePrefix - 1) == 0) {
        const int fd = emu::EmulatedMouse::Instance().OpenNodeFile(path, flags);
        if (fd != emu::EmulatedMouse::kNotANode) return fd;
    }
    return next != nullptr ? next(path, flags, mode) : openat(AT_FDCWD, path, flags, mode);
}

OpenFunction Next(const char* name) {
    return reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    static const OpenFunction next = Next("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = NeedsMode(flags) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return Open(next, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static const OpenFunction next = Next("open64");
    va_list args;
    va_start(args, flags);
    const mode_t mode = NeedsMode(flags) ? va_arg(args, mode_t) : 0;
    va_end(args);
    return Open(next, path, flags, mode);
}

}  // extern "C"
