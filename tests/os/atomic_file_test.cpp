// SPDX-License-Identifier: MIT
#include "os/atomic_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "tests/os/temp_folder.h"

namespace {

using testing_support::FileSizeLimit;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Writes add up in the temporary file, bytes and text alike: {9, 8} and then "x" make three bytes,
// while the target still reads 1, 2, 3 until Commit().
TEST(AtomicFileTest, CommitReplacesTheFileAndLeavesNoTemporaryBehind) {
    TempFolder dir;
    WriteBytes(dir / "store", {1, 2, 3});
    os::AtomicFile file;
    ASSERT_TRUE(file.Open(dir / "store"));
    ASSERT_TRUE(file.Write(std::vector<std::uint8_t>{9, 8}));
    ASSERT_TRUE(file.Write(std::string_view("x")));
    EXPECT_EQ(ReadBytes(dir / "store"), (std::vector<std::uint8_t>{1, 2, 3}))
        << "nothing reaches the target before the commit";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadBytes(dir / "store"), (std::vector<std::uint8_t>{9, 8, 'x'}));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"store"});
}

TEST(AtomicFileTest, AWriteThatFailsPartWayKeepsThePreviousFile) {
    TempFolder dir;
    // The old content fits under the limit of 4096 bytes and the new one does not, so the save
    // fails after it could have begun writing. The fill bytes differ, so a partly replaced file
    // would be noticed.
    const std::vector<std::uint8_t> old(3000, 0xAB);
    WriteBytes(dir / "store", old);
    const std::vector<std::uint8_t> big(100000, 0x11);
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(os::SaveFileAtomically(dir / "store", big));
    }
    EXPECT_EQ(ReadBytes(dir / "store"), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"store"});
}

TEST(AtomicFileTest, AnUncommittedFileIsDiscarded) {
    TempFolder dir;
    {
        // The inner scope ends the object's life without a Commit(), and its destructor has to
        // remove the temporary file before the folder is listed.
        os::AtomicFile file;
        ASSERT_TRUE(file.Open(dir / "new"));
        ASSERT_TRUE(file.Write(std::string_view("half")));
    }
    EXPECT_TRUE(dir.Entries().empty());
}

TEST(AtomicFileTest, OpenFailsWhenTheFolderIsMissing) {
    TempFolder dir;
    os::AtomicFile file;
    EXPECT_FALSE(file.Open(dir / "missing/store"));
    // After a failed Open() the later calls fail too, so a caller that looks at the result of
    // Commit() still learns of it.
    EXPECT_FALSE(file.Write(std::string_view("x")));
    EXPECT_FALSE(file.Commit());
}

TEST(AtomicFileTest, EnsureDirectoryMakesParentsAndLeavesAFileInTheWayAlone) {
    TempFolder dir;
    EXPECT_TRUE(os::EnsureDirectory(dir / "a/b/c/"));
    // The folder exists by now, and that is a success; the trailing slash above makes no
    // difference to the path made.
    EXPECT_TRUE(os::EnsureDirectory(dir / "a/b/c"));
    testing_support::WriteText(dir / "rv_5", "not a folder");
    EXPECT_FALSE(os::EnsureDirectory(dir / "rv_5"));
    EXPECT_EQ(testing_support::ReadText(dir / "rv_5"), "not a folder");
}

// Every reader of the program's files reads through here: what is no regular file is refused
// at once. A FIFO chosen to import held the reader in open() until a writer came, which none
// does; the read runs in a child process so that a reader that hangs fails the test.
TEST(AtomicFileTest, OnlyRegularFilesAreReadAndNothingElseIsWaitedFor) {
    TempFolder dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    WriteBytes(dir / "file", {1, 2, 3, 4});
    struct Case {
        std::string path;
        os::ReadResult result;
        // Compared for kUnreadable alone, as errno says nothing definite after the other results.
        // A folder gives EISDIR, the pipe and the device EINVAL.
        int error;  // errno after kUnreadable
        std::size_t size;
    } cases[] = {
        {dir / "pipe", os::ReadResult::kUnreadable, EINVAL, 0},
        {dir / "folder", os::ReadResult::kUnreadable, EISDIR, 0},
        {"/dev/null", os::ReadResult::kUnreadable, EINVAL, 0},
        {dir / "none", os::ReadResult::kMissing, 0, 0},
        {dir / "file", os::ReadResult::kRead, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child reports through its exit code and leaves by _exit(), which runs neither
        // destructors nor exit handlers; the folder and the test's state belong to the parent. A
        // read that hangs is ended by the alarm's signal after 10 seconds.
        if (child == 0) {
            ::alarm(10);
            std::vector<std::uint8_t> bytes;
            const os::ReadResult got = os::ReadWholeFile(c.path, bytes);
            const bool ok = got == c.result && bytes.size() == c.size &&
                            (got != os::ReadResult::kUnreadable || errno == c.error);
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by SIGALRM has not exited, so this tells a hang apart from a wrong
        // result, which shows as exit code 1.
        EXPECT_TRUE(WIFEXITED(status)) << "the read hung";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    // A head is the first bytes only.
    std::vector<std::uint8_t> head;
    // The file has four bytes, so a head of 3 must stop before the end and still count as read.
    ASSERT_EQ(os::ReadFileHead(dir / "file", 3, head), os::ReadResult::kRead);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
