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

// The open that the system, or a sanitizer's interceptor before it, would have run.
int SystemOpen(OpenFunction next, const char* path, int flags, mode_t mode) {
    return next != nullptr ? next(path, flags, mode) : openat(AT_FDCWD, path, flags, mode);
}

// The emulated node's file, or kNotANode for any other path.
int EmulatedOpen(const char* path, int flags) {
    if (path == nullptr || std::strncmp(path, kNodePrefix, sizeof kNodePrefix - 1) != 0)
        return emu::EmulatedMouse::kNotANode;
    return emu::EmulatedMouse::Instance().OpenNodeFile(path, flags);
}

// The mode argument is there only when the flags create a file, as open(2) reads it.
bool NeedsMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (NeedsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (const int fd = EmulatedOpen(path, flags); fd != emu::EmulatedMouse::kNotANode) return fd;
    static const auto next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
    return SystemOpen(next, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (NeedsMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    if (const int fd = EmulatedOpen(path, flags); fd != emu::EmulatedMouse::kNotANode) return fd;
    static const auto next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open64"));
    return SystemOpen(next, path, flags, mode);
}

}  // extern "C"
