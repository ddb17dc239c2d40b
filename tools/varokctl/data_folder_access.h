// SPDX-License-Identifier: MIT
// How a command that changes the Data folder's stores reaches them: through the running
// program when it owns the folder, so that its window shows the change and no later save of
// it undoes it; otherwise itself, under the folder's lock.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "device/store_request.h"
#include "model/profile_store.h"
#include "os/single_instance.h"

namespace varokctl {

// What `throughProgram` returns when no program that owns the folder took the request, so
// that nothing was done.
inline constexpr int kNotTaken = -1;

// How long a command waits for the running program to answer; a select or set waits for the
// apply that writes it as well, which takes minutes for a whole profile over a receiver.
inline constexpr int kProgramAnswerMs = 30000;
inline constexpr int kProgramApplyMs = 15 * 60 * 1000;

// Sends a store request for `data` to the running program (the one of this runtime folder,
// else the one the folder's lock names) and settles the answers every store
// command shares: kNotTaken when no program that owns `data` took it; kExitFailed, with one line
// on standard error, when it took it and did not answer (`noAnswer` is that line's end) or cannot
// read the folder's stores. Otherwise nothing, and `reply` holds the answer for the command.
std::optional<int> AskProgram(const std::string& data, const os::LocalRequest& request,
                              const char* noAnswer, os::LocalReply& reply,
                              int timeoutMs = kProgramAnswerMs);

// The answer to a select or set that the running program carried out, as the command ends
// without the program: kExitOk when the store is saved and the mouse took it (`done` then
// holds the profile); kExitFailed, with the lines on standard error, when the store could not
// be saved, or when it is saved and no route reached the mouse or the mouse did not take it
// (`notOnMouse` is then called with the profile's index for the last line). Nothing for the
// other answers, which are the command's own.
std::optional<int> ChangeByProgram(const os::LocalReply& reply, const std::string& data,
                                   const std::function<void(std::size_t index)>& notOnMouse,
                                   device::StoreRequest::Imported& done);

// The profile store of `data` as the program's start loads it, for a command that holds the
// folder's lock (WithDataFolder's `underLock`): what a killed save left is finished or undone,
// a damaged store is kept aside and repaired, and a missing one is made as the first start
// makes it, one factory profile saved at once. False, with one line on standard error, when
// the store is there but cannot be read; it is then left as it is.
bool LoadStoreUnderLock(const std::string& data, model::ProfileStore& store,
                        model::ProfileList& list, model::StoreHeader& header);

// What a store's load under the lock found, on standard error: false, with one line, when the
// store at `path` is there but cannot be read; a damaged copy kept aside is named.
bool TellOfLoad(const std::string& path, bool unreadable, const std::string& keptAside);

// After a save of the stores of `data` failed: names what stands in the way of every save,
// when something does, with one line on standard error.
void SayWhatStopsSaves(const std::string& data);

// Runs `underLock` while holding the lock of `data`, or, while another process holds it,
// `throughProgram`; retries for up to 10 s while the holder is another varokctl or a program
// that does not take requests yet. Returns what the one that ran returned (an exit code), or
// kExitFailed, with one line on standard error, when the lock cannot be taken at all or the
// folder stays in use.
int WithDataFolder(const std::string& data, const std::function<int()>& underLock,
                   const std::function<int()>& throughProgram);

}  // namespace varokctl
