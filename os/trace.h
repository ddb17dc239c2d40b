// SPDX-License-Identifier: MIT
// Diagnostic output with fixed English format strings. Written to standard error only when
// the environment variable VAROK_TRACE is "1"; otherwise discarded. Thread-safe.
#pragma once

#include <functional>
#include <string>

namespace os {

// printf-style; one call is written as one unit, never interleaved with another thread's.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether traces are written (VAROK_TRACE=1, read once at the first trace).
bool TraceEnabled();

// Tests capture traces: while a sink is set every trace goes to it, whatever VAROK_TRACE
// says. nullptr removes it.
void SetTraceSink(std::function<void(const std::string&)> sink);

}  // namespace os
