// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/profile_settings.h"
#include "model/profile_store.h"

namespace {

namespace fs = std::filesystem;

// Carries what one finished run of the tool left behind, so a test can check the exit code and
// both streams apart. The fixture makes a private folder, writes input files there, runs the built
// program or its bash completion through the shell, and reads the captured output back from the
// same folder. A code of -1 means the process did not exit normally, and it equals no code the
// tests expect.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, just like an empty file. Binary mode
// keeps the bytes as they are, so comparisons are exact.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Varokctl : public ::testing::Test {
  protected:
    // mkdtemp fills in the X characters in place, which is why the pattern is a writable array and
    // not a string literal. A fatal failure here keeps the test body from running.
    void SetUp() override {
        char pattern[] = "/tmp/varokctl-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // `env`: assignments put before the command, e.g. "VAROK_DATA_DIR=/x ".
    Result Run(const std::string& args, const std::string& env = "") {
        // Both names are the same for each run, so a later run overwrites these files. Earlier
        // results stay valid because they hold the text itself.
        const fs::path out = dir_ / "stdout", err = dir_ / "stderr";
        // The line goes through the shell, so spaces split the arguments, and env must end in a
        // space or it would run into the program's path.
        const std::string cmd =
            env + VAROKCTL_PATH + " " + args + " >" + out.string() + " 2>" + err.string();
        // This is a wait status and not an exit code: on Linux an exit with 2 arrives here as 512,
        // and WEXITSTATUS takes the 2 back out.
        const int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ReadAll(err)};
    }

    // The stream is a temporary that is flushed and closed at the end of its statement, so the
    // file is complete before the path is returned. A name with a folder in it needs that folder
    // to exist already. No bytes gives an empty file.
    fs::path Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    // What bash offers, sorted, for the words typed so far, completing word `current`, in the
    // folder `cwd` of the test's own, with `env` (assignments) in the environment.
    std::vector<std::string> Offered(const std::string& words, int current,
                                     const std::string& cwd = "", const std::string& env = "") {
        // Stands in for an interactive shell: the script loads the completion, sets the variables
        // bash would set, calls the completion function and prints its replies one to a line.
        const fs::path script = dir_ / "complete.sh";
        // The words are pasted into a bash array unquoted, so a caller writes '' for an empty word
        // and quotes a word that holds a space. The index counts from 0, the command's own name.
        // With an empty cwd the path is the test folder itself.
        std::ofstream(script) << "source '" VAROKCTL_COMPLETION "'\ncd '" << (dir_ / cwd).string()
                              << "'\nCOMP_WORDS=(" << words << ")\nCOMP_CWORD=" << current
                              << "\n_varokctl\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
        const fs::path out = dir_ / "offered";
        // A space is added after env here, so unlike in Run the assignments need none at their
        // end. The program started by the completion inherits them from bash.
        EXPECT_EQ(
            std::system((env + " bash '" + script.string() + "' >'" + out.string() + "'").c_str()),
            0);
        std::vector<std::string> offered;
        std::istringstream in(ReadAll(out));
        // With no replies printf still prints one blank line; skipping blanks turns that into an
        // empty list.
        for (std::string word; std::getline(in, word);)
            if (!word.empty()) offered.push_back(word);
        // Sorted by bytes, so capitals come before small letters and "1000" before "125". Expected
        // lists must be written in that order.
        std::sort(offered.begin(), offered.end());
        return offered;
    }

    fs::path dir_;
};

std::vector<std::uint8_t> FactoryImage() {
    model::ProfileSettings p;
    p.ResetToFactory();
    const auto bytes = p.ToBytes();
    return {bytes.begin(), bytes.end()};
}

// Compares the whole output byte for byte, so a change in spacing or line order fails too.
TEST_F(Varokctl, ReportsOfAFactoryProfileMatchTheGoldenFile) {
    const Result r = Run("reports " + Write("factory.pro", FactoryImage()).string());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, ReadAll(fs::path(VAROK_TEST_DATA) / "reports" / "factory.txt"));
}

TEST_F(Varokctl, ReportsOfAProfileWithMacrosEndWithTheirBlocks) {
    model::ProfileSettings p;
    p.ResetToFactory();
    // These are array indexes from 0, so the second and the tenth button get a macro.
    for (std::size_t k : {1u, 9u}) {
        p.buttons[k].function = model::kFunctionMacro;
        p.buttons[k].macroActionCount = 60;
        for (std::size_t i = 0; i < 60; ++i) {
            p.buttons[k].macroActions[i].code = 0x04;
            // The kind alternates 1, 2, 1, 2, which gives thirty actions of each over the sixty.
            p.buttons[k].macroActions[i].kind = 1 + i % 2;
            p.buttons[k].macroActions[i].delay = 10;
        }
    }
    const auto bytes = p.ToBytes();
    const Result r = Run("reports " + Write("macros.pro", {bytes.begin(), bytes.end()}).string());
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    // Eight characters are the first three hex pairs with their spaces, as in "0c 0a 01". The rest
    // of a line is not compared, but the number of lines and their order are.
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, 8));
    EXPECT_EQ(lines,
              (std::vector<std::string>{"0c 0a 01", "04 38 01", "05 0f 01", "06 09 01", "08 3b 01",
                                        "09 83 05", "09 83 06", "09 83 00", "09 83 01"}));
}

TEST_F(Varokctl, RefusesWhatIsNotOneProfileRecord) {
    // The files are written while this list is built, so they are all in place before the first
    // run. The sizes lie one byte to either side of a record, plus none at all, and a folder is
    // given where a file belongs.
    const std::vector<std::string> argsList = {
        "reports " + (dir_ / "missing.pro").string(),
        "reports " +
            Write("short.pro", std::vector<std::uint8_t>(model::kProfileSize - 1)).string(),
        "reports " + Write("long.pro", std::vector<std::uint8_t>(model::kProfileSize + 1)).string(),
        "reports " + Write("empty.pro", {}).string(),
        "reports " + dir_.string(),
        "reports",
        "nosuchcommand",
    };
    for (const std::string& args : argsList) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_EQ(r.out, "") << args;
        // Exactly one newline means a single line of explanation, with no usage text after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
}

// A bad button setting is one line and exit 2 before any store or mouse is looked at: the
// Data folder named here does not exist and is not made.
TEST_F(Varokctl, ABadButtonSettingIsOneLineAndChangesNothing) {
    // Messages are compared whole, with their newline. Button numbers 0 and 13 sit just outside
    // the range 1 to 12, and the two bad key values fail for different reasons: one has no key
    // after its last plus, the other has an unknown modifier.
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"set button 2 jump",
         "varokctl: unknown button function 'jump' (see varokctl set button --help)\n"},
        {"set button 2 key",
         "varokctl: unknown button function 'key' (see varokctl set button "
         "--help)\n"},
        {"set button 13 copy", "varokctl: a button takes a number from 1 to 12, not '13'\n"},
        {"set key 0 ctrl+s", "varokctl: a button takes a number from 1 to 12, not '0'\n"},
        {"set key 3 ctrl+shift+",
         "varokctl: key takes modifiers and a key joined by '+', such "
         "as ctrl+shift+s, not 'ctrl+shift+'\n"},
        {"set key 3 ctrl+hyper+s",
         "varokctl: key takes modifiers and a key joined by '+', such "
         "as ctrl+shift+s, not 'ctrl+hyper+s'\n"},
        {"set key 3", "usage: varokctl set key BUTTON VALUE\n"},
        {"set ripple 2", "varokctl: ripple takes a whole number from 0 to 1, not '2'\n"},
        {"set effect 12",
         "varokctl: effect takes an effect's name or number (see varokctl set effect --help), "
         "not '12'\n"},
        {"set effect sparkle",
         "varokctl: effect takes an effect's name or number (see varokctl set effect --help), "
         "not 'sparkle'\n"},
    };
    const fs::path data = dir_ / "no-such-folder";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Run(c.args, "VAROK_DATA_DIR=" + data.string() + " ");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "");
    }
    // Checked after all the cases, so one that made the folder would be caught here.
    EXPECT_FALSE(fs::exists(data));
    const Result functions = Run("set button --help");
    EXPECT_EQ(functions.code, 0);
    // The newlines and the indent make this match a whole line of the list, not a part of a longer
    // name or sentence.
    EXPECT_NE(functions.out.find("\n  previous-track\n"), std::string::npos);
    EXPECT_EQ(functions.out.find("\n  macro\n"), std::string::npos);
}

TEST_F(Varokctl, HelpListsTheCommandsAndVersionPrintsTheVersion) {
    const Result r = Run("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("reports"), std::string::npos);
    EXPECT_NE(r.out.find("--version"), std::string::npos);
    const Result v = Run("--version");
    EXPECT_EQ(v.code, 0);
    // The literals are joined at compile time, so VAROK_VERSION must be a quoted string.
    EXPECT_EQ(v.out, "varokctl " VAROK_VERSION "\n");
}

TEST_F(Varokctl, EachCommandHasItsHelpAndTheCompletionKnowsItsWords) {
    for (const char* command : {"status", "reports", "apply", "readback", "profiles", "export",
                                "import", "macros", "select", "set"}) {
        const Result r = Run(std::string(command) + " --help");
        EXPECT_EQ(r.code, 0) << command;
        // The space after the name makes sure the whole command is matched and not only its
        // beginning.
        EXPECT_TRUE(r.out.starts_with("usage: varokctl " + std::string(command) + " ")) << r.out;
    }
    EXPECT_NE(Run("set --help").out.find("lights-off"), std::string::npos);

    using Words = std::vector<std::string>;
    EXPECT_EQ(Offered("varokctl se", 1), (Words{"select", "set"}));
    EXPECT_EQ(Offered("varokctl set li", 2), (Words{"lift-off", "lights-off"}));
    EXPECT_EQ(Offered("varokctl set rate 1", 3), (Words{"1000", "125"}));
    EXPECT_EQ(Offered("varokctl set ripple ''", 3), (Words{"0", "1"}));
    EXPECT_EQ(Offered("varokctl status --", 2), (Words{"--json"}));
    // The reply ends in a plus because a key still has to follow the modifier.
    EXPECT_EQ(Offered("varokctl set key 1 ctrl+s", 4), (Words{"ctrl+shift+"}));
    EXPECT_EQ(Offered("varokctl set key 1 ''", 4), (Words{"alt+", "ctrl+", "shift+", "win+"}));
    // The names come from varokctl itself, so they are the tables'.
    EXPECT_EQ(Offered(VAROKCTL_PATH " set button 2 volume-", 4),
              (Words{"volume-down", "volume-up"}));
    // Word 0 is the path of the built program, so the names can be asked of it without an
    // installed copy on the search path.
    EXPECT_EQ(Offered(VAROKCTL_PATH " set button 2 left", 4), (Words{"left-click"}));
    EXPECT_EQ(Offered(VAROKCTL_PATH " set effect s", 3),
              (Words{"spectrum", "starlight", "static"}));
}

// A file name is one word whatever it holds, .pro is taken in any case, and a profile index is
// one of the store's.
TEST_F(Varokctl, TheCompletionOffersWholeFileNamesAndTheStoresProfiles) {
    // Makes "files" as well, which Write needs below. The folder is offered beside the profiles,
    // while other.txt is not.
    fs::create_directories(dir_ / "files" / "sub dir");
    for (const char* name : {"my profile.pro", "UPPER.PRO", "other.txt"})
        Write(std::string("files/") + name, {});
    using Words = std::vector<std::string>;
    EXPECT_EQ(Offered("varokctl import ''", 2, "files"),
              (Words{"UPPER.PRO", "my profile.pro", "sub dir"}));
    // As typed with a backslash or in quotes before the space.
    EXPECT_EQ(Offered("varokctl apply 'my\\ p'", 2, "files"), (Words{"my profile.pro"}));
    // Bash gets a word that starts with a double quote not closed yet, as it stands while the user
    // is still typing.
    EXPECT_EQ(Offered("varokctl reports '\"my p'", 2, "files"), (Words{"my profile.pro"}));
    EXPECT_EQ(Offered("varokctl export 0 U", 3, "files"), (Words{"UPPER.PRO"}));

    const fs::path data = dir_ / "Data";
    model::ProfileList list;
    for (const char16_t* name : {u"Work", u"Play", u"Travel"}) {
        list.push_back(std::make_unique<model::ProfileSettings>());
        list.back()->ResetToFactory();
        list.back()->SetName(name);
    }
    // The tool must be given the same folder, or it would find no profiles and the offers below
    // would be missing.
    ASSERT_TRUE(model::ProfileStore(data.string() + "/").SaveStore(list, {}));
    const std::string env = "VAROK_DATA_DIR=" + data.string() + "/";
    EXPECT_EQ(Offered(VAROKCTL_PATH " select ''", 2, "", env), (Words{"0", "1", "2"}));
    // The typed 2 narrows the indexes 0, 1 and 2 to the one that starts with it.
    EXPECT_EQ(Offered(VAROKCTL_PATH " export 2", 2, "", env), (Words{"2"}));
}

}  // namespace
