// SPDX-License-Identifier: MIT
#include "os/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/os/temp_folder.h"
#include "tests/os/unreadable_file.h"

namespace {

using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

TEST(IniFileTest, ReadsIntegersWithTheMeaningOfTheProfileFunctions) {
    TempFolder dir;
    WriteText(dir / "CONFIG.ini",
              "; settings\n"
              "[Other]\n"
              "lanId=9\n"
              "[setting]\n"
              "  LANID = 3 \n"
              "Startup=5abc\n"
              "Feedback=\n"
              "Neg=-12\n"
              "Text=abc\n"
              "Hex=0x1F\n"
              "Quoted=\"7\"\n"
              "Huge=99999999999\n"
              "[SETTING]\n"
              "Late=4\n");
    const std::string path = dir / "CONFIG.ini";
    struct Case {
        const char* key;
        int expected;
    } cases[] = {
        {"lanId", 3},    {"Startup", 5}, {"Feedback", 0}, {"Neg", -12},
        {"Text", 0},     {"Hex", 31},    {"Quoted", 7},   {"Huge", 2147483647},
        {"Missing", -1}, {"Late", -1},  // a second section of the same name is not read
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::ReadIniInt(path, "SETTING", c.key, -1), c.expected) << c.key;
    }
    EXPECT_EQ(os::ReadIniInt(dir / "absent.ini", "SETTING", "lanId", -1), -1);
}

TEST(IniFileTest, TheFirstWriteCreatesTheFile) {
    TempFolder dir;
    ASSERT_TRUE(os::WriteIniInt(dir / "CONFIG.ini", "SETTING", "Startup", 1));
    EXPECT_EQ(ReadText(dir / "CONFIG.ini"), "[SETTING]\nStartup=1\n");
    EXPECT_EQ(os::ReadIniInt(dir / "CONFIG.ini", "SETTING", "Startup", -1), 1);
}

TEST(IniFileTest, AWriteChangesOneValueAndKeepsEverythingElse) {
    TempFolder dir;
    const std::string path = dir / "CONFIG.ini";
    WriteText(path,
              "; kept comment\r\n"
              "[SETTING]\r\n"
              "lanId=2\r\n"
              "  startup = 0\r\n"
              "\r\n"
              "[Window]\r\n"
              "x=10\r\n");
    ASSERT_TRUE(os::WriteIniInt(path, "Setting", "Startup", 1));
    ASSERT_TRUE(os::WriteIniInt(path, "SETTING", "Feedback", -1));
    ASSERT_TRUE(os::WriteIniInt(path, "Extra", "k", 7));
    EXPECT_EQ(ReadText(path),
              "; kept comment\r\n"
              "[SETTING]\r\n"
              "lanId=2\r\n"
              "  startup=1\r\n"
              "Feedback=-1\r\n"
              "\r\n"
              "[Window]\r\n"
              "x=10\r\n"
              "[Extra]\r\n"
              "k=7\r\n");
}

TEST(IniFileTest, AWriteIntoAMissingFolderFailsAndCreatesNothing) {
    TempFolder dir;
    EXPECT_FALSE(os::WriteIniInt(dir / "Data/CONFIG.ini", "SETTING", "lanId", 2));
    EXPECT_TRUE(dir.Entries().empty());
}

// A folder, or a file that cannot be read, where the settings file should be: a read gives the
// defaults (it threw once, and every start aborted), and a write reports that it failed and
// leaves what is there as it was, never replacing a file it could not read with one key.
TEST(IniFileTest, WhatCannotBeReadGivesTheDefaultsAndIsNeverWrittenOver) {
    TempFolder dir;
    std::filesystem::create_directory(dir / "CONFIG.ini");
    WriteText(dir / "locked.ini", "[SETTING]\nlanId=3\nStartup=1\n");
    {
        testing_support::UnreadableFile locked(dir / "locked.ini");
        for (const std::string& path : {dir / "CONFIG.ini", dir / "locked.ini"}) {
            SCOPED_TRACE(path);
            os::IniFile ini;
            EXPECT_FALSE(ini.Load(path));
            EXPECT_TRUE(ini.Lines().empty());
            EXPECT_EQ(os::ReadIniInt(path, "SETTING", "lanId", -1), -1);
            EXPECT_FALSE(os::WriteIniInt(path, "SETTING", "lanId", 2));
        }
    }
    EXPECT_EQ(ReadText(dir / "locked.ini"), "[SETTING]\nlanId=3\nStartup=1\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "CONFIG.ini"));
    os::IniFile folder;
    folder.SetString("SETTING", "lanId", "2");
    EXPECT_FALSE(folder.Save(dir / "CONFIG.ini"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "CONFIG.ini"));
}

}  // namespace
