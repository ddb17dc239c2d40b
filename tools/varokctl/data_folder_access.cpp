// SPDX-License-Identifier: MIT
#include "tools/varokctl/data_folder_access.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "device/store_request.h"
#include "os/data_folder_lock.h"
#include "os/product.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/mouse_session.h"

namespace varokctl {

namespace {

// Another varokctl holds the folder for milliseconds, a program that is starting holds it for
// good and then answers.
constexpr auto kFolderWait = std::chrono::seconds(10);
constexpr auto kFolderRetry = std::chrono::milliseconds(20);

}  // namespace

std::optional<int> AskProgram(const std::string& data, const os::LocalRequest& request,
                              const char* noAnswer, os::LocalReply& reply, int timeoutMs) {
    os::SingleInstance program(os::kProductString);
    switch (program.SendRequest(request, reply, timeoutMs)) {
        case os::SendResult::kNoProgram:
            return kNotTaken;
        case os::SendResult::kNoAnswer:
            std::fprintf(stderr, "varokctl: the running program did not answer%s\n", noAnswer);
            return kExitFailed;
        case os::SendResult::kAnswered:
            break;
    }
    switch (reply.status) {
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
        default:
            return std::nullopt;
    }
}

std::optional<int> ChangeByProgram(const os::LocalReply& reply, const std::string& data,
                                   const std::function<void(std::size_t index)>& notOnMouse,
                                   device::StoreRequest::Imported& done) {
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
        if (const int code = throughProgram(); code != kNotTaken) return code;
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "varokctl: %s is in use by another process\n", data.c_str());
            return kExitFailed;
        }
        std::this_thread::sleep_for(kFolderRetry);
    }
}

}  // namespace varokctl
