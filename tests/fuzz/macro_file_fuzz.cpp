// SPDX-License-Identifier: MIT
// A .macro file as the import reads it, and the macro as the store, the list and a bound
// button use it.
#include "macro/macro_store.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/macro_use.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteInput("in.macro", data, size);
    macro::MacroStore store(fuzz::Folder());
    const int index = store.ImportMacroFromFile(path);
    if (index >= 0) fuzz::UseMacro(store.At(static_cast<std::size_t>(index)));
    return 0;
}
