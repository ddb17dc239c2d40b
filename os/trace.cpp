// SPDX-License-Identifier: MIT
#include "os/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace os {

namespace {
// Formats each trace into one string and hands it to the sink, or else to standard error, all
// under one mutex. That mutex is still held while the sink runs, so a sink must not call back into
// tracing or replace itself.
std::mutex traceMutex;
std::function<void(const std::string&)> traceSink;
}  // namespace

bool TraceEnabled() {
    static const bool enabled = [] {
        const char* v = std::getenv("VAROK_TRACE");
        return v && std::strcmp(v, "1") == 0;
    }();
    return enabled;
}

void Trace(const char* format, ...) {
    std::lock_guard lock(traceMutex);
    if (!traceSink && !TraceEnabled()) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so the second pass needs its own.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    // The extra byte is the terminator, which lands on the string's own.
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    if (traceSink) {
        traceSink(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
}

void SetTraceSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(traceMutex);
    traceSink = std::move(sink);
}

}  // namespace os
