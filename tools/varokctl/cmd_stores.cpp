// The store commands: they work on the stores of the Data folder the program uses
// ($VAROK_DATA_DIR chooses another one).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "macro/macro_store.h"
#include "model/profile_store.h"
#include "os/app_folders.h"
#include "os/text.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/commands.h"

namespace varokctl {

namespace {

// The tool has no language files loaded; a store it has to create is named in English.
constexpr std::u16string_view kAddProfileText = u"Profile ";

std::string Utf8(std::u16string_view text) {
    return os::Utf16ToUtf8(text);
}

// A whole decimal number, nothing else.
bool ParseIndex(const char* text, std::size_t& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || text[0] == '-' || text[0] == '+') return false;
    out = static_cast<std::size_t>(v);
    return true;
}

bool ReadExistingStore(const model::ProfileStore& store, model::ProfileList& list,
                       model::StoreHeader& header) {
    if (store.ReadStore(list, header)) return true;
    std::fprintf(stderr, "varokctl: no profile store at %s\n", store.FilePath().c_str());
    return false;
}

}  // namespace

int CmdProfiles(int argc, char**) {
    if (argc != 0) {
        std::fprintf(stderr, "usage: varokctl profiles\n");
        return kExitBadInput;
    }
    const model::ProfileStore store(os::GetDataFolder());
    model::ProfileList list;
    model::StoreHeader header;
    if (!ReadExistingStore(store, list, header)) return kExitFailed;
    const std::size_t current = header.SelectedIndex(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::printf("%zu\t%s%s\n", i, Utf8(list[i]->Name()).c_str(),
                    i == current ? "\tcurrent" : "");
    }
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
    if (!model::ProfileStore::ExportProfileToFile(*list[index], argv[1])) {
        std::fprintf(stderr, "varokctl: cannot write %s\n", argv[1]);
        return kExitFailed;
    }
    return kExitOk;
}

int CmdImport(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: varokctl import FILE.pro\n");
        return kExitBadInput;
    }
    model::ProfileSettings checked;
    if (!ReadProfileFile(argv[0], checked)) return kExitBadInput;
    const std::string data = os::GetDataFolder();
    const model::ProfileStore store(data);
    model::ProfileList list;
    model::StoreHeader header;
    store.LoadStore(list, header, kAddProfileText);
    macro::MacroStore macros(data);
    macros.LoadMacros();
    const auto result = model::ProfileStore::ImportProfileFromFile(argv[0], list, macros);
    if (!result.imported) {
        std::fprintf(stderr, "varokctl: cannot read %s\n", argv[0]);
        return kExitBadInput;
    }
    // As the program does after an import: the new profile becomes the current one.
    header.currentIndex = static_cast<std::int32_t>(result.profileIndex);
    if (!store.SaveStore(list, header)) {
        std::fprintf(stderr, "varokctl: cannot write %s\n", store.FilePath().c_str());
        return kExitFailed;
    }
    if (result.macrosAdded > 0 && !result.macrosSaved) {
        std::fprintf(stderr, "varokctl: cannot write %s\n", macros.FilePath().c_str());
        return kExitFailed;
    }
    std::printf("%zu\t%s\t%d macros\n", result.profileIndex,
                Utf8(list[result.profileIndex]->Name()).c_str(), result.macrosAdded);
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

int CmdMacros(int argc, char**) {
    if (argc != 0) {
        std::fprintf(stderr, "usage: varokctl macros\n");
        return kExitBadInput;
    }
    macro::MacroStore macros(os::GetDataFolder());
    if (!macros.LoadMacros()) {
        std::fprintf(stderr, "varokctl: no macro store at %s\n", macros.FilePath().c_str());
        return kExitFailed;
    }
    for (std::size_t i = 0; i < macros.Size(); ++i) {
        const macro::MacroRecord& m = macros.At(i);
        std::printf("%zu\t%s\t%zu\t%d\n", i, Utf8(m.Name()).c_str(), m.ValidActionCount(),
                    macro::macroUnits(m));
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

}  // namespace varokctl
