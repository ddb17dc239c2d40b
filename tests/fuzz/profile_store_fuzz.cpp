// SPDX-License-Identifier: MIT
// pro.data as the program loads it. The header's half megabyte of reserved bytes is carried
// and never read, so the input gives the current index (its first four bytes) and the
// records, and the reserved bytes between them are zero: the fuzzer spends its time on what
// is parsed.
#include <vector>

#include "model/profile_store.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t index = std::min<std::size_t>(size, 4);
    std::vector<std::uint8_t> file(data, data + index);
    file.resize(index == 4 ? model::kStoreHeaderSize : index);
    file.insert(file.end(), data + index, data + size);
    fuzz::WriteInput("rv_5/pro.data", file.data(), file.size());

    model::ProfileList list;
    model::StoreHeader header;
    bool repaired = false, unreadable = false;
    const model::ProfileStore store(fuzz::Folder());
    if (!store.ReadStore(list, header, &repaired, &unreadable)) return 0;
    if (!list.empty()) fuzz::UseProfile(*list[header.SelectedIndex(list.size())]);
    for (const auto& profile : list) fuzz::UseProfile(*profile);
    return 0;
}
