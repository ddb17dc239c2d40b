// SPDX-License-Identifier: MIT
// macro.data as the program loads it, and each macro as the list and a bound button use it.
#include "macro/macro_store.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/macro_use.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput("rv_5/macro.data", data, size);
    macro::MacroStore store(fuzz::Folder());
    if (!store.ReadMacros()) return 0;
    for (std::size_t i = 0; i < store.Size(); ++i) fuzz::UseMacro(store.At(i));
    return 0;
}
