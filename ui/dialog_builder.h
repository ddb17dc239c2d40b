// SPDX-License-Identifier: MIT
// The skin builder: makes a control tree from a skin file (format: ui/skin_format.md) with
// pugixml. Included files, default attributes, fonts, images and the "lang" attribute are
// handled; the Window (or Menu) element's settings go to the paint manager.
//
// Errors (a file that cannot be read or parsed, an unknown element, an Include without a
// file) are recorded and traced; the builder makes what it can: an unknown element is skipped
// with its children.
//
// Ownership: Create returns a tree the caller owns (usually handed to
// CPaintManagerUI::AttachDialog or added to a container). Threads: UI thread only.
#pragma once

#include <string>
#include <vector>

#include "ui/control_ui.h"

namespace ui {

class CPaintManagerUI;

// Makes the controls of kinds the library does not know.
class IDialogBuilderCallback {
  public:
    virtual ~IDialogBuilderCallback() = default;
    // nullptr when the kind is not the callback's either.
    virtual CControlUI* CreateControl(const std::string& kind) = 0;
};

class CDialogBuilder {
  public:
    // Builds the skin file `file` (relative to the skin folder unless absolute). With a
    // manager, the Window element's settings, fonts, defaults and images go to it and the tree
    // is indexed there when attached; `parent` (optional) receives the tree's top controls
    // instead, and then the first of them is returned. nullptr when nothing could be built.
    CControlUI* Create(const std::string& file, IDialogBuilderCallback* callback = nullptr,
                       CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
    // The same from skin text in memory; Include files are still read from the skin folder.
    CControlUI* CreateFromString(const std::string& xml, IDialogBuilderCallback* callback = nullptr,
                                 CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);

    // The element name of the built file's root ("Window", "Menu", ...).
    const std::string& GetRootName() const { return rootName_; }
    // Every error of the last Create, one line each ("file: message").
    const std::vector<std::string>& GetErrors() const { return errors_; }
    const std::string& GetLastErrorMessage() const;
    // Every control made (all files, includes too), for checks of a skin: kind and name.
    struct Made {
        std::string kind;
        std::string name;
        std::string file;
    };
    const std::vector<Made>& GetMadeControls() const { return made_; }
    // Language keys used by controls in language-text mode (text, tooltip, a menu section), and
    // the keys of declared accessible names.
    const std::vector<std::string>& GetLanguageKeys() const { return langKeys_; }
    // Image attributes (with a manager) whose file does not exist under the skin folder.
    const std::vector<std::string>& GetMissingImages() const { return missingImages_; }

    // Makes a control of a built-in kind; nullptr when the kind is unknown.
    static CControlUI* CreateBuiltIn(const std::string& kind);

  private:
    struct State;
    CControlUI* Build(const std::string& xml, const std::string& file,
                      IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                      CControlUI* parent);
    friend struct State;
    std::string rootName_;
    std::vector<std::string> errors_;
    std::vector<Made> made_;
    std::vector<std::string> langKeys_;
    std::vector<std::string> missingImages_;
};

}  // namespace ui
