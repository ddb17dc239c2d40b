// SPDX-License-Identifier: MIT
// The shipped skins and language files fit together: every skin under res/ builds without an
// error, every text key a skin or the code uses exists in all four language files, and every
// control the code looks up exists in its skin. The lists of what the code uses live in
// tests/data/ui/; a missing list or res/ file is skipped until it lands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/dialog_builder.h"
#include "ui/menu_element_ui.h"
#include "ui/paint_manager_ui.h"
#include "ui/resource_manager.h"

namespace {

namespace fs = std::filesystem;

const char* const kLanguages[] = {"lan/EN.xml", "lan/CN.xml", "lan/PL.xml", "lan/YUENAN.xml"};

std::string Res() {
    return std::string(VAROK_RES_DIR) + "/";
}

// Every skin file under res/, relative to it (language files are no skins).
std::vector<std::string> SkinFiles() {
    std::vector<std::string> files;
    if (!fs::is_directory(Res())) return files;
    for (const auto& e : fs::recursive_directory_iterator(Res())) {
        if (!e.is_regular_file() || e.path().extension() != ".xml") continue;
        const std::string rel = fs::relative(e.path(), Res()).generic_string();
        if (rel.rfind("lan/", 0) == 0) continue;
        files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Built {
    std::vector<std::string> errors;
    std::vector<std::string> duplicates;  // names given to more than one control
    std::vector<std::string> missingImages;
    std::vector<std::string> keys;
    std::set<std::string> names;
    std::string root;
};

Built Build(const std::string& skin) {
    ui::CPaintManagerUI pm;
    ui::CDialogBuilder builder;
    std::unique_ptr<ui::CControlUI> root(builder.Create(skin, nullptr, &pm));
    Built b;
    b.errors = builder.GetErrors();
    if (!root && b.errors.empty()) b.errors.push_back(skin + ": nothing built");
    b.missingImages = builder.GetMissingImages();
    b.keys = builder.GetLanguageKeys();
    for (const auto& made : builder.GetMadeControls()) {
        if (!made.name.empty() && !b.names.insert(made.name).second) {
            b.duplicates.push_back(made.name + " (" + made.file + ")");
        }
    }
    b.root = builder.GetRootName();
    return b;
}

std::string Trim(const std::string& s) {
    const auto end = s.find_last_not_of(" \t\r");
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Lines of a list file without comments and empty lines; false when the file is absent.
bool ReadList(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        lines.push_back(line);
    }
    return true;
}

class SkinCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::CPaintManagerUI::SetResourcePath(Res());
        skins_ = SkinFiles();
        if (skins_.empty()) GTEST_SKIP() << "no skins under " << Res() << " yet";
    }
    std::vector<std::string> skins_;
};

TEST_F(SkinCheckTest, EverySkinBuildsWithoutErrors) {
    for (const std::string& skin : skins_) {
        SCOPED_TRACE(skin);
        const Built b = Build(skin);
        for (const std::string& e : b.errors) ADD_FAILURE() << e;
        for (const std::string& image : b.missingImages) {
            ADD_FAILURE() << "image not found: " << image;
        }
        // The code finds controls by name; a second control of a name could never be found.
        for (const std::string& name : b.duplicates) ADD_FAILURE() << "name used twice: " << name;
        EXPECT_TRUE(b.root == "Window" || b.root == "Menu") << "root element " << b.root;
    }
}

TEST_F(SkinCheckTest, EveryTextKeyExistsInAllFourLanguages) {
    std::map<std::string, std::string> used;  // key -> where it is used
    for (const std::string& skin : skins_) {
        for (const std::string& key : Build(skin).keys) used.emplace(key, skin);
    }
    std::vector<std::string> codeKeys;
    if (ReadList(VAROK_TEST_DATA "/ui/text_keys.txt", codeKeys)) {
        for (const std::string& key : codeKeys) used.emplace(key, "the code");
    }
    for (const char* lan : kLanguages) {
        SCOPED_TRACE(lan);
        std::map<std::string, std::string> texts;
        std::string error;
        if (!fs::exists(Res() + lan)) {
            ADD_FAILURE() << "missing language file";
            continue;
        }
        ASSERT_TRUE(ui::CResourceManager::ReadLanguageFile(Res() + lan, texts, &error)) << error;
        for (const auto& [key, where] : used) {
            EXPECT_TRUE(texts.count(key)) << "key \"" << key << "\" used by " << where;
        }
    }
}

TEST_F(SkinCheckTest, LanguageFilesHoldTheSameKeys) {
    std::map<std::string, std::map<std::string, std::string>> all;
    for (const char* lan : kLanguages) {
        if (!ui::CResourceManager::ReadLanguageFile(Res() + lan, all[lan])) all.erase(lan);
    }
    if (all.size() < 2) GTEST_SKIP() << "fewer than two language files";
    const auto& reference = all.begin()->second;
    for (const auto& [lan, texts] : all) {
        for (const auto& [key, text] : reference) {
            EXPECT_TRUE(texts.count(key)) << lan << " lacks \"" << key << "\"";
        }
        for (const auto& [key, text] : texts) {
            EXPECT_TRUE(reference.count(key))
                << lan << " has \"" << key << "\", " << all.begin()->first << " not";
        }
    }
}

TEST_F(SkinCheckTest, EveryControlTheCodeLooksUpExistsInItsSkin) {
    std::vector<std::string> lines;
    if (!ReadList(VAROK_TEST_DATA "/ui/control_names.txt", lines)) {
        GTEST_SKIP() << "no control_names.txt yet";
    }
    std::map<std::string, std::vector<std::string>> wanted;
    for (const std::string& line : lines) {
        const auto colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << "line without a skin: " << line;
        std::istringstream names(line.substr(colon + 1));
        std::string name;
        while (names >> name) wanted[line.substr(0, colon)].push_back(name);
    }
    for (const auto& [skin, names] : wanted) {
        SCOPED_TRACE(skin);
        if (!fs::exists(Res() + skin)) {
            ADD_FAILURE() << "skin file missing";
            continue;
        }
        const Built b = Build(skin);
        for (const std::string& name : names) {
            EXPECT_TRUE(b.names.count(name)) << "no control \"" << name << "\"";
        }
    }
}

}  // namespace
