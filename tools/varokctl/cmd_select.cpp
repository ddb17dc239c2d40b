// SPDX-License-Identifier: MIT
#include "tools/varokctl/cmd_select.h"

#include <cstdio>

#include "device/store_request.h"
#include "model/profile_store.h"
#include "os/app_folders.h"
#include "os/product.h"
#include "os/single_instance.h"
#include "os/text.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/cmd_apply.h"
#include "tools/varokctl/commands.h"
#include "tools/varokctl/data_folder_access.h"

namespace varokctl {

namespace {

// Makes one profile of the store current and sees that the mouse gets it. WithDataFolder is given
// two ways to do this: SelectUnderLock changes the store directly and hands the profile back for
// ApplyProfile to write, while SelectThroughProgram asks the running program to do both.
// SelectProfile tells them apart by `saved`, which the direct way alone sets. Either way a success
// ends in PrintSelected, and NotOnMouse reports a selection that was stored but did not reach the
// mouse.
int PrintSelected(std::size_t index, const std::string& name) {
    std::printf("%zu\t%s\n", index, PlainText(name).c_str());
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

void NotOnMouse(std::size_t index) {
    std::fprintf(stderr, "varokctl: profile %zu is current in the store but not on the mouse\n",
                 index);
}

int NoSuchProfile(std::size_t index, std::size_t count) {
    std::fprintf(stderr, "varokctl: there is no profile %zu (the store holds %zu)\n", index, count);
    return kExitBadInput;
}

// The selection on the store itself; the profile to write to the mouse in `chosen`. An exit
// code other than kExitOk means nothing was saved.
int SelectUnderLock(const std::string& data, std::size_t index, model::ProfileSettings& chosen,
                    std::string& name) {
    model::ProfileStore store(data);
    model::ProfileList list;
    model::StoreHeader header;
    if (!LoadStoreUnderLock(data, store, list, header)) return kExitFailed;
    // Indexes count from 0, so a store of three profiles takes 0 to 2; this must come before
    // list[index] is used below.
    if (index >= list.size()) return NoSuchProfile(index, list.size());
    header.currentIndex = static_cast<std::int32_t>(index);
    if (!store.SaveStore(list, header)) {
        std::fprintf(stderr, "varokctl: cannot write %s; it is left as it was\n",
                     store.FilePath().c_str());
        return kExitFailed;
    }
    // A copy, because `list` ends with this function while the caller still has to write the
    // profile to the mouse.
    chosen = *list[index];
    name = os::Utf16ToUtf8(chosen.Name());
    return kExitOk;
}

int SelectThroughProgram(const std::string& data, std::size_t index) {
    os::LocalReply reply;
    // A value here is already the final exit code; without one, `reply` holds an answer still to
    // be read.
    if (const auto settled = AskProgram(data, device::StoreRequest::SelectProfile(data, index),
                                        "; see what the store holds", reply, kProgramApplyMs))
        return *settled;
    device::StoreRequest::Imported selected;
    // Index and name come from the program's reply, not from this command's own request. No code
    // means the reply was not a completed change, and its status is sorted out below.
    if (const auto code = ChangeByProgram(reply, data, NotOnMouse, selected))
        return *code == kExitOk ? PrintSelected(selected.profileIndex, selected.name) : *code;
    switch (reply.status) {
        case device::kStoreNoSuchProfile:
            std::fprintf(stderr, "varokctl: the running program has no profile %zu\n", index);
            return kExitBadInput;
        default:
            std::fprintf(stderr, "varokctl: the running program refused the selection (%u)\n",
                         static_cast<unsigned>(reply.status));
            return kExitFailed;
    }
}

}  // namespace

int SelectProfile(std::size_t index, const std::string& driverFolder) {
    const std::string data = os::GetDataFolder();
    model::ProfileSettings chosen;
    std::string name;
    bool saved = false;
    const int code = WithDataFolder(
        data,
        [&] {
            const int c = SelectUnderLock(data, index, chosen, name);
            saved = c == kExitOk;
            return c;
        },
        [&] { return SelectThroughProgram(data, index); });
    // A success through the program also returns here, since `saved` stays false; applying the
    // profile as well would write it to the mouse a second time.
    if (!saved) return code;
    // Saved first: the store is the record of which profile is current, whether or not the
    // mouse is there to take it now.
    if (ApplyProfile(chosen, driverFolder) != kExitOk) {
        NotOnMouse(index);
        return kExitFailed;
    }
    return PrintSelected(index, name);
}

int CmdSelect(int argc, char** argv) {
    std::size_t index = 0;
    if (argc != 1 || !ParseIndex(argv[0], index)) {
        std::fprintf(stderr, "usage: varokctl select N\n");
        return kExitBadInput;
    }
    return SelectProfile(index, "");
}

}  // namespace varokctl
