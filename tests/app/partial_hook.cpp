// SPDX-License-Identifier: MIT
// A hook library that offers three of the seven entry points and keeps a log of the calls,
// which the test reads through its own handle on the library.
#include <cstdint>
#include <string>

#include "os/message.h"

namespace {
std::string& Log() {
    static std::string log;
    return log;
}
}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT std::int32_t installhook(os::WindowHandle) {
    Log() += "installhook;";
    return 1;
}
EXPORT std::int32_t removehook() {
    Log() += "removehook;";
    return 1;
}
EXPORT std::int32_t removemousehook() {
    Log() += "removemousehook;";
    return 1;
}
EXPORT const char* partial_hook_log() {
    return Log().c_str();
}
EXPORT void partial_hook_clear() {
    Log().clear();
}
