// SPDX-License-Identifier: MIT
// The build lets a target reach only the headers of what it links, so a wrong link line
// would let an include up the layer order through. These read the includes themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Names = std::set<std::string>;

// What each folder may include besides itself; tests/ and bench/ may include anything and are
// not read. Nested folders are scanned with their parent and belong to it, except ui/qt: only
// the Qt view and the program's entry include it.
const std::map<std::string, Names> kAllowed = {
    {"os", {}},
    {"platform", {"os"}},
    {"ui", {"os"}},
    {"ui/qt", {"os", "ui"}},
    {"macro", {"os"}},
    {"macro_ui", {"os", "platform", "ui", "macro"}},
    {"model", {"os", "macro"}},
    {"device", {"os", "platform", "macro", "model"}},
    {"page", {"os", "platform", "ui", "macro", "macro_ui", "model", "device"}},
    {"app", {"os", "platform", "ui", "macro", "macro_ui", "model", "device", "page"}},
    {"drivers", {"os", "platform"}},
    {"emu", {}},
    {"panel", {}},
    {"tools", {"os", "platform", "macro", "model", "device"}},
};

const std::map<std::string, Names> kFileExtras = {
    {"app/main.cpp", {"ui/qt"}},
};

// System headers that only some folders, or single files, may include: hidapi belongs to the
// device side, Qt to the view.
const std::map<std::string, Names> kRestricted = {
    {"hidapi", {"device", "drivers", "emu", "tools"}},
    {"sdbus-c++", {"os", "emu"}},
    {"Q", {"ui/qt", "app/main.cpp", "panel/main.cpp"}},
};

std::string FolderOf(const std::string& path) {
    if (path.starts_with("ui/qt/")) return "ui/qt";
    return path.substr(0, path.find('/'));
}

// The includes of one file, given by its path from the source root, that break the order, as
// "path:line: text".
std::vector<std::string> Faults(const std::string& path, std::istream& text) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    const std::string from = FolderOf(path);
    Names may = kAllowed.at(from);
    may.insert(from);
    if (auto extra = kFileExtras.find(path); extra != kFileExtras.end())
        may.insert(extra->second.begin(), extra->second.end());

    std::vector<std::string> faults;
    std::string line;
    for (int number = 1; std::getline(text, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, kInclude)) continue;
        const std::string header = m[2], to = FolderOf(header);
        bool allowed = true;
        if (m[1] == "\"" || kAllowed.contains(to)) {
            allowed = may.contains(to);
        } else {
            for (const auto& [prefix, where] : kRestricted)
                if (header.starts_with(prefix))
                    allowed = where.contains(from) || where.contains(path);
        }
        if (!allowed) faults.push_back(path + ":" + std::to_string(number) + ": " + line);
    }
    return faults;
}

TEST(Layers, FaultsAreIncludesAgainstTheOrder) {
    struct Case {
        const char* path;
        const char* line;
        bool fault;
    };
    const Case cases[] = {
        {"device/a.cpp", R"(#include "device/a.h")", false},
        {"device/a.cpp", R"(#include "model/profile_settings.h")", false},
        {"device/a.cpp", R"(#include "page/rv_5_page.h")", true},
        {"device/a.cpp", R"(#include "ui/view.h")", true},  // ui is only for what shows windows
        // The macro model is no window: its windows, which are, live in macro_ui.
        {"macro/a.cpp", R"(#include "ui/window_impl_base.h")", true},
        {"macro/a.h", R"(#include "platform/hook_entry_points.h")", true},
        {"macro/a.h", R"(#include "macro_ui/rv_5_macro_wnd.h")", true},
        {"macro_ui/a.cpp", R"(#include "ui/window_impl_base.h")", false},
        {"macro_ui/a.h", R"(#include "platform/hook_entry_points.h")", false},
        {"macro_ui/a.h", R"(#include "model/profile_settings.h")", true},
        {"page/a.cpp", R"(#include "macro_ui/select_macro_wnd.h")", false},
        {"device/a.cpp", R"(#include "macro_ui/select_macro_wnd.h")", true},
        {"model/a.h", R"(  #  include "device/link_flags.h"  // a note)", true},
        {"model/a.h", R"(#include <device/link_flags.h>)", true},
        {"model/a.h", R"(// #include "device/link_flags.h")", false},
        {"os/a.cpp", R"(#include "tests/fixture.h")", true},
        {"emu/a.cpp", R"(#include "os/byte_order.h")", true},
        {"tools/varokctl/a.cpp", R"(#include "tools/varokctl/cli_util.h")", false},
        {"ui/a.cpp", R"(#include "ui/qt/qt_view.h")", true},
        {"ui/qt/a.cpp", R"(#include "ui/view.h")", false},
        {"app/main.cpp", R"(#include "ui/qt/qt_view.h")", false},
        {"app/main_wnd.cpp", R"(#include "ui/qt/qt_view.h")", true},
        {"page/a.cpp", R"(#include <hidapi.h>)", true},
        {"device/a.cpp", R"(#include <hidapi.h>)", false},
        {"ui/a.cpp", R"(#include <QWidget>)", true},
        {"app/main.cpp", R"(#include <QApplication>)", false},
        {"panel/main.cpp", R"(#include <QApplication>)", false},
        {"panel/control_client.cpp", R"(#include <QWidget>)", true},
        {"panel/main.cpp", R"(#include "emu/emulated_mouse.h")", true},  // a separate process
        {"page/a.cpp", R"(#include <vector>)", false},
    };
    for (const Case& c : cases) {
        std::istringstream text(std::string("// first line\n") + c.line + "\n");
        const std::vector<std::string> expected =
            c.fault ? std::vector<std::string>{std::string(c.path) + ":2: " + c.line}
                    : std::vector<std::string>{};
        EXPECT_EQ(Faults(c.path, text), expected);
    }
}

// A cycle would make the order meaningless: each folder must be placeable after all it uses.
TEST(Layers, AllowedIncludesHaveNoCycle) {
    std::map<std::string, Names> uses = kAllowed;
    for (const auto& [file, extra] : kFileExtras)
        uses[FolderOf(file)].insert(extra.begin(), extra.end());
    Names placed;
    for (bool progress = true; progress;) {
        progress = false;
        for (const auto& [folder, used] : uses) {
            if (placed.contains(folder)) continue;
            if (std::ranges::all_of(used,
                                    [&](const std::string& u) { return placed.contains(u); })) {
                placed.insert(folder);
                progress = true;
            }
        }
    }
    for (const auto& [folder, used] : uses)
        EXPECT_TRUE(placed.contains(folder))
            << folder << " stands on a cycle or on a folder missing from the table";
}

TEST(Layers, EveryIncludeOfTheTreeFollowsTheOrder) {
    const fs::path root = VAROK_SOURCE_DIR;
    for (const auto& [folder, used] : kAllowed) {
        if (folder.find('/') != std::string::npos) continue;
        ASSERT_TRUE(fs::is_directory(root / folder)) << root / folder;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            const fs::path ext = entry.path().extension();
            if (ext != ".h" && ext != ".cpp") continue;
            std::ifstream text(entry.path());
            for (const std::string& fault :
                 Faults(fs::relative(entry.path(), root).generic_string(), text))
                ADD_FAILURE() << fault;
        }
    }
}

}  // namespace
