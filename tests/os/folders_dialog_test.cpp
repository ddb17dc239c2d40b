#include <gtest/gtest.h>

#include "os/app_folders.h"
#include "os/file_dialog.h"

namespace {

TEST(AppFoldersTest, TheDataFolderFollowsTheRulesInOrder) {
    struct Case {
        os::DataFolderInputs in;
        const char* expected;
    } cases[] = {
        {{"/opt/varok/", true, "/srv/data", "/x", "/home/u"}, "/srv/data/"},
        {{"/opt/varok/", true, "", "/x", "/home/u"}, "/opt/varok/Data/"},
        {{"/usr/bin/", false, "", "/x/share/", "/home/u"}, "/x/share/varok/Data/"},
        {{"/usr/bin/", false, "", "relative", "/home/u"}, "/home/u/.local/share/varok/Data/"},
        {{"/usr/bin/", false, "", "", "/home/u/"}, "/home/u/.local/share/varok/Data/"},
    };
    for (const auto& c : cases) EXPECT_EQ(os::ChooseDataFolder(c.in), c.expected);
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
