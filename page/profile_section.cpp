// SPDX-License-Identifier: MIT
#include "page/profile_section.h"

#include "model/profile_store.h"
#include "os/file_dialog.h"
#include "os/text.h"
#include "page/profile_name_wnd.h"
#include "ui/list_label_element_ui.h"
#include "ui/list_ui.h"

namespace page {

namespace {

// Turns events of the profile controls into changes of the hub's profile list, then brings the
// rows, the page and the mouse in step. A user's pick, Add and Import end in Choose, which
// switches the hub first and only then updates what is shown. Delete, Rename and Restore note the
// profile's id before their dialog and hand that id to the hub, as another profile may be current
// once the dialog closes. A row's position is used as the profile's index, so rows have to stand
// in the hub's order.
constexpr int kProfileRowHeight = 22;
constexpr char kWarningTitle[] = "warning_title_text";

// Shared by Import and Export, so that both dialogs offer the same kind of file.
os::FileFilter ProfileFilter() {
    return {model::kProfileFilterName, model::kProfileFilterPatterns};
}

}  // namespace

// The handlers keep this section's address, so it must stay in place for as long as they can be
// called.
void ProfileSection::Bind(const NotifyBinder& bind) const {
    ctx_.BindSectionSwitch(bind, "rv_5_check_profile", "rv_5_ver_profile");
    // The list raises "itemselect" only for the user's choice: the page's own selections are
    // made without it. So no choice of the user is ever swallowed, the first one included.
    bind(ui::kNotifyItemSelect, "rv_5_list_profile", [this](ui::TNotifyUI& msg) {
        // A negative value names no row; cast to size_t, -1 would reach Choose as a huge index.
        if (static_cast<int>(msg.wParam) >= 0) Choose(static_cast<std::size_t>(msg.wParam));
    });
    bind(ui::kNotifyClick, "rv_5_profile_add_btn", [this](ui::TNotifyUI&) { Add(); });
    bind(ui::kNotifyClick, "rv_5_profile_delete_btn", [this](ui::TNotifyUI&) { Delete(); });
    bind(ui::kNotifyClick, "rv_5_profile_rename_btn", [this](ui::TNotifyUI&) { Rename(); });
    bind(ui::kNotifyClick, "rv_5_profile_import_btn", [this](ui::TNotifyUI&) { Import(); });
    bind(ui::kNotifyClick, "rv_5_profile_export_btn", [this](ui::TNotifyUI&) { Export(); });
    bind(ui::kNotifyClick, "rv_5_profile_reset_btn", [this](ui::TNotifyUI&) { Restore(); });
    bind(ui::kNotifyClick, "rv_5_btn_reset", [this](ui::TNotifyUI&) { Restore(); });
}

void ProfileSection::FillProfileList() const {
    auto* list = ctx_.Find<ui::CListUI>("rv_5_list_profile");
    if (list == nullptr) return;
    const device::DeviceHub& hub = ctx_.Hub();
    list->RemoveAll();
    for (const auto& profile : hub.Profiles()) AppendRow(profile->Name());
    // The selection comes last, because the row it names has to exist first.
    list->SelectItem(static_cast<int>(hub.CurrentIndex()), false, false);
}

void ProfileSection::AppendRow(const std::u16string& name) const {
    auto* list = ctx_.Find<ui::CListUI>("rv_5_list_profile");
    if (list == nullptr) return;
    auto* row = new ui::CListLabelElementUI;
    // Names are held in UTF-16, while the controls take UTF-8.
    row->SetText(os::Utf16ToUtf8(name));
    row->SetFixedHeight(kProfileRowHeight);
    list->Add(row);
}

void ProfileSection::Choose(std::size_t index) const {
    // An index the hub refuses ends the call before the list, the page or the mouse is touched.
    if (!ctx_.Hub().SelectProfile(index)) return;
    // Needed when the choice was not a click on the row, as after Add or Import. It raises no
    // "itemselect", which would call Choose again.
    if (auto* list = ctx_.Find<ui::CListUI>("rv_5_list_profile"))
        list->SelectItem(static_cast<int>(index), false, false);
    ctx_.RefreshPage();
    ctx_.RequestApply();
}

void ProfileSection::Add() const {
    std::u16string name;
    if (!AskProfileName(ctx_.MainWindow(), "profile_name_1_text", ctx_.Hub().Profiles(), name))
        return;
    const std::size_t index = ctx_.Hub().AddProfile(name);
    // The row takes its text from the stored profile rather than from `name`, and must be there
    // before Choose selects it.
    AppendRow(ctx_.Hub().Profiles()[index]->Name());
    Choose(index);
}

void ProfileSection::Delete() const {
    device::DeviceHub& hub = ctx_.Hub();
    // Spares the user a pointless question. The hub can still refuse after the answer, and that
    // gets the same message.
    if (hub.Profiles().size() <= 1) {
        ctx_.Tell(kWarningTitle, "one_profile_text");
        return;
    }
    // The question is about the profile selected now, whichever is current by the answer.
    const device::DeviceHub::ProfileId profile = hub.CurrentProfileId();
    if (!ctx_.Ask(kWarningTitle, "delete_profile_text")) return;
    const device::DeviceHub::ProfileEdit done = hub.DeleteProfile(profile);
    if (done == device::DeviceHub::ProfileEdit::kRefused) {
        ctx_.Tell(kWarningTitle, "one_profile_text");
        return;
    }
    // Rebuilt before AfterDialog judges the result, so the rows match the hub even when it returns
    // false and nothing is chosen.
    FillProfileList();
    if (ctx_.AfterDialog(done)) Choose(hub.CurrentIndex());
}

void ProfileSection::Rename() const {
    device::DeviceHub& hub = ctx_.Hub();
    const device::DeviceHub::ProfileId profile = hub.CurrentProfileId();
    std::u16string name;
    if (!AskProfileName(ctx_.MainWindow(), "profile_name_2_text", hub.Profiles(), name)) return;
    // A new name is saved at once, to whichever profile it was asked for.
    if (ctx_.EditAfterDialog(profile, [&](model::ProfileSettings& p) {
            p.SetName(name);
            return true;
        }))
        hub.SaveSoon();
    // Runs after a failed edit too, so the list shows the hub's names either way.
    FillProfileList();
}

void ProfileSection::Import() const {
    const auto path =
        os::CurrentFileDialog().Run(os::OpenFileRequest(ctx_.MainWindow(), ProfileFilter()));
    if (!path) return;
    device::DeviceHub& hub = ctx_.Hub();
    const model::ProfileStore::ImportResult result = hub.ImportProfile(*path);
    if (!result.imported) {
        ctx_.Tell(kWarningTitle,
                  result.refused.empty() ? "import_failed_text" : "import_refused_text");
        return;
    }
    AppendRow(hub.Profiles()[result.profileIndex]->Name());
    Choose(result.profileIndex);
}

void ProfileSection::Export() const {
    model::ProfileSettings profile;
    // Copied before the dialog opens: the file gets the profile as it was when the button was
    // pressed, whatever is chosen or edited meanwhile.
    if (!ctx_.CopyCurrent(profile)) return;
    const auto path = os::CurrentFileDialog().Run(
        os::SaveFileRequest(ctx_.MainWindow(), ProfileFilter(), model::kProfileExtension));
    if (!path) return;
    if (!model::ProfileStore::ExportProfileToFile(profile, *path))
        ctx_.Tell(kWarningTitle, "export_failed_text");
}

void ProfileSection::Restore() const {
    device::DeviceHub& hub = ctx_.Hub();
    const device::DeviceHub::ProfileId profile = hub.CurrentProfileId();
    if (!ctx_.Ask(kWarningTitle, "restore_text")) return;
    // On false the page is not reloaded and no apply is requested.
    if (!ctx_.AfterDialog(hub.RestoreProfile(profile))) return;
    ctx_.RefreshPage();
    ctx_.RequestApply();
}

}  // namespace page
