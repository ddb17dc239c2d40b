// How a command that changes the Data folder's stores reaches them: through the running
// program when it owns the folder, so that its window shows the change and no later save of
// it undoes it; otherwise itself, under the folder's lock.
#pragma once

#include <functional>
#include <string>

namespace varokctl {

// What `throughProgram` returns when no program that owns the folder took the request, so
// that nothing was done.
inline constexpr int kNotTaken = -1;

// Runs `underLock` while holding the lock of `data`, or, while another process holds it,
// `throughProgram`; retries for up to 10 s while the holder is another varokctl or a program
// that does not take requests yet. Returns what the one that ran returned (an exit code), or
// kExitFailed, with one line on standard error, when the lock cannot be taken at all or the
// folder stays in use.
int WithDataFolder(const std::string& data, const std::function<int()>& underLock,
                   const std::function<int()>& throughProgram);

}  // namespace varokctl
