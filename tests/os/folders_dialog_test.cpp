// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "os/app_folders.h"
#include "os/file_dialog.h"
#include "tests/os/temp_folder.h"

namespace {

using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

TEST(AppFoldersTest, TheDataFolderFollowsTheRulesInOrder) {
    struct Case {
        os::DataFolderInputs in;
        const char* expected;
    } cases[] = {
        {{"/opt/varok/", true, "/srv/data", "/x", "", "/home/u"}, "/srv/data/"},
        {{"/opt/varok/", true, "", "/x", "", "/home/u"}, "/opt/varok/Data/"},
        {{"/usr/bin/", false, "", "/x/share/", "", "/home/u"}, "/x/share/varok/Data/"},
        {{"/usr/bin/", false, "", "relative", "", "/home/u"}, "/home/u/.local/share/varok/Data/"},
        {{"/usr/bin/", false, "", "", "", "/home/u/"}, "/home/u/.local/share/varok/Data/"},
    };
    for (const auto& c : cases) EXPECT_EQ(os::ChooseDataFolder(c.in), c.expected);
}

TEST(AppFoldersTest, AnInstalledProgramFindsItsSkinsFromItsOwnFolder) {
    struct Case {
        const char* appFolder;
        bool hasRes;
        const char* expected;
    } cases[] = {
        {"/usr/lib/varok/", false, "/usr/share/varok/res/"},
        {"/home/u/stage/opt/lib/varok/", false, "/home/u/stage/opt/share/varok/res/"},
        {"/lib/varok/", false, "/share/varok/res/"},
        {"/varok/", false, "/share/varok/res/"},
        {"/media/copy/varok/", true, "/media/copy/varok/res/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::ChooseSkinFolder(c.appFolder, c.hasRes), c.expected) << c.appFolder;
    }
}

TEST(AppFoldersTest, AnInstalledProgramKeepsItsSettingsFileInTheConfigFolder) {
    struct Case {
        os::DataFolderInputs in;
        const char* expected;
    } cases[] = {
        {{"/opt/varok/", true, "", "/x", "/c", "/home/u"}, "/opt/varok/Data/CONFIG.ini"},
        {{"/usr/lib/varok/", false, "/srv/d", "/x", "/c", "/home/u"}, "/srv/d/CONFIG.ini"},
        {{"/usr/lib/varok/", false, "", "/x", "/c/", "/home/u"}, "/c/varok/CONFIG.ini"},
        {{"/usr/lib/varok/", false, "", "/x", "rel", "/home/u"},
         "/home/u/.config/varok/CONFIG.ini"},
        {{"/usr/lib/varok/", false, "", "", "", "/home/u"}, "/home/u/.config/varok/CONFIG.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(os::ChooseConfigFile(c.in), c.expected);
}

TEST(AppFoldersTest, AnUnusableDataFolderOfACopyFallsBackToTheDataFolderOfXdg) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "app");
    WriteText(dir / "app/Data", "a file where the folder should be");
    os::DataFolderInputs in{dir / "app/", true, "", dir / "xdg", "", dir / "home"};
    bool fellBack = false;
    EXPECT_EQ(os::ResolveDataFolder(in, fellBack), dir / "xdg/varok/Data/");
    EXPECT_TRUE(fellBack);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "xdg/varok/Data"));

    in.varokDataDir = dir / "app/Data";
    EXPECT_EQ(os::ResolveDataFolder(in, fellBack), dir / "app/Data/") << "a folder named is kept";
    EXPECT_FALSE(fellBack);

    in = {dir / "copy/", true, "", dir / "xdg", "", dir / "home"};
    EXPECT_EQ(os::ResolveDataFolder(in, fellBack), dir / "copy/Data/");
    EXPECT_FALSE(fellBack);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "copy/Data"));
}

TEST(AppFoldersTest, TheSettingsFileMovesOnceFromTheOldPlace) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "xdg/varok/Data");
    WriteText(dir / "xdg/varok/Data/CONFIG.ini", "[SETTING]\nlanId=3\n");
    const os::DataFolderInputs in{
        dir / "usr/lib/varok/", false, "", dir / "xdg", dir / "cfg", dir / "home"};
    EXPECT_EQ(os::ResolveConfigFile(in), dir / "cfg/varok/CONFIG.ini");
    EXPECT_EQ(ReadText(dir / "cfg/varok/CONFIG.ini"), "[SETTING]\nlanId=3\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "xdg/varok/Data/CONFIG.ini"));

    WriteText(dir / "xdg/varok/Data/CONFIG.ini", "[SETTING]\nlanId=1\n");
    EXPECT_EQ(os::ResolveConfigFile(in), dir / "cfg/varok/CONFIG.ini");
    EXPECT_EQ(ReadText(dir / "cfg/varok/CONFIG.ini"), "[SETTING]\nlanId=3\n")
        << "the file in the config folder wins over one left in the old place";
}

TEST(AppFoldersTest, TheAppFolderIsThisProgramsFolder) {
    const std::string app = os::GetAppFolder();
    ASSERT_FALSE(app.empty());
    EXPECT_EQ(app.back(), '/');
    EXPECT_EQ(os::GetProgramPath().rfind(app, 0), 0u);
    EXPECT_EQ(os::GetSkinFolder().substr(os::GetSkinFolder().size() - 4), "res/");
}

TEST(FileDialogTest, ScriptedAnswersComeInOrderAndSaveAddsTheDefaultExtension) {
    os::ScriptedFileDialog dialog;
    dialog.Answer("/tmp/a");
    dialog.Cancel();
    dialog.Answer("/tmp/b.pro");
    os::FileDialogRequest save;
    save.kind = os::FileDialogRequest::Kind::kSave;
    save.defaultExtension = "pro";
    EXPECT_EQ(dialog.Run(save), "/tmp/a.pro");
    EXPECT_EQ(dialog.Run(save), std::nullopt);
    EXPECT_EQ(dialog.Run(save), "/tmp/b.pro");
    EXPECT_EQ(dialog.Run(save), std::nullopt) << "nothing queued is a cancel";
    EXPECT_EQ(dialog.Requests().size(), 4u);

    os::SetFileDialog(&dialog);
    EXPECT_EQ(&os::CurrentFileDialog(), &dialog);
    os::SetFileDialog(nullptr);
    EXPECT_EQ(os::CurrentFileDialog().Run(save), std::nullopt);
}

TEST(FileDialogTest, ExtensionsAndFilters) {
    EXPECT_EQ(os::WithDefaultExtension("/d.x/name", "macro"), "/d.x/name.macro");
    EXPECT_EQ(os::WithDefaultExtension("/d/name.txt", "macro"), "/d/name.txt");
    EXPECT_EQ(os::WithDefaultExtension("/d/.hidden", "pro"), "/d/.hidden.pro");
    EXPECT_TRUE(os::MatchesFilter("/d/a.pro", "*.pro;*.PRO"));
    EXPECT_TRUE(os::MatchesFilter("/d/a.PRO", "*.pro;*.PRO"));
    EXPECT_FALSE(os::MatchesFilter("/d/a.Pro", "*.pro;*.PRO"));
    EXPECT_FALSE(os::MatchesFilter("/d.pro/a", "*.pro;*.PRO"));
}

}  // namespace
