// SPDX-License-Identifier: MIT
// A language file as the resource manager loads it, and its texts looked up.
#include "tests/fuzz/fuzz_support.h"
#include "ui/resource_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteInput("lan/fuzz.xml", data, size);
    ui::CResourceManager* resources = ui::CResourceManager::GetInstance();
    resources->Reset();
    if (!resources->LoadLanguage(path)) return 0;
    volatile std::size_t sink = resources->GetLanguageName().size();
    sink = sink + static_cast<std::size_t>(resources->GetLanguageId());
    for (const auto& [key, text] : resources->GetTexts()) {
        sink = sink + resources->GetText(key).size() + text.size();
    }
    sink = sink + resources->GetText("add_profile_text").size();
    resources->ReloadText();
    (void)sink;
    return 0;
}
