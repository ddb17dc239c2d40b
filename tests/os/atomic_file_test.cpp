// SPDX-License-Identifier: MIT
#include "os/atomic_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/os/temp_folder.h"

namespace {

using testing_support::FileSizeLimit;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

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
    EXPECT_FALSE(file.Write(std::string_view("x")));
    EXPECT_FALSE(file.Commit());
}

TEST(AtomicFileTest, EnsureDirectoryMakesParentsAndLeavesAFileInTheWayAlone) {
    TempFolder dir;
    EXPECT_TRUE(os::EnsureDirectory(dir / "a/b/c/"));
    EXPECT_TRUE(os::EnsureDirectory(dir / "a/b/c"));
    testing_support::WriteText(dir / "rv_5", "not a folder");
    EXPECT_FALSE(os::EnsureDirectory(dir / "rv_5"));
    EXPECT_EQ(testing_support::ReadText(dir / "rv_5"), "not a folder");
}

}  // namespace
