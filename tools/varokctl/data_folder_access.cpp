// SPDX-License-Identifier: MIT
#include "tools/varokctl/data_folder_access.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "device/store_request.h"
#include "macro/macro_store.h"
#include "os/data_folder_lock.h"
#include "os/file_transaction.h"
#include "os/product.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/mouse_session.h"

namespace varokctl {

namespace {

// Another varokctl holds the folder for milliseconds, a program that is starting holds it for
// good and then answers.
constexpr auto kFolderWait = std::chrono::seconds(10);
// Pause between two rounds of WithDataFolder. With the 10 s of kFolderWait that is at most about
// 500 rounds, and fewer in practice, because each round also spends time on asking the program.
constexpr auto kFolderRetry = std::chrono::milliseconds(20);

// The tool has no language files loaded; a profile it has to create is named in English.
constexpr std::u16string_view kAddProfileText = u"Profile ";

}  // namespace

std::optional<int> AskProgram(const std::string& data, const os::LocalRequest& request,
                              const char* noAnswer, os::LocalReply& reply, int timeoutMs) {
    os::SingleInstance program(os::kProductString);
    os::SendResult sent = program.SendRequest(request, reply, timeoutMs);
    // A program started with another runtime folder (another session, su, cron) is found
    // through what it wrote into the Data folder's lock.
    std::string runtime;
    // The second attempt is made only when the first found no program, so a request is never sent
    // again after a missing answer. The lock supplies the holder's runtime folder; an empty one
    // names no place to ask, and one that leads to the socket just tried would only repeat the
    // failure. The folder and the socket name are joined without a separator, so the folder has to
    // end in its own slash for the comparison to match.
    if (sent == os::SendResult::kNoProgram && os::DataFolderLock(data).HeldByProgram(runtime) &&
        !runtime.empty() && runtime + os::kProductString + ".sock" != program.SocketPath())
        sent =
            os::SingleInstance(os::kProductString, runtime).SendRequest(request, reply, timeoutMs);
    // No program and no answer must stay apart. kNotTaken lets WithDataFolder try again, which is
    // harmless when nothing was delivered. A program that took the request and stayed silent may
    // still have carried it out, and a repeated import would then append the profile twice, so
    // that case ends the command.
    switch (sent) {
        case os::SendResult::kNoProgram:
            return kNotTaken;
        case os::SendResult::kNoAnswer:
            std::fprintf(stderr, "varokctl: the running program did not answer%s\n", noAnswer);
            return kExitFailed;
        case os::SendResult::kAnswered:
            break;
    }
    switch (reply.status) {
        // Here a program did reply, but not for this folder or this request. The caller sees the
        // same kNotTaken as when nobody listens, and goes back to trying the lock.
        case os::kLocalNotServed:
        case device::kStoreOtherDataFolder:
            return kNotTaken;
        case device::kStoreUnreadable:
            std::fprintf(stderr,
                         "varokctl: the running program cannot read the stores of %s and "
                         "leaves them as they are\n",
                         data.c_str());
            return kExitFailed;
        case os::kLocalUnfinished:
            std::fprintf(stderr,
                         "varokctl: the running program ended before it was done; see what the "
                         "store holds\n");
            return kExitFailed;
        // Success and the refusals that only one command can word, such as kStoreBadValue for an
        // import, are left in `reply` for the caller.
        default:
            return std::nullopt;
    }
}

bool LoadStoreUnderLock(const std::string& data, model::ProfileStore& store,
                        model::ProfileList& list, model::StoreHeader& header) {
    // Recovery has to come before the load: otherwise the list could be read from a file that
    // recovery then replaces. Both file names are given because the profile and macro stores are
    // saved as a pair.
    os::FileTransaction::Recover(data + macro::kStoreFolder,
                                 {model::kProfileStoreFile, macro::kMacroStoreFile});
    store.LoadStore(list, header, kAddProfileText);
    return TellOfLoad(store.FilePath(), store.Unreadable(), store.KeptAside());
}

bool TellOfLoad(const std::string& path, bool unreadable, const std::string& keptAside) {
    if (unreadable) {
        std::fprintf(stderr, "varokctl: cannot read %s; it is left as it is\n", path.c_str());
        return false;
    }
    // A copy kept aside is worth a line but is no failure: the load went on, so the command may
    // continue and save.
    if (!keptAside.empty())
        std::fprintf(stderr, "varokctl: a damaged store was kept as %s\n", keptAside.c_str());
    return true;
}

void SayWhatStopsSaves(const std::string& data) {
    const std::string journal = os::FileTransaction::JournalInTheWay(data + macro::kStoreFolder);
    if (!journal.empty())
        std::fprintf(stderr, "varokctl: %s is not a file and stops every save; remove it\n",
                     journal.c_str());
}

std::optional<int> ChangeByProgram(const os::LocalReply& reply, const std::string& data,
                                   const std::function<void(std::size_t index)>& notOnMouse,
                                   device::StoreRequest::Imported& done) {
    // The first three statuses all mean that the store is saved; they differ only in what reached
    // the mouse, and all need the payload read below.
    switch (reply.status) {
        case os::kLocalOk:
        case device::kStoreNoRoute:
        case device::kStoreNotWritten:
            break;
        case device::kStoreNotSaved:
            std::fprintf(stderr,
                         "varokctl: the running program could not save the stores of %s; the "
                         "change is in the program but not in the store\n",
                         data.c_str());
            return kExitFailed;
        default:
            return std::nullopt;
    }
    // Parsed before the statuses are told apart, since the failure path hands done.profileIndex to
    // `notOnMouse` as well. A payload that does not parse leaves the answer to the caller.
    if (!device::StoreRequest::ParseImportedPayload(reply, done)) return std::nullopt;
    if (reply.status == os::kLocalOk) return kExitOk;
    if (reply.status == device::kStoreNoRoute) {
        PrintNoRoute();
    } else {
        std::fprintf(stderr, "varokctl: the mouse did not take every report\n");
    }
    notOnMouse(done.profileIndex);
    return kExitFailed;
}

int WithDataFolder(const std::string& data, const std::function<int()>& underLock,
                   const std::function<int()>& throughProgram) {
    const auto deadline = std::chrono::steady_clock::now() + kFolderWait;
    for (;;) {
        {
            // The lock object lives only in this inner block. `underLock` runs to its end before
            // the lock is destroyed, while a lock that was not obtained is gone before the program
            // is asked and before the sleep.
            os::DataFolderLock lock(data);
            switch (lock.TryLock()) {
                case os::DataFolderLock::Result::kLocked:
                    return underLock();
                case os::DataFolderLock::Result::kFailed:
                    std::fprintf(stderr, "varokctl: cannot lock %s\n", lock.LockPath().c_str());
                    return kExitFailed;
                case os::DataFolderLock::Result::kHeld:
                    break;
            }
        }
        // The deadline is looked at only after the program was asked, so even a slow first round
        // includes one request. A kNotTaken at 9.99 s still sleeps 20 ms and gets one more round;
        // any other code ends the loop at once, however long it took.
        if (const int code = throughProgram(); code != kNotTaken) return code;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "varokctl: %s is in use by another process\n", data.c_str());
            return kExitFailed;
        }
        std::this_thread::sleep_for(kFolderRetry);
    }
}

}  // namespace varokctl
