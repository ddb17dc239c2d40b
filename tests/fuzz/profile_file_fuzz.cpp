// SPDX-License-Identifier: MIT
// A .pro file as the import reads it: the record, then the profile appended with a macro made
// for each of its macro buttons.
#include "macro/macro_store.h"
#include "model/profile_store.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteInput("in.pro", data, size);
    model::ProfileSettings profile;
    if (!model::ProfileStore::ReadProfileFile(path, profile)) return 0;
    fuzz::UseProfile(profile);
    model::ProfileList list;
    macro::MacroStore macros(fuzz::Folder());
    const auto result = model::ProfileStore::AppendProfile(profile, list, macros);
    if (result.imported) fuzz::UseProfile(*list[result.profileIndex]);
    return 0;
}
