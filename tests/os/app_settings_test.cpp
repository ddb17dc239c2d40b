// SPDX-License-Identifier: MIT
#include "os/app_settings.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "os/atomic_file.h"
#include "os/autostart.h"
#include "os/ini_file.h"
#include "os/trace.h"
#include "tests/os/scoped_env.h"
#include "tests/os/temp_folder.h"

namespace {

using testing_support::ReadText;
using testing_support::TempFolder;
using testing_support::WriteText;

// Also the stem of the file name that EntryPath() spells out, so the two texts have to change
// together.
constexpr char kEntry[] = "Varok Pro Gaming mouse";

// gtest builds a new fixture for every test, so no settings file or entry carries over from one
// test to the next.
class AppSettingsTest : public ::testing::Test {
  protected:
    // The default program path holds a space, so the ordinary cases already need a quoted Exec
    // value and a command that is matched beyond its first blank. The paths are just named here; a
    // test that wants CONFIG.ini or the folder to exist beforehand has to make them.
    os::AppSettings::Paths Paths(const std::string& program = "/opt/Varok Tools/varok") {
        return {dir / "CONFIG.ini", dir / "autostart", program, kEntry};
    }
    std::string EntryPath() { return dir / "autostart/Varok Pro Gaming mouse.desktop"; }

    TempFolder dir;
};

// Startup has two sources, the number in CONFIG.ini and the entry in the autostart folder. An
// entry that starts this program with -auto turns startup on and is written back: with Startup=0
// stored, the load returns 1 and the file then says 1. An entry of another program or without
// -auto changes nothing.
TEST_F(AppSettingsTest, StartupIsReconciledWithTheAutostartEntry) {
    struct Case {
        const char* name;
        std::optional<const char*> ini;           // CONFIG.ini contents
        std::optional<const char*> entryProgram;  // the program the entry starts, none: no entry
        const char* entryArgs;
        int startup;
        // Without a value the load must not have created CONFIG.ini at all. The value can differ
        // from startup: a stored -3 is returned as 0, yet stays -3 in the file.
        std::optional<int> writtenStartup;  // Startup in CONFIG.ini afterwards
    } cases[] = {
        {"no file, no entry", std::nullopt, std::nullopt, "", 0, std::nullopt},
        {"on without entry", "[SETTING]\nStartup=1\n", std::nullopt, "", 1, 1},
        {"five stays five", "[SETTING]\nStartup=5\n", std::nullopt, "", 5, 5},
        {"negative is off", "[SETTING]\nStartup=-3\n", std::nullopt, "", 0, -3},
        {"entry of this program", "[SETTING]\nStartup=0\n", "/opt/Varok Tools/varok", "-auto", 1,
         1},
        {"entry differing in case", std::nullopt, "/OPT/varok tools/VAROK", "-AUTO", 1, 1},
        {"entry of a moved program", "[SETTING]\nStartup=0\n", "/usr/bin/varok", "-auto", 0, 0},
        {"entry without -auto", std::nullopt, "/opt/Varok Tools/varok", "", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one folder, so both sources are cleared first; a CONFIG.ini left by the
        // row before would break the rows that expect none. Removing what is not there is no error
        // for either call.
        std::filesystem::remove_all(dir / "autostart");
        std::filesystem::remove(dir / "CONFIG.ini");
        if (c.ini) WriteText(dir / "CONFIG.ini", *c.ini);
        if (c.entryProgram) {
            ASSERT_TRUE(os::EnsureDirectory(dir / "autostart"));
            ASSERT_TRUE(
                os::Autostart(dir / "autostart").Write(kEntry, *c.entryProgram, c.entryArgs));
        }
        os::AppSettings settings(Paths());
        const os::AppSettingValues v = settings.LoadAppSettings();
        EXPECT_EQ(v.startup, c.startup);
        if (c.writtenStartup) {
            // The fallback -99 is expected by no row, so a missing Startup key cannot pass for a
            // stored value.
            EXPECT_EQ(os::ReadIniInt(dir / "CONFIG.ini", "SETTING", "Startup", -99),
                      *c.writtenStartup);
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir / "CONFIG.ini"));
        }
        // Loading deletes no entry, not even one that belongs to another program or lacks -auto.
        if (c.entryProgram) {
            EXPECT_TRUE(std::filesystem::exists(EntryPath())) << "entry is kept";
        }
    }
}

TEST_F(AppSettingsTest, AnEntryOfAnEarlierVersionGainsItsTryExecAtTheNextStart) {
    // The text has everything but a TryExec line, so finding one after the load proves that the
    // entry was rewritten.
    const std::string older =
        "[Desktop Entry]\nType=Application\nName=Varok Pro Gaming mouse\n"
        "Exec=\"/opt/Varok Tools/varok\" -auto\nTerminal=false\n";
    // The same entry is loaded once by the program it names and once by another one, which must
    // leave it byte for byte as it was.
    for (const char* program : {"/opt/Varok Tools/varok", "/usr/bin/varok"}) {
        SCOPED_TRACE(program);
        ASSERT_TRUE(os::EnsureDirectory(dir / "autostart"));
        // Written anew in both passes, since the first pass changes the file.
        WriteText(EntryPath(), older);
        os::AppSettings settings(Paths(program));
        settings.LoadAppSettings();
        const std::string text = ReadText(EntryPath());
        // The string_view makes this a comparison of text; two const char pointers would be
        // compared by address.
        if (std::string_view(program) == "/usr/bin/varok") {
            EXPECT_EQ(text, older) << "another program's entry is left as it is";
            continue;
        }
        EXPECT_NE(text.find("TryExec=/opt/Varok Tools/varok\n"), std::string::npos) << text;
        std::string data;
        // Besides gaining the line, the entry must still yield the command that this program would
        // register.
        ASSERT_TRUE(os::Autostart(dir / "autostart").Read(kEntry, data));
        EXPECT_EQ(data, settings.AutostartData());
    }
}

// The switch and the port are read independently: server 2 with port 1 is off, but the port is
// still 1. Ports from 0 to 65535 are kept, while 65536 and -1 both become 0.
TEST_F(AppSettingsTest, TheOpenRgbServerIsOffUnlessSwitchedOnAndItsPortInRange) {
    const struct {
        // nullptr means no CONFIG.ini at all. A row that names a server needs a port too, because
        // both are joined into the file's text.
        const char* server;
        const char* port;
        bool on;
        int readPort;
    } cases[] = {
        {nullptr, nullptr, false, 0}, {"1", "6743", true, 6743}, {"2", "1", false, 1},
        {"0", "65535", false, 65535}, {"1", "65536", true, 0},   {"1", "-1", true, 0},
        {"x", "0", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.server ? c.server : "-") << " " << (c.port ? c.port : "-"));
        std::filesystem::remove(dir / "CONFIG.ini");
        if (c.server)
            WriteText(dir / "CONFIG.ini", std::string("[SETTING]\nOpenRgbServer=") + c.server +
                                              "\nOpenRgbPort=" + c.port + "\n");
        os::AppSettings settings(Paths());
        const os::AppSettingValues v = settings.LoadAppSettings();
        EXPECT_EQ(v.openRgbServer, c.on);
        EXPECT_EQ(v.openRgbPort, c.readPort);
    }
    os::AppSettings settings(Paths());
    // The last row left OpenRgbServer=x behind, so the write has to replace an existing value and
    // not just add a key.
    ASSERT_TRUE(settings.WriteOpenRgbServerSetting(true));
    EXPECT_EQ(os::ReadIniInt(dir / "CONFIG.ini", "SETTING", "OpenRgbServer", -99), 1);
}

TEST_F(AppSettingsTest, LanguageAndFeedbackAreReadAsStored) {
    // With no language stored, the file chosen depends on the desktop's locale. Pinning it to
    // C.UTF-8 makes the result English on whatever machine runs the test.
    const auto env = testing_support::DesktopLanguageEnv("C.UTF-8");
    os::AppSettings settings(Paths());
    os::AppSettingValues v = settings.LoadAppSettings();
    // The -1 for "nothing stored" is handed on as it is; LanguageFileFor() turns it into a
    // language when asked.
    EXPECT_EQ(v.lanId, -1);
    EXPECT_EQ(v.feedback, -1);
    EXPECT_EQ(v.notifications, 1) << "notices are on unless switched off";
    EXPECT_STREQ(os::LanguageFileFor(v.lanId), "lan/EN.xml");
    settings.WriteLanguageSetting(3);
    settings.WriteFeedbackSetting(1);
    settings.WriteNotificationsSetting(0);
    v = settings.LoadAppSettings();
    EXPECT_EQ(v.lanId, 3);
    EXPECT_EQ(v.feedback, 1);
    EXPECT_EQ(v.notifications, 0);
    EXPECT_STREQ(os::LanguageFileFor(1), "lan/CN.xml");
    EXPECT_STREQ(os::LanguageFileFor(2), "lan/EN.xml");
    EXPECT_STREQ(os::LanguageFileFor(3), "lan/PL.xml");
    EXPECT_STREQ(os::LanguageFileFor(4), "lan/YUENAN.xml");
    // Any other stored lanId, however hostile, is English: the language combo's index, the
    // lanId in force - 1, stays one of its four items.
    for (const int id :
         {std::numeric_limits<int>::min(), -2, 0, 5, std::numeric_limits<int>::max()}) {
        // The list leaves out -1, which is no bad id but the mark for "follow the desktop".
        EXPECT_EQ(os::LanguageInUse(id), 2) << id;
        EXPECT_STREQ(os::LanguageFileFor(id), "lan/EN.xml") << id;
    }
}

TEST(DesktopLanguageTest, TheFirstLocaleVariableSetDecidesWhileNoLanguageIsStored) {
    // The variables stand in order of precedence, and nullptr is one that is not set.
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        int lanId;
    };
    // The region does not matter: zh_CN and zh_TW both give 1. A variable that is set decides even
    // when its language has no file of its own, so en_GB in LC_ALL gives 2 and the pl_PL in LANG
    // is not consulted.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "pl_PL.UTF-8", 3},
        {nullptr, nullptr, nullptr, "vi_VN", 4},
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", 1},
        {nullptr, nullptr, nullptr, "zh_TW", 1},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", 2},
        {nullptr, nullptr, nullptr, "C", 2},
        {nullptr, nullptr, nullptr, nullptr, 2},
        // The order gettext asks in; an empty one counts as not set.
        {"pl:en", "vi_VN", "zh_CN", "de_DE", 3},
        {"", "vi_VN", "zh_CN", "pl_PL", 4},
        {nullptr, nullptr, "zh_CN", "pl_PL", 1},
        {nullptr, "en_GB", nullptr, "pl_PL", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
                     << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-"));
        // All four are given for every row; otherwise an LC_ALL from the machine's own environment
        // could outrank the LANG under test.
        const testing_support::ScopedEnv env{{"LANGUAGE", c.language},
                                             {"LC_ALL", c.lcAll},
                                             {"LC_MESSAGES", c.lcMessages},
                                             {"LANG", c.lang}};
        EXPECT_EQ(os::DesktopLanguage(), c.lanId);
        EXPECT_EQ(os::LanguageInUse(-1), c.lanId);
        // A stored choice wins over the desktop's.
        EXPECT_EQ(os::LanguageInUse(2), 2);
        // An id out of range does not fall back to the desktop: under pl_PL, -1 gives 3 but 9
        // gives 2.
        EXPECT_EQ(os::LanguageInUse(9), 2);
    }
}

TEST_F(AppSettingsTest, EnableWritesAnEntryThatStartsThisProgramAndDisableRemovesIt) {
    std::vector<std::string> traces;
    os::SetTraceSink([&](const std::string& t) { traces.push_back(t); });
    // Quote, dollar, percent and backslash are the characters that Exec has to escape, here all in
    // one path.
    os::AppSettings settings(Paths("/opt/My \"odd\" $dir/100%/va\\rok"));
    ASSERT_TRUE(settings.EnableAutostart());
    const std::string text = ReadText(EntryPath());
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    // Two escapes are applied in turn, one for the quoted argument and one for the string value.
    // The single backslash in the path becomes two and then four, the quote and the dollar end up
    // behind two backslashes, and the percent sign is doubled once.
    EXPECT_NE(text.find("Exec=\"/opt/My \\\\\"odd\\\\\" \\\\$dir/100%%/va\\\\\\\\rok\" -auto\n"),
              std::string::npos)
        << text;
    // TryExec is a plain string: the path as it stands, with only the string escapes.
    EXPECT_NE(text.find("TryExec=/opt/My \"odd\" $dir/100%/va\\\\rok\n"), std::string::npos)
        << text;
    std::string data;
    ASSERT_TRUE(os::Autostart(dir / "autostart").Read(kEntry, data));
    EXPECT_EQ(data, settings.AutostartData());
    // Reading undoes both escapes and drops the quotes, so the command compares as plain text.
    EXPECT_EQ(data, "/opt/My \"odd\" $dir/100%/va\\rok -auto");
    // The test stores no Startup itself; the entry is enough to make it 1.
    EXPECT_EQ(settings.LoadAppSettings().startup, 1);

    EXPECT_TRUE(settings.DisableAutostart());
    EXPECT_FALSE(std::filesystem::exists(EntryPath()));
    EXPECT_TRUE(settings.DisableAutostart()) << "removing a missing entry is no failure";
    os::SetTraceSink(nullptr);
    // One trace in all: enabling reports its success, while the load and both removals stay
    // silent.
    EXPECT_EQ(traces, std::vector<std::string>{"startup success!!!!!!!!!!!!"});
}

TEST_F(AppSettingsTest, AnUnusableFolderMakesBothSwitchesFail) {
    // A regular file with the folder's name can neither be used as a folder nor be replaced by
    // one.
    WriteText(dir / "autostart", "a file where the folder should be");
    os::AppSettings settings(Paths());
    EXPECT_FALSE(settings.EnableAutostart());
    EXPECT_FALSE(settings.DisableAutostart());
    settings.WriteStartupSetting(1);
    EXPECT_EQ(settings.LoadAppSettings().startup, 1) << "CONFIG.ini still records the choice";
}

TEST_F(AppSettingsTest, TheAutostartFolderIsMadeOnlyWhenAutostartIsSwitchedOn) {
    os::AppSettings settings(Paths());
    ASSERT_TRUE(settings.WriteStartupSetting(0));
    EXPECT_EQ(settings.LoadAppSettings().startup, 0);
    // Here the whole folder is missing, not just the entry, and that still counts as switched off.
    EXPECT_TRUE(settings.DisableAutostart());
    EXPECT_FALSE(std::filesystem::exists(dir / "autostart")) << "start and switching off";
    ASSERT_TRUE(settings.EnableAutostart());
    EXPECT_TRUE(std::filesystem::exists(EntryPath()));
}

TEST_F(AppSettingsTest, SavesOfTheSettingsFileAndTheEntryAreAllOrNothing) {
    os::AppSettings settings(Paths(std::string(300, 'p')));
    ASSERT_TRUE(settings.WriteLanguageSetting(2));
    ASSERT_TRUE(settings.EnableAutostart());
    const std::string ini = ReadText(dir / "CONFIG.ini");
    const std::string entry = ReadText(EntryPath());
    {
        // Two spare bytes are too few for the feedback value, whose digits alone take five.
        testing_support::FileSizeLimit limit(ini.size() + 2);
        EXPECT_FALSE(settings.WriteFeedbackSetting(12345));
        // A different program path gives the entry a new text, so enabling really has to write.
        os::AppSettings moved(Paths(std::string(400, 'q')));
        EXPECT_FALSE(moved.EnableAutostart());
    }
    EXPECT_EQ(ReadText(dir / "CONFIG.ini"), ini);
    EXPECT_EQ(ReadText(EntryPath()), entry);
    // Both listings are exact, so a temporary file left by a failed save would show up in either
    // folder.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"CONFIG.ini", "autostart"}));
    EXPECT_EQ(dir.Entries("autostart"), std::vector<std::string>{"Varok Pro Gaming mouse.desktop"});
}

TEST(AutostartTest, ExecValuesOfOtherWritersAreUnderstood) {
    // exec is the text after "Exec=", command the program and its arguments without quotes, joined
    // by single spaces. The string escapes are undone before the value is split, so \s separates
    // arguments just as a blank does.
    struct Case {
        const char* exec;
        const char* command;
    } cases[] = {
        {"/usr/bin/varok -auto", "/usr/bin/varok -auto"},
        {"\"/usr/bin/va rok\" -auto", "/usr/bin/va rok -auto"},
        {"  /usr/bin/varok   -auto  ", "/usr/bin/varok -auto"},
        {"\"/a\\\\\\\\b\" -auto", "/a\\b -auto"},  // escaped once as a string, once in quotes
        {"/usr/bin/varok\\s-auto", "/usr/bin/varok -auto"},
        {"/x/100%% -auto", "/x/100% -auto"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(os::Autostart::CommandFromExec(c.exec), c.command) << c.exec;
    }
}

}  // namespace
