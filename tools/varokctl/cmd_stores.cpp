// SPDX-License-Identifier: MIT
// The store commands: they work on the stores of the Data folder the program uses
// ($VAROK_DATA_DIR chooses another one). A command that changes a store goes through the
// running program when it owns that folder, and otherwise holds the folder's lock for its
// read-modify-write, so that two writers never undo each other's saves.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "device/store_request.h"
#include "macro/macro_store.h"
#include "model/profile_store.h"
#include "os/app_folders.h"
#include "os/product.h"
#include "os/single_instance.h"
#include "os/text.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/commands.h"
#include "tools/varokctl/data_folder_access.h"

namespace varokctl {

namespace {

std::string Utf8(std::u16string_view text) {
    return os::Utf16ToUtf8(text);
}

// The store as it is, for the commands that only look. A Data folder that holds none yet holds no
// profiles: the program makes its first one at its start, a listing only says what is there.
bool ReadExistingStore(const model::ProfileStore& store, model::ProfileList& list,
                       model::StoreHeader& header) {
    bool unreadable = false;
    if (store.ReadStore(list, header, nullptr, &unreadable)) return true;
    std::error_code error;
    if (!unreadable && !std::filesystem::exists(store.FilePath(), error) && !error) return true;
    if (unreadable) {
        std::fprintf(stderr, "varokctl: cannot read %s\n", store.FilePath().c_str());
    } else {
        std::fprintf(stderr, "varokctl: no profile store at %s\n", store.FilePath().c_str());
    }
    return false;
}

int PrintImported(std::size_t index, const std::string& name, int macros) {
    std::printf("%zu\t%s\t%d macros\n", index, PlainText(name).c_str(), macros);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

// The import on the stores themselves, under the Data folder's lock.
int ImportUnderLock(const std::string& data, const model::ProfileSettings& profile) {
    model::ProfileStore store(data);
    model::ProfileList list;
    model::StoreHeader header;
    if (!LoadStoreUnderLock(data, store, list, header)) return kExitFailed;
    macro::MacroStore macros(data);
    macros.LoadMacros();
    if (!TellOfLoad(macros.FilePath(), macros.Unreadable(), macros.KeptAside())) return kExitFailed;
    const auto result = model::ProfileStore::AppendProfile(profile, list, macros);
    // As the program does after an import: the new profile becomes the current one.
    header.currentIndex = static_cast<std::int32_t>(result.profileIndex);
    if (!store.SaveStores(list, header, macros)) {
        std::fprintf(stderr, "varokctl: cannot write %s and %s; both are left as they were\n",
                     store.FilePath().c_str(), macros.FilePath().c_str());
        SayWhatStopsSaves(data);
        return kExitFailed;
    }
    return PrintImported(result.profileIndex, Utf8(list[result.profileIndex]->Name()),
                         result.macrosAdded);
}

// The import through the running program. kExitOk or kExitFailed when it answered; kNotTaken
// when no program that owns `data` took it, so that nothing was done.
int ImportThroughProgram(const std::string& data, const model::ProfileSettings& profile) {
    os::LocalReply reply;
    if (const auto settled = AskProgram(data, device::StoreRequest::ImportProfile(data, profile),
                                        "; see its profile list before importing again", reply))
        return *settled;
    device::StoreRequest::Imported imported;
    if (device::StoreRequest::ParseImported(reply, imported))
        return PrintImported(imported.profileIndex, imported.name, imported.macrosAdded);
    switch (reply.status) {
        case device::kStoreBadValue:
            std::fprintf(stderr, "varokctl: the running program refused the profile\n");
            return kExitBadInput;
        case device::kStoreNotSaved:
            std::fprintf(stderr,
                         "varokctl: the running program could not save the stores of %s; "
                         "both are left as they were\n",
                         data.c_str());
            SayWhatStopsSaves(data);
            return kExitFailed;
        default:
            std::fprintf(stderr, "varokctl: the running program refused the import (%u)\n",
                         static_cast<unsigned>(reply.status));
            return kExitFailed;
    }
}

}  // namespace

// Whether the listing's arguments are none or "--json"; false after the usage line.
bool ListingArgs(int argc, char** argv, const char* command, bool& json) {
    json = argc == 1 && std::strcmp(argv[0], "--json") == 0;
    if (argc == 0 || json) return true;
    std::fprintf(stderr, "usage: varokctl %s [--json]\n", command);
    return false;
}

int CmdProfiles(int argc, char** argv) {
    bool json = false;
    if (!ListingArgs(argc, argv, "profiles", json)) return kExitBadInput;
    const model::ProfileStore store(os::GetDataFolder());
    model::ProfileList list;
    model::StoreHeader header;
    if (!ReadExistingStore(store, list, header)) return kExitFailed;
    const std::size_t current = header.SelectedIndex(list.size());
    if (json) std::printf("[");
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (json) {
            std::printf("%s{\"index\": %zu, \"name\": %s, \"current\": %s}", i ? ", " : "", i,
                        JsonString(Utf8(list[i]->Name())).c_str(), i == current ? "true" : "false");
        } else {
            std::printf("%zu\t%s%s\n", i, PlainText(Utf8(list[i]->Name())).c_str(),
                        i == current ? "\tcurrent" : "");
        }
    }
    if (json) std::printf("]\n");
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

int CmdExport(int argc, char** argv) {
    std::size_t index = 0;
    if (argc != 2 || !ParseIndex(argv[0], index)) {
        std::fprintf(stderr, "usage: varokctl export N FILE.pro\n");
        return kExitBadInput;
    }
    const model::ProfileStore store(os::GetDataFolder());
    model::ProfileList list;
    model::StoreHeader header;
    if (!ReadExistingStore(store, list, header)) return kExitFailed;
    if (index >= list.size()) {
        std::fprintf(stderr, "varokctl: there is no profile %zu (the store holds %zu)\n", index,
                     list.size());
        return kExitBadInput;
    }
    return WriteOutputFile(argv[1], list[index]->ToBytes()) ? kExitOk : kExitFailed;
}

int CmdImport(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: varokctl import FILE.pro\n");
        return kExitBadInput;
    }
    model::ProfileSettings profile;
    // Refused before any store is touched, as a value out of range for set is.
    if (!ReadAcceptableProfileFile(argv[0], profile, "nothing was imported")) return kExitBadInput;
    const std::string data = os::GetDataFolder();
    return WithDataFolder(
        data, [&] { return ImportUnderLock(data, profile); },
        [&] { return ImportThroughProgram(data, profile); });
}

int CmdMacros(int argc, char** argv) {
    bool json = false;
    if (!ListingArgs(argc, argv, "macros", json)) return kExitBadInput;
    macro::MacroStore macros(os::GetDataFolder());
    // No file is no macro yet: the program starts without one and writes it with the first.
    if (!macros.ReadMacros() && macros.Unreadable()) {
        std::fprintf(stderr, "varokctl: cannot read %s\n", macros.FilePath().c_str());
        return kExitFailed;
    }
    if (json) std::printf("[");
    for (std::size_t i = 0; i < macros.Size(); ++i) {
        const macro::MacroRecord& m = macros.At(i);
        if (json) {
            std::printf("%s{\"index\": %zu, \"name\": %s, \"steps\": %zu, \"words\": %d}",
                        i ? ", " : "", i, JsonString(Utf8(m.Name())).c_str(), m.ValidActionCount(),
                        macro::macroUnits(m));
        } else {
            std::printf("%zu\t%s\t%zu\t%d\n", i, PlainText(Utf8(m.Name())).c_str(),
                        m.ValidActionCount(), macro::macroUnits(m));
        }
    }
    if (json) std::printf("]\n");
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

}  // namespace varokctl
