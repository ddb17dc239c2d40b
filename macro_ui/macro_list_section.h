// SPDX-License-Identifier: MIT
// The macro list of the macro editor: add, delete after a question, rename, select, and the
// import and export of .macro files. A .macro file that cannot be read, or written, or that
// holds no macro the editor could show (MacroRecord::Problem), is reported in a message box
// and changes nothing. UI thread only.
#pragma once

#include <string>

#include "macro_ui/macro_editor_context.h"
#include "ui/list_ui.h"
#include "ui/notify_pump.h"

namespace macro {

class MacroListSection {
  public:
    explicit MacroListSection(MacroEditorContext& context) : ctx_(context) {}

    void Bind(const ui::NotifyBinder& bind);
    // Finds the list once the skin is built and fills it from the store.
    void FindControls();

    // A new empty macro, appended, selected and opened.
    void AddMacro();

  private:
    void AddMacroRow(const std::u16string& name, int height);
    void DeleteMacro();
    void RenameMacro();
    void ImportMacro();
    void ExportMacro();

    MacroEditorContext& ctx_;
    ui::CListUI* macroList_ = nullptr;
};

}  // namespace macro
