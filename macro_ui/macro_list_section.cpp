// SPDX-License-Identifier: MIT
#include "macro_ui/macro_list_section.h"

#include <algorithm>

#include "macro/unique_name.h"
#include "os/file_dialog.h"
#include "os/text.h"
#include "ui/list_label_element_ui.h"
#include "ui/msg_wnd.h"

namespace macro {

// Keeps the list of macros in step with the store and opens the macro that is selected. A row's
// number is also the macro's index in the store, so adding, deleting and importing change both
// together. Each of them then sets `ctx_.currentIndex` and calls LoadMacro, which brings the steps
// and the name edit to the new macro. Renaming and exporting work on `ctx_.openMacro`, which
// points into the store. FindControls has to run first, as it finds the list and fills it.
void MacroListSection::Bind(const ui::NotifyBinder& bind) {
    bind(ui::kNotifyClick, "rv_5_macro_add_btn", [this](ui::TNotifyUI&) { AddMacro(); });
    bind(ui::kNotifyClick, "rv_5_macro_delete_btn", [this](ui::TNotifyUI&) { DeleteMacro(); });
    bind(ui::kNotifyClick, "rv_5_macro_import_btn", [this](ui::TNotifyUI&) { ImportMacro(); });
    bind(ui::kNotifyClick, "rv_5_macro_export_btn", [this](ui::TNotifyUI&) { ExportMacro(); });
    bind(ui::kNotifyItemSelect, "rv_5_macro_list", [this](ui::TNotifyUI&) {
        if (macroList_ == nullptr) return;
        // Set before the load, since CommitMacro uses it to reload the macro after a refusal.
        ctx_.currentIndex = macroList_->GetCurSel();
        ctx_.LoadMacro(ctx_.currentIndex);
    });
    bind(ui::kNotifyKillFocus, "rv_5_macro_name_edit", [this](ui::TNotifyUI&) { RenameMacro(); });
}

void MacroListSection::FindControls() {
    macroList_ = ctx_.pm.FindControl<ui::CListUI>("rv_5_macro_list");
    if (macroList_ != nullptr) {
        // Emptied first so that a second call does not double the rows, which are then added in
        // store order.
        macroList_->RemoveAll();
        if (ctx_.store != nullptr) {
            for (std::size_t i = 0; i < ctx_.store->Size(); ++i)
                AddMacroRow(ctx_.store->At(i).Name(), kOpenedRowHeight);
        }
    }
}

void MacroListSection::AddMacroRow(const std::u16string& name, int height) {
    if (macroList_ == nullptr) return;
    auto* row = new ui::CListLabelElementUI;
    row->SetFixedHeight(height);
    // A long name is cut with an ellipsis rather than run past the narrow list.
    row->SetAttribute("endellipsis", "true");
    row->SetText(os::Utf16ToUtf8(name));
    macroList_->Add(row);
}

void MacroListSection::AddMacro() {
    if (ctx_.store == nullptr) return;
    const MacroRecord& added = ctx_.store->AddMacro(LanguageText("add_macro_text"));
    AddMacroRow(added.Name(), kAddedRowHeight);
    // The new macro is taken as the store's last: with 4 macros after the addition, its row is 3.
    const int row = static_cast<int>(ctx_.store->Size()) - 1;
    if (macroList_ != nullptr) {
        macroList_->SelectItem(row, false, false);
        macroList_->EndDown();
    }
    // Set here and not left to the list's select handler, which does nothing when the list is
    // missing.
    ctx_.currentIndex = row;
    ctx_.LoadMacro(row);
}

void MacroListSection::DeleteMacro() {
    if (ctx_.store == nullptr || macroList_ == nullptr) return;
    const int row = macroList_->GetCurSel();
    if (row < 0 || row >= static_cast<int>(ctx_.store->Size())) return;
    // Any answer but 1 leaves the macro in place.
    if (ui::CMsgWnd::Ask(ctx_.window, "warning_title_text", "delete_macro_text") != 1) return;
    // The question ran a loop of its own: take the row again in case the list moved.
    if (macroList_->GetCurSel() != row || row >= static_cast<int>(ctx_.store->Size())) return;
    // The pointer may refer to the record about to go, so it is dropped before the removal.
    // LoadMacro below sets it again.
    ctx_.openMacro = nullptr;
    ctx_.store->RemoveAt(static_cast<std::size_t>(row));
    ctx_.store->SaveMacros();
    macroList_->RemoveAt(row);
    // With no macro left, index -1 makes LoadMacro empty the steps and leave edit mode.
    if (ctx_.store->Empty()) {
        ctx_.currentIndex = -1;
        ctx_.LoadMacro(-1);
        return;
    }
    // The macro that moves up into the freed row is opened, or the new last one when the end was
    // removed: of 4 macros, deleting row 1 opens row 1, deleting row 3 opens row 2.
    const int next = std::min(row, static_cast<int>(ctx_.store->Size()) - 1);
    macroList_->SelectItem(next, false, false);
    ctx_.currentIndex = next;
    ctx_.LoadMacro(next);
}

void MacroListSection::RenameMacro() {
    if (ctx_.openMacro == nullptr || ctx_.nameEdit == nullptr || ctx_.store == nullptr) return;
    const std::u16string typed = os::Utf8ToUtf16(ctx_.nameEdit->GetTextKey());
    // Cut before the comparisons, so that the name checked for duplicates is the one that would be
    // stored.
    const std::u16string wanted(TruncateName(typed, kMacroNameChars));
    const std::u16string current = ctx_.openMacro->Name();
    // A name that differs from the current one only in case counts as unchanged, and the edit goes
    // back to the stored spelling.
    if (os::EqualsIgnoreCase(wanted, current) || ctx_.store->NameExists(wanted)) {
        // What the edit shows is what the store holds.
        ctx_.nameEdit->SetText(os::Utf16ToUtf8(current));
        return;
    }
    ctx_.openMacro->SetName(wanted);
    // Read back from the record, so the edit shows the name as stored.
    ctx_.nameEdit->SetText(os::Utf16ToUtf8(ctx_.openMacro->Name()));
    // A name is no step: it is saved whatever the steps' size, and steps still being recorded
    // are not taken with it.
    ctx_.store->SaveMacros();
    if (macroList_ != nullptr) {
        if (ui::CControlUI* row = macroList_->GetItemAt(ctx_.currentIndex))
            row->SetText(os::Utf16ToUtf8(ctx_.openMacro->Name()));
    }
}

void MacroListSection::ImportMacro() {
    if (ctx_.store == nullptr) return;
    os::FileDialogRequest request =
        os::OpenFileRequest(ctx_.window, {kMacroFilterName, kMacroFilterPatterns});
    request.initialFolder = ctx_.store->DataFolder();
    const auto path = os::CurrentFileDialog().Run(request);
    // No path means the dialog gave no file; nothing has been changed yet.
    if (!path) return;
    std::string refused;
    // A negative index means failure, and `refused` tells which: still empty, the file could not
    // be read; filled, its contents were turned down.
    const int index = ctx_.store->ImportMacroFromFile(*path, &refused);
    if (index < 0) {
        ui::CMsgWnd::Ask(
            ctx_.window, "warning_title_text",
            refused.empty() ? "macro_file_read_error_text" : "macro_file_invalid_text");
        return;
    }
    // The row is appended at the end, so it matches the store only while the imported macro is the
    // last one there.
    AddMacroRow(ctx_.store->At(static_cast<std::size_t>(index)).Name(), kAddedRowHeight);
    if (macroList_ != nullptr) {
        macroList_->SelectItem(index, false, false);
        macroList_->EndDown();
    }
    ctx_.currentIndex = index;
    ctx_.LoadMacro(index);
}

// Writes the record in the store, not the working steps, so steps recorded but not yet committed
// are not in the file.
void MacroListSection::ExportMacro() {
    if (ctx_.store == nullptr || ctx_.openMacro == nullptr) return;
    os::FileDialogRequest request =
        os::SaveFileRequest(ctx_.window, {kMacroFilterName, kMacroFilterPatterns}, kMacroExtension);
    request.initialFolder = ctx_.store->DataFolder();
    const auto path = os::CurrentFileDialog().Run(request);
    if (!path) return;
    if (!MacroStore::ExportMacroToFile(*ctx_.openMacro, *path))
        ui::CMsgWnd::Ask(ctx_.window, "warning_title_text", "macro_file_write_error_text");
}

}  // namespace macro
