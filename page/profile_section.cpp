#include "page/profile_section.h"

#include "os/text.h"
#include "ui/list_label_element_ui.h"
#include "ui/list_ui.h"

namespace page {

namespace {
constexpr int kProfileRowHeight = 22;
}  // namespace

void ProfileSection::Bind(const NotifyBinder& bind) const {
    ctx_.BindSectionSwitch(bind, "rv_5_check_profile", "rv_5_ver_profile");
}

void ProfileSection::FillProfileList() const {
    auto* list = ctx_.Find<ui::CListUI>("rv_5_list_profile");
    if (list == nullptr) return;
    const device::DeviceHub& hub = ctx_.Hub();
    list->RemoveAll();
    for (const auto& profile : hub.Profiles()) {
        auto* row = new ui::CListLabelElementUI;
        row->SetText(os::Utf16ToUtf8(profile->Name()));
        row->SetFixedHeight(kProfileRowHeight);
        list->Add(row);
    }
    list->SelectItem(static_cast<int>(hub.CurrentIndex()), false, false);
}

}  // namespace page
