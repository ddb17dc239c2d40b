// SPDX-License-Identifier: MIT
// A skin file as the builder reads it, attached to a window's paint manager and laid out at
// two sizes, with what assistive tools read of each control: its declared name and, for a
// bar, its value on the skin's scale at the ends of int.
#include <functional>
#include <limits>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "ui/container_ui.h"
#include "ui/dialog_builder.h"
#include "ui/paint_manager_ui.h"
#include "ui/progress_ui.h"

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
    std::function<void(ui::CControlUI*)> read = [&read](ui::CControlUI* c) {
        (void)c->GetAccessibleName();
        if (auto* bar = dynamic_cast<ui::CProgressUI*>(c)) {
            for (const int v :
                 {std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max()}) {
                (void)bar->ScaledValue(v);
                (void)bar->ValueForScaled(v);
                (void)bar->ScaledStep(v);
            }
        }
        if (auto* box = dynamic_cast<ui::CContainerUI*>(c)) {
            for (int i = 0; i < box->GetCount(); ++i) read(box->GetItemAt(i));
        }
    };
    read(root);
    return 0;
}
