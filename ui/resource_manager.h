// SPDX-License-Identifier: MIT
// The resource manager: the main skin and the language file of the process. A language file
// (format: ui/skin_format.md) maps text keys to texts; controls in language-text mode show the
// text of their key, and ReloadText tells every window's controls and menus to show the texts
// of a newly loaded language.
//
// Threads: UI thread only. One instance per process (GetInstance).
#pragma once

#include <map>
#include <string>

namespace ui {

// Lets the program answer for texts itself (the "text query" callback).
class IQueryControlText {
  public:
    virtual ~IQueryControlText() = default;
    // The text for `key`, or nullptr to let the language file answer.
    virtual const char* QueryControlText(const std::string& key, const std::string& type) = 0;
};

class CResourceManager {
  public:
    static CResourceManager* GetInstance();

    // Whether the main skin file of the program (relative to the skin folder) exists.
    bool LoadResource(const std::string& skinFile);

    // Loads a language file (relative to the skin folder unless absolute) in place of the
    // current one. On failure (missing or unreadable file, not a Language document) the texts
    // loaded before stay in force and false is returned. Controls do not change until
    // ReloadText.
    bool LoadLanguage(const std::string& file);
    // The path as given to the last successful LoadLanguage.
    const std::string& GetLanguageFile() const { return languageFile_; }
    // The language's name and id attributes.
    const std::string& GetLanguageName() const { return languageName_; }
    int GetLanguageId() const { return languageId_; }

    // The text of `key`: the text-query callback's answer, else the language file's, else the
    // key itself.
    std::string GetText(const std::string& key, const std::string& type = {}) const;
    const std::map<std::string, std::string>& GetTexts() const { return texts_; }

    // Every control in language-text mode of every window, and every open menu, shows the
    // text of the current language (the view is told of each).
    void ReloadText();

    void SetTextQueryInterface(IQueryControlText* query) { query_ = query; }

    // Forgets the language and the main skin (library end, tests).
    void Reset();

    // Reads a language file into `texts`; false on a read or parse error or when the root is
    // not Language. Also used by the checks of the language files.
    static bool ReadLanguageFile(const std::string& path, std::map<std::string, std::string>& texts,
                                 std::string* error = nullptr);

  private:
    std::string languageFile_;
    std::string languageName_;
    int languageId_ = 0;
    std::map<std::string, std::string> texts_;
    IQueryControlText* query_ = nullptr;
};

// Resolves a path against the skin folder (absolute paths stay as they are).
std::string ResolveResourcePath(const std::string& file);

}  // namespace ui
