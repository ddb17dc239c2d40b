// SPDX-License-Identifier: MIT
#include "os/file_transaction.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "os/data_folder_lock.h"
#include "tests/os/temp_folder.h"

namespace {

using testing_support::FileSizeLimit;
using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

bool WriteBoth(const TempFolder& dir, const std::string& a, const std::string& b) {
    os::FileTransaction t(dir.Path());
    os::AtomicFile* fa = t.Add("a");
    os::AtomicFile* fb = t.Add("b");
    return fa && fb && fa->Write(a) && fb->Write(b) && t.Commit();
}

TEST(FileTransactionTest, ReplacesEveryFileOrNone) {
    TempFolder dir;
    ASSERT_TRUE(WriteBoth(dir, "a1", "b1"));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a", "b"})) << "no journal left";
    {
        FileSizeLimit limit(1000);
        EXPECT_FALSE(WriteBoth(dir, "a2", std::string(5000, 'x')));
    }
    EXPECT_EQ(ReadText(dir / "a"), "a1");
    EXPECT_EQ(ReadText(dir / "b"), "b1");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a", "b"}));
    {
        // Dropped before its commit: nothing changes either.
        os::FileTransaction t(dir.Path());
        ASSERT_NE(t.Add("a"), nullptr);
        t.Add("a")->Write(std::string_view("never"));
    }
    EXPECT_EQ(ReadText(dir / "a"), "a1");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(os::FileTransaction(dir.Path()).Add("../escape"), nullptr);
}

// What a process killed after the journal was saved leaves: the journal and the temporary
// files it names, some of them renamed already.
TEST(FileTransactionTest, RecoveryFinishesAJournaledSaveAndDropsUnjournaledOnes) {
    TempFolder dir;
    WriteText(dir / "pro.data", "old profiles");
    WriteText(dir / "macro.data", "old macros");
    WriteText(dir / ".pro.data.tmp-77-0", "new profiles");
    WriteText(dir / ".macro.data.tmp-77-1", "new macros");
    WriteText(dir / os::kTransactionJournal,
              ".pro.data.tmp-77-0\tpro.data\n"
              ".macro.data.tmp-77-1\tmacro.data\n"
              ".gone.tmp-1-1\tgone\n"   // renamed before the kill
              "../outside\tpro.data\n"  // nothing a save writes
              ".macro.data.tmp-9-9\t../escape\n");
    // A save killed before its journal: its temporary files only.
    WriteText(dir / ".macro.data.tmp-88-0", "half");
    WriteText(dir / "..transaction.tmp-88-1", "half a journal");
    EXPECT_TRUE(os::FileTransaction::Recover(dir.Path(), {"pro.data", "macro.data"}));
    EXPECT_EQ(ReadText(dir / "pro.data"), "new profiles");
    EXPECT_EQ(ReadText(dir / "macro.data"), "new macros");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"macro.data", "pro.data"}));
    EXPECT_FALSE(os::FileTransaction::Recover(dir.Path(), {"pro.data", "macro.data"}));
}

TEST(FileTransactionTest, StaleTemporariesOfOtherNamesAndFoldersStay) {
    TempFolder dir;
    WriteText(dir / ".pro.data.tmp-1-0", "stale");
    WriteText(dir / ".CONFIG.ini.tmp-1-0", "not ours to judge");
    std::filesystem::create_directory(dir / ".pro.data.tmp-folder");
    EXPECT_EQ(os::RemoveStaleTemporaries(dir.Path(), "pro.data"), 1);
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{".CONFIG.ini.tmp-1-0", ".pro.data.tmp-folder"}));
}

TEST(DataFolderLockTest, OneHolderAtATimeUntilItLetsGo) {
    TempFolder dir;
    os::DataFolderLock first(dir / "Data");
    os::DataFolderLock second(dir / "Data");
    EXPECT_EQ(first.TryLock(), os::DataFolderLock::Result::kLocked);
    EXPECT_EQ(second.TryLock(), os::DataFolderLock::Result::kHeld);
    first.Unlock();
    EXPECT_EQ(second.TryLock(), os::DataFolderLock::Result::kLocked);
    EXPECT_EQ(std::filesystem::status(second.LockPath()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    WriteText(dir / "file", "x");
    EXPECT_EQ(os::DataFolderLock(dir / "file").TryLock(), os::DataFolderLock::Result::kFailed);
}

// A store kept elsewhere through a link of the user's stays a link: the file it points to is
// replaced in its own folder, also by a save of several files and by the recovery of one
// that was killed. A link another user put there is replaced instead, its file left alone.
TEST(FileTransactionTest, ALinkedTargetStaysALinkAndItsFileIsReplaced) {
    TempFolder dir;
    TempFolder elsewhere;
    WriteText(elsewhere / "pro.data", "old");
    std::filesystem::create_symlink(elsewhere / "pro.data", dir / "pro.data");
    {
        os::FileTransaction t(dir.Path());
        os::AtomicFile* profiles = t.Add("pro.data");
        os::AtomicFile* macros = t.Add("macro.data");
        ASSERT_TRUE(profiles && macros && profiles->Write(std::string_view("new")) &&
                    macros->Write(std::string_view("m")));
        ASSERT_TRUE(t.Commit());
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "pro.data"));
    EXPECT_EQ(ReadText(elsewhere / "pro.data"), "new");
    EXPECT_EQ(ReadText(dir / "macro.data"), "m");
    EXPECT_EQ(elsewhere.Entries(), (std::vector<std::string>{"pro.data"}));
    // CONFIG.ini, saved alone.
    ASSERT_TRUE(os::SaveFileAtomically(dir / "pro.data", std::string_view("alone")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "pro.data"));
    EXPECT_EQ(ReadText(elsewhere / "pro.data"), "alone");

    // Killed after its journal: the recovery renames beside the file the link points to.
    WriteText(elsewhere / ".pro.data.tmp-5-0", "recovered");
    WriteText(dir / os::kTransactionJournal,
              (elsewhere / ".pro.data.tmp-5-0") + "\t" + (elsewhere / "pro.data") + "\n" +
                  (elsewhere / ".pro.data.tmp-5-0") + "\t" + (dir / "pro.data") + "\n");
    EXPECT_TRUE(os::FileTransaction::Recover(dir.Path(), {"pro.data"}));
    EXPECT_EQ(ReadText(elsewhere / "pro.data"), "recovered");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "pro.data"));

    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown((dir / "pro.data").c_str(), 4321, 4321), 0);
        ASSERT_TRUE(os::SaveFileAtomically(dir / "pro.data", std::string_view("own file")));
        EXPECT_FALSE(std::filesystem::is_symlink(dir / "pro.data"));
        EXPECT_EQ(ReadText(dir / "pro.data"), "own file");
        EXPECT_EQ(ReadText(elsewhere / "pro.data"), "recovered");
    }
}

// A folder where the journal goes stops every save of the folder: it is named, so that
// whoever can remove it is told, and the recovery neither reads it nor throws.
TEST(FileTransactionTest, AJournalThatIsAFolderIsNamed) {
    TempFolder dir;
    WriteText(dir / "a", "a0");
    EXPECT_EQ(os::FileTransaction::JournalInTheWay(dir.Path()), "");
    std::filesystem::create_directory(dir / os::kTransactionJournal);
    EXPECT_EQ(os::FileTransaction::JournalInTheWay(dir.Path()), dir / os::kTransactionJournal);
    EXPECT_FALSE(os::FileTransaction::Recover(dir.Path(), {"a", "b"}));
    EXPECT_FALSE(WriteBoth(dir, "a1", "b1"));
    EXPECT_EQ(ReadText(dir / "a"), "a0");
}

// A program says in the lock that it holds the folder, and where its socket is, so that a
// second program given another runtime folder still finds it. What a holder that was killed
// wrote goes with the next holder; a holder that wrote nothing (varokctl) is no program.
TEST(DataFolderLockTest, AProgramThatHoldsTheFolderIsFoundThroughItsLock) {
    TempFolder dir;
    std::string folder = "unset";
    {
        os::DataFolderLock program(dir / "Data");
        os::DataFolderLock other(dir / "Data");
        ASSERT_EQ(program.TryLock(), os::DataFolderLock::Result::kLocked);
        EXPECT_FALSE(other.HeldByProgram(folder)) << "nothing recorded yet";
        ASSERT_TRUE(program.RecordProgram("/run/user/7/"));
        EXPECT_EQ(other.TryLock(), os::DataFolderLock::Result::kHeld);
        EXPECT_TRUE(other.HeldByProgram(folder));
        EXPECT_EQ(folder, "/run/user/7/");
        ASSERT_TRUE(program.RecordProgram(""));  // a program without a socket
        EXPECT_TRUE(other.HeldByProgram(folder));
        EXPECT_EQ(folder, "");
    }
    EXPECT_EQ(ReadText(dir / "Data/.lock"), "") << "an orderly end takes the record with it";

    // Killed while it held the folder: its record stays in the file, but the next holder
    // empties it before anyone could take it for its own.
    WriteText(dir / "Data/.lock", "program\n/run/user/7/\n");
    os::DataFolderLock tool(dir / "Data");
    os::DataFolderLock program(dir / "Data");
    ASSERT_EQ(tool.TryLock(), os::DataFolderLock::Result::kLocked);
    EXPECT_EQ(program.TryLock(), os::DataFolderLock::Result::kHeld);
    EXPECT_FALSE(program.HeldByProgram(folder));
}

}  // namespace
