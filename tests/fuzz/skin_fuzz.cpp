// SPDX-License-Identifier: MIT
// A skin file as the builder reads it, attached to a window's paint manager and laid out at
// two sizes.
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ui::CPaintManagerUI::SetResourcePath(fuzz::Folder());
    const std::string xml(reinterpret_cast<const char*>(data), size);
    ui::CPaintManagerUI pm;
    ui::CDialogBuilder builder;
    ui::CControlUI* root = builder.CreateFromString(xml, nullptr, &pm);
    if (root == nullptr) return 0;
    pm.AttachDialog(root);
    pm.SetClientSize({800, 572});
    pm.SetClientSize({1, 1});
    return 0;
}
