#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "macro/macro_store.h"
#include "model/profile_store.h"
#include "tests/os/temp_folder.h"

namespace {

using testing_support::ReadText;
using testing_support::TempFolder;

struct Result {
    int code;
    std::string out;
    std::string err;
};

class VarokctlStores : public ::testing::Test {
  protected:
    Result Run(const std::string& args) {
        const std::string cmd = "VAROK_DATA_DIR='" + data.Path() + "' " VAROKCTL_PATH " " + args +
                                " >'" + (work / "out") + "' 2>'" + (work / "err") + "'";
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(work / "out"),
                ReadText(work / "err")};
    }
    // A profile whose button 5 holds a two-step macro named `macroName`.
    std::string WriteProfile(const std::string& file, std::u16string_view name,
                             std::u16string_view macroName) {
        model::ProfileSettings p;
        p.ResetToFactory();
        p.SetName(name);
        model::ButtonSlot& slot = p.buttons[5];
        slot.function = model::kFunctionMacro;
        model::SetFixedText(slot.macroName, macroName);
        slot.macroActionCount = 2;
        slot.macroActions[0].kind = macro::kKindPress;
        slot.macroActions[0].delay = 200;
        slot.macroActions[1].kind = macro::kKindRelease;
        EXPECT_TRUE(model::ProfileStore::ExportProfileToFile(p, work / file));
        return work / file;
    }

    TempFolder data;
    TempFolder work;
};

TEST_F(VarokctlStores, ImportListExportRoundTrip) {
    EXPECT_EQ(Run("profiles").code, 1) << "no store yet";
    const std::string file = WriteProfile("fps.pro", u"FPS", u"Reload");

    Result r = Run("import '" + file + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1\tFPS\t1 macros\n");
    r = Run("import '" + file + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "2\tFPS_1\t1 macros\n");

    r = Run("profiles");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "0\tProfile 1\n1\tFPS\n2\tFPS_1\tcurrent\n");
    r = Run("macros");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "0\tReload\t2\t3\n1\tReload_1\t2\t3\n");

    r = Run("export 2 '" + (work / "back.pro") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    model::ProfileList list;
    model::StoreHeader header;
    ASSERT_TRUE(model::ProfileStore(data.Path()).ReadStore(list, header));
    EXPECT_EQ(testing_support::ReadBytes(work / "back.pro"), [&] {
        const auto b = list[2]->ToBytes();
        return std::vector<std::uint8_t>(b.begin(), b.end());
    }());
    EXPECT_EQ(list[2]->buttons[5].macroIndex, 1);
}

TEST_F(VarokctlStores, BadArgumentsAndFilesExitWithTwo) {
    WriteProfile("ok.pro", u"ok", u"m");
    ASSERT_EQ(Run("import '" + (work / "ok.pro") + "'").code, 0);
    testing_support::WriteText(work / "short.pro", "too short");
    const std::string cases[] = {
        "profiles extra",
        "export",
        "export x '" + (work / "a.pro") + "'",
        "export -1 '" + (work / "a.pro") + "'",
        "export 7 '" + (work / "a.pro") + "'",
        "import",
        "import '" + (work / "short.pro") + "'",
        "import '" + (work / "none.pro") + "'",
        "macros extra",
    };
    for (const std::string& args : cases) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
    const Result r = Run("export 0 '" + (work / "no/such/folder/a.pro") + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.empty());
}

}  // namespace
