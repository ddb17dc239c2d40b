// SPDX-License-Identifier: MIT
#include "ui/resource_manager.h"

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include <pugixml.hpp>

#include "os/atomic_file.h"
#include "os/trace.h"
#include "ui/control_ui.h"
#include "ui/paint_manager_ui.h"

namespace ui {

namespace {

// Parses language files into a key-to-text map and answers text lookups from it for the whole
// process. Loading runs in two stages: a parser in the unnamed namespace fills a temporary record,
// and the singleton takes that record over once parsing has succeeded. Lookups go to the
// registered query object first and then to the map. Loading by itself repaints nothing, so a
// language switch is LoadLanguage followed by ReloadText, which walks the live paint managers.
struct LanguageFile {
    std::map<std::string, std::string> texts;
    std::string name;
    int id = 0;
};

// The text of a Text element: all its character data, spaces at either end kept.
std::string ElementText(const pugi::xml_node& node) {
    std::string text;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

// Nothing is written to `out` until the file has been read, parsed and its root checked, so a
// failed call leaves it untouched. `error` may be null.
bool ReadLanguage(const std::string& path, LanguageFile& out, std::string* error) {
    pugi::xml_document doc;
    std::vector<std::uint8_t> bytes;
    if (os::ReadWholeFile(path, bytes) != os::ReadResult::kRead) {
        if (error != nullptr) *error = path + ": cannot be read";
        return false;
    }
    // By default pugixml drops text made only of white space. The extra flag keeps it where it is
    // the sole content of an element, so <Text key="sep"> </Text> gives one space, not an empty
    // text.
    const pugi::xml_parse_result r = doc.load_buffer(
        bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!r) {
        if (error != nullptr) {
            *error = path + ": " + r.description() + " at offset " + std::to_string(r.offset);
        }
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "Language") {
        if (error != nullptr) *error = path + ": the root element is not Language";
        return false;
    }
    out.name = root.attribute("name").as_string();
    out.id = root.attribute("id").as_int();
    for (const pugi::xml_node& text : root.children("Text")) {
        const std::string key = text.attribute("key").as_string();
        if (key.empty()) continue;
        // The first text of a key stands; a later duplicate is a mistake of the file.
        out.texts.emplace(key, ElementText(text));
    }
    return true;
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string ResolveResourcePath(const std::string& file) {
    std::string path = file;
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // The folder and the path are joined without adding a separator, so the resource path has to
    // end in one. Backslashes were turned round first: "lang\en.xml" is looked up as "lang/en.xml"
    // below the folder.
    if (!path.empty() && path[0] == '/') return path;
    return CPaintManagerUI::GetResourcePath() + path;
}

CResourceManager* CResourceManager::GetInstance() {
    static CResourceManager instance;
    return &instance;
}

bool CResourceManager::LoadResource(const std::string& skinFile) {
    if (!IsFile(ResolveResourcePath(skinFile))) {
        os::Trace("resource file %s not found\n", skinFile.c_str());
        return false;
    }
    return true;
}

bool CResourceManager::LoadLanguage(const std::string& file) {
    LanguageFile lang;
    std::string error;
    if (!ReadLanguage(ResolveResourcePath(file), lang, &error)) {
        os::Trace("language file: %s\n", error.c_str());
        return false;
    }
    // Reached only after a successful parse into the local record, which is what keeps the
    // previous language whole on failure.
    texts_ = std::move(lang.texts);
    languageName_ = lang.name;
    languageId_ = lang.id;
    languageFile_ = file;
    return true;
}

std::string CResourceManager::GetText(const std::string& key, const std::string& type) const {
    if (query_ != nullptr) {
        if (const char* text = query_->QueryControlText(key, type)) return text;
    }
    // find() adds no entry for an unknown key. A key present with an empty text yields that empty
    // text; only an absent key comes back as itself.
    auto it = texts_.find(key);
    return it == texts_.end() ? key : it->second;
}

void CResourceManager::ReloadText() {
    for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers()) {
        // A manager may have no root yet; it is still invalidated.
        if (CControlUI* root = pm->GetRoot()) root->ReloadText();
        pm->Invalidate();
    }
}

void CResourceManager::Reset() {
    languageFile_.clear();
    languageName_.clear();
    languageId_ = 0;
    texts_.clear();
    query_ = nullptr;
}

bool CResourceManager::ReadLanguageFile(const std::string& path,
                                        std::map<std::string, std::string>& texts,
                                        std::string* error) {
    // Unlike LoadLanguage, this takes `path` as given, without the skin folder, and leaves the
    // singleton's state alone.
    LanguageFile lang;
    if (!ReadLanguage(path, lang, error)) return false;
    texts = std::move(lang.texts);
    return true;
}

}  // namespace ui
