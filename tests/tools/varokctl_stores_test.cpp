// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "macro/macro_store.h"
#include "model/profile_store.h"
#include "tests/os/temp_folder.h"
#include "tests/os/unreadable_file.h"

namespace {

using testing_support::ReadText;
using testing_support::TempFolder;

// What one varokctl run left behind. code is -1 when the shell did not exit normally, so that a
// signal can't pass for exit code 0, 1 or 2.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// Each test drives the real varokctl binary through a shell and checks its exit code, its output
// and the bytes of the store. Where a test needs the expected content, it reads the same folder in
// process through ProfileStore and MacroStore, so the command and the library are held to one
// format.
class VarokctlStores : public ::testing::Test {
  protected:
    // The command passes through two shells: std::system starts one, and its sh -c starts the
    // inner one. args lands inside double quotes, so paths in it take single quotes and a double
    // quote would end the command early. prefix stands before the variable assignments, which lets
    // it be a shell statement such as "ulimit -f N; " or a launcher ending in env; wrapper stands
    // after them, directly before the binary. Each run overwrites out and err, so calls must not
    // overlap.
    Result Run(const std::string& args, const std::string& prefix = "") {
        // No running program of the user may take the commands: a runtime folder of our own.
        const std::string cmd = prefix + "VAROK_DATA_DIR='" + data.Path() + "' XDG_RUNTIME_DIR='" +
                                runtime.Path() + "' " + wrapper + VAROKCTL_PATH " " + args + " >'" +
                                (work / "out") + "' 2>'" + (work / "err") + "'";
        const int status = std::system(("sh -c \"" + cmd + "\"").c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(work / "out"),
                ReadText(work / "err")};
    }
    std::vector<std::string> StoreFolder() const { return data.Entries("rv_5"); }
    std::vector<std::uint8_t> Bytes(const std::string& file) const {
        return testing_support::ReadBytes(data / ("rv_5/" + file));
    }
    // A profile whose button 5 holds a two-step macro named `macroName`.
    std::string WriteProfile(const std::string& file, std::u16string_view name,
                             std::u16string_view macroName) {
        // Starting from the factory settings matters: an import refuses a profile that breaks the
        // rules of an edit, so only the name and button 5 differ from a valid one.
        model::ProfileSettings p;
        p.ResetToFactory();
        p.SetName(name);
        model::ButtonSlot& slot = p.buttons[5];
        slot.function = model::kFunctionMacro;
        model::SetFixedText(slot.macroName, macroName);
        slot.macroActionCount = 2;
        // A press with a delay of 200 and a release: the macros listing reports this as 2 steps
        // and 3 words, the numbers that the tests below expect.
        slot.macroActions[0].kind = macro::kKindPress;
        slot.macroActions[0].delay = 200;
        slot.macroActions[1].kind = macro::kKindRelease;
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and can't be used
        // in a function that returns a string.
        EXPECT_TRUE(model::ProfileStore::ExportProfileToFile(p, work / file));
        return work / file;
    }

    // The store, the scratch files and the runtime folder are kept apart, so that StoreFolder
    // never shows an input file or a captured output. The fixture is built anew for each test, and
    // so each starts with no store.
    TempFolder data;
    TempFolder work;
    TempFolder runtime;
    std::string wrapper;  // put before varokctl, e.g. to run it without root's overrides
};

// A Data folder the program never ran on: the listings say there is nothing yet, and the
// commands that change the store first make it as the program's first start does.
TEST_F(VarokctlStores, AFreshDataFolderListsNothingAndGetsTheFirstStartsStoreOnAChange) {
    const struct {
        const char* args;
        int code;
        const char* out;
    } listings[] = {
        {"profiles", 0, ""},
        {"profiles --json", 0, "[]\n"},
        {"macros", 0, ""},
        {"macros --json", 0, "[]\n"},
    };
    for (const auto& c : listings) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    // Checked before the first changing command, since that one creates the store.
    EXPECT_TRUE(StoreFolder().empty()) << "a listing creates nothing";

    // A reference made in process in another folder: the library creates its first store here, and
    // the command must later produce the same bytes.
    TempFolder firstStart;
    model::ProfileList list;
    model::StoreHeader header;
    ASSERT_EQ(model::ProfileStore(firstStart.Path()).LoadStore(list, header, u"Profile "),
              model::ProfileStore::LoadResult::kCreated);
    const auto made = testing_support::ReadBytes(firstStart / "rv_5/pro.data");

    // No mouse here: each saves, then says it did not reach one.
    Result r = Run("select 0");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("profile 0 is current in the store but not on the mouse"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Bytes("pro.data"), made);
    EXPECT_EQ(Run("profiles").out, "0\tProfile 1\tcurrent\n");

    // Without pro.data the next command meets a missing store again, this time by way of set
    // instead of select.
    std::filesystem::remove(data / "rv_5/pro.data");
    r = Run("set brightness 3");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("the change is saved in profile 0 but not on the mouse"),
              std::string::npos)
        << r.err;
    // LoadStore above already put a profile in the list. Emptying it makes the size check below
    // count only what ReadStore delivers.
    list.clear();
    ASSERT_TRUE(model::ProfileStore(data.Path()).ReadStore(list, header));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->Name(), u"Profile 1");
    // The name and the brightness together show both halves: the first profile was made, and the
    // change was then applied to it.
    EXPECT_EQ(list[0]->lightBrightness, 3);
}

TEST_F(VarokctlStores, ImportListExportRoundTrip) {
    const std::string file = WriteProfile("fps.pro", u"FPS", u"Reload");

    Result r = Run("import '" + file + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    // The index is 1 and not 0 because the import first makes the store with its factory profile,
    // Profile 1. The columns are index, name and number of macros imported.
    EXPECT_EQ(r.out, "1\tFPS\t1 macros\n");
    r = Run("import '" + file + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    // The same file again: a taken name gets a suffix, so FPS becomes FPS_1, and nothing is
    // replaced.
    EXPECT_EQ(r.out, "2\tFPS_1\t1 macros\n");

    r = Run("profiles");
    ASSERT_EQ(r.code, 0) << r.err;
    // The profile imported last becomes the current one.
    EXPECT_EQ(r.out, "0\tProfile 1\n1\tFPS\n2\tFPS_1\tcurrent\n");
    r = Run("macros");
    ASSERT_EQ(r.code, 0) << r.err;
    // The second import brings its own copy of the macro under a new name and does not share the
    // first one. The columns are index, name, steps and words.
    EXPECT_EQ(r.out, "0\tReload\t2\t3\n1\tReload_1\t2\t3\n");
    r = Run("macros --json");
    EXPECT_EQ(r.out,
              "[{\"index\": 0, \"name\": \"Reload\", \"steps\": 2, \"words\": 3}, "
              "{\"index\": 1, \"name\": \"Reload_1\", \"steps\": 2, \"words\": 3}]\n");
    r = Run("profiles --json");
    EXPECT_EQ(r.out,
              "[{\"index\": 0, \"name\": \"Profile 1\", \"current\": false}, "
              "{\"index\": 1, \"name\": \"FPS\", \"current\": false}, "
              "{\"index\": 2, \"name\": \"FPS_1\", \"current\": true}]\n");

    r = Run("export 2 '" + (work / "back.pro") + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    model::ProfileList list;
    model::StoreHeader header;
    ASSERT_TRUE(model::ProfileStore(data.Path()).ReadStore(list, header));
    // ToBytes does not return a vector, so the lambda copies its bytes into one that can be
    // compared with what ReadBytes gives.
    EXPECT_EQ(testing_support::ReadBytes(work / "back.pro"), [&] {
        const auto b = list[2]->ToBytes();
        return std::vector<std::uint8_t>(b.begin(), b.end());
    }());
    // The imported button is linked to the macro made for it: profile 2 came with Reload_1, which
    // is macro 1.
    EXPECT_EQ(list[2]->buttons[5].macroIndex, 1);

    // No mouse here: the selection is saved and the exit code says it did not reach one.
    r = Run("select 0");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("profile 0 is current in the store but not on the mouse"),
              std::string::npos)
        << r.err;
    r = Run("profiles");
    // The mark moved from profile 2 to profile 0 although select exited with 1, so the save does
    // not depend on reaching a mouse.
    EXPECT_EQ(r.out, "0\tProfile 1\tcurrent\n1\tFPS\n2\tFPS_1\n");

    // Without the program and the mouse: nothing reaches it, and the store says which
    // profile is current.
    r = Run("status");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "cable\tdown\n2.4 GHz\tdown\n4K\tdown\nbluetooth\tdown\nbattery\tunknown\n"
              "profile\t0\tProfile 1\n");
}

// `head -c 101540 /dev/urandom` is a file of the right size, and a profile whose left click
// went to a macro is a profile: both are refused before any store is touched.
TEST_F(VarokctlStores, AProfileThatBreaksTheRulesOfAnEditIsRefusedWithExitTwo) {
    // A good import first, so that both store files exist and can be compared byte for byte after
    // the refusals.
    ASSERT_EQ(Run("import '" + WriteProfile("ok.pro", u"ok", u"m") + "'").code, 0);
    const auto profiles = Bytes("pro.data");
    const auto macros = Bytes("macro.data");
    ASSERT_EQ(std::system(("head -c 101540 /dev/urandom >'" + (work / "junk.pro") + "'").c_str()),
              0);
    model::ProfileSettings noLeftClick;
    // The valid export is read back, changed in button 0 alone and written over the same path, so
    // the left click is the one thing wrong with it.
    ASSERT_TRUE(
        model::ProfileStore::ReadProfileFile(WriteProfile("lost.pro", u"lost", u"m"), noLeftClick));
    noLeftClick.buttons[0].function = 2;
    ASSERT_TRUE(model::ProfileStore::ExportProfileToFile(noLeftClick, work / "lost.pro"));
    for (const char* file : {"junk.pro", "lost.pro"}) {
        SCOPED_TRACE(file);
        const Result r = Run("import '" + (work / file) + "'");
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("is refused, nothing was imported"), std::string::npos) << r.err;
    }
    // The loop checks only the wording common to both files. This further run checks that the
    // message also gives the reason.
    EXPECT_NE(Run("import '" + (work / "lost.pro") + "'").err.find("left click"),
              std::string::npos);
    EXPECT_EQ(Bytes("pro.data"), profiles);
    EXPECT_EQ(Bytes("macro.data"), macros);
}

// Exit code 2 stands for a request that can't be accepted as given. The export at the end is well
// formed but can't be written, and gets 1.
TEST_F(VarokctlStores, BadArgumentsAndFilesExitWithTwo) {
    WriteProfile("ok.pro", u"ok", u"m");
    // After this the store holds profiles 0 and 1. So "export 7" and "select 7" name a profile
    // that does not exist, while in "select 1 2" the first number is valid and the extra word is
    // what gets refused.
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
        "macros --json extra",
        "profiles --jsn",
        "select",
        "select x",
        "select 1 2",
        "select +1",
        "select 7",
        "status extra",
        "status --json extra",
        "set",
        "set nothing 1",
        "set dpi 1600",
        "set dpi 9 1600",
        "set dpi 1 1625",
        "set dpi 1 10050",
        "set dpi 1 26100",
        "set dpi 1 40",
        "set brightness 16",
        "set brightness -1",
        "set brightness 1 2",
        "set rate 300",
        "set colour #12345",
        "set colour '#GGGGGG'",
        "set debounce 3",
        "set stage 0",
        "set stage 8",
    };
    const auto storeBefore = Bytes("pro.data");
    for (const std::string& args : cases) {
        const Result r = Run(args);
        EXPECT_EQ(r.code, 2) << args;
        // Messages belong on stderr only, so a script that reads stdout gets nothing from a failed
        // command.
        EXPECT_EQ(r.out, "") << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
    // Nothing to import: a FIFO held the command in open() for a writer that never came.
    ASSERT_EQ(::mkfifo((work / "pipe.pro").c_str(), 0600), 0);
    std::filesystem::create_directory(work / "folder.pro");
    for (const char* file : {"pipe.pro", "folder.pro"}) {
        // timeout ends a command that hangs and then exits with 124, so the test fails instead of
        // blocking. env is needed because timeout takes a program, and the text after the prefix
        // starts with variable assignments.
        const Result r = Run("import '" + (work / file) + "'", "timeout 20 env ");
        EXPECT_EQ(r.code, 2) << file;
        EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    }
    EXPECT_EQ(Bytes("pro.data"), storeBefore) << "nothing written";
    // Profile 0 exists, so the missing parent folder is the only reason left to fail.
    const Result r = Run("export 0 '" + (work / "no/such/folder/a.pro") + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.empty());
}

TEST_F(VarokctlStores, NamesWithControlCharactersAreEscapedInPlainOutput) {
    // A title, a screen clear, a line break, a C1 introducer and a backslash of their own.
    const std::string file =
        WriteProfile("odd.pro", u"\x1b]0;pwned\x07\x1b[2J\nB\\\u009b", u"M\r\x7f");
    Result r = Run("import '" + file + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1\t\\x1b]0;pwned\\x07\\x1b[2J\\x0aB\\\\\\u009b\t1 macros\n");
    r = Run("profiles");
    EXPECT_EQ(r.out, "0\tProfile 1\n1\t\\x1b]0;pwned\\x07\\x1b[2J\\x0aB\\\\\\u009b\tcurrent\n");
    r = Run("macros");
    EXPECT_EQ(r.out, "0\tM\\x0d\\x7f\t2\t3\n");
    // status prints the name of the current profile, which is the one just imported, so it has to
    // escape it too.
    r = Run("status");
    EXPECT_NE(r.out.find("profile\t1\t\\x1b]0;pwned\\x07\\x1b[2J\\x0aB\\\\\\u009b\n"),
              std::string::npos)
        << r.out;
}

TEST_F(VarokctlStores, ExportAndReadbackWriteOnlyNewOrRegularFiles) {
    ASSERT_EQ(Run("import '" + WriteProfile("a.pro", u"A", u"MacroA") + "'").code, 0);
    const std::string target = work / "target";
    testing_support::WriteText(target, "kept");
    // The link leads to a regular file, so the refusal must come from looking at the link itself
    // and not at what it points to.
    std::filesystem::create_symlink(target, work / "link.pro");
    ASSERT_EQ(::mkfifo((work / "fifo.pro").c_str(), 0600), 0);
    std::filesystem::create_directory(work / "folder.pro");
    for (const std::string name : {"link.pro", "fifo.pro", "folder.pro"}) {
        for (const std::string command : {"export 1", "readback"}) {
            const Result r = Run(command + " '" + (work / name) + "'");
            EXPECT_NE(r.code, 0) << command << " " << name;
            // With no mouse a readback could not succeed anyway. The message shows that the target
            // was the reason for the failure.
            EXPECT_NE(r.err.find("is not a regular file"), std::string::npos)
                << command << " " << name << ": " << r.err;
        }
    }
    // The refused paths must still be what they were: a save that replaced the link with a new
    // file would leave the target's text intact and be noticed only here.
    EXPECT_TRUE(std::filesystem::is_symlink(work / "link.pro"));
    EXPECT_TRUE(std::filesystem::is_fifo(work / "fifo.pro"));
    EXPECT_EQ(ReadText(target), "kept");

    model::ProfileList list;
    model::StoreHeader header;
    ASSERT_TRUE(model::ProfileStore(data.Path()).ReadStore(list, header));
    const auto record = list[1]->ToBytes();
    const std::string expected(record.begin(), record.end());
    // An existing regular file may be overwritten, and the comparison of the full content shows
    // that nothing of the old text remains.
    testing_support::WriteText(work / "old.pro", "an older export");
    for (const std::string name : {"old.pro", "new.pro"}) {
        const Result r = Run("export 1 '" + (work / name) + "'");
        ASSERT_EQ(r.code, 0) << name << ": " << r.err;
        EXPECT_EQ(ReadText(work / name), expected) << name;
    }
    // A dash sends the record to stdout. It must be the bare bytes with no message mixed in, or a
    // pipe would receive a damaged profile.
    const Result r = Run("export 1 -");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, expected);
}

TEST_F(VarokctlStores, ImportsRunAtOnceLoseNoProfileAndNoMacro) {
    constexpr int kImports = 8;
    std::string script;
    for (int i = 0; i < kImports; ++i) {
        const std::string name = "p" + std::to_string(i);
        const std::u16string wide(name.begin(), name.end());
        const std::string file = WriteProfile(name + ".pro", wide, u"m" + wide);
        // Run is no use here: it waits for its command, and all runs share one pair of output
        // files. Each import gets its own background subshell and its own .rc file instead.
        script += "(VAROK_DATA_DIR='" + data.Path() + "' XDG_RUNTIME_DIR='" + runtime.Path() +
                  "' " VAROKCTL_PATH " import '" + file + "' >/dev/null 2>&1; echo $? >'" +
                  (work / (name + ".rc")) + "') & ";
    }
    // wait without operands returns 0 once all background jobs have ended, so the stores are read
    // only after the last import is done.
    script += "wait";
    ASSERT_EQ(std::system(("sh -c \"" + script + "\"").c_str()), 0);
    for (int i = 0; i < kImports; ++i)
        EXPECT_EQ(ReadText(work / ("p" + std::to_string(i) + ".rc")), "0\n") << i;

    model::ProfileList list;
    model::StoreHeader header;
    ASSERT_TRUE(model::ProfileStore(data.Path()).ReadStore(list, header));
    macro::MacroStore macros(data.Path());
    ASSERT_TRUE(macros.LoadMacros());
    ASSERT_EQ(list.size(), 1u + kImports) << "one factory profile and every import";
    ASSERT_EQ(macros.Size(), static_cast<std::size_t>(kImports));
    // Starts at 1 because profile 0 is the factory one. The imports may finish in any order, so
    // profiles and macros are matched by name and not by index: the profile p3 must lead to the
    // macro mp3.
    for (std::size_t i = 1; i < list.size(); ++i) {
        // Each profile's macro button points at the macro made for it.
        const model::ButtonSlot& slot = list[i]->buttons[5];
        // Guards the At call below. The cast turns a negative index into a very large number, so
        // that fails here as well.
        ASSERT_LT(static_cast<std::size_t>(slot.macroIndex), macros.Size());
        EXPECT_EQ(macros.At(static_cast<std::size_t>(slot.macroIndex)).Name(),
                  u"m" + list[i]->Name());
    }
    EXPECT_EQ(StoreFolder(), (std::vector<std::string>{"macro.data", "pro.data"}));
}

// A kill in the middle of an import: the file-size limit ends varokctl with SIGXFSZ once a
// write goes past it, here inside the larger pro.data.
TEST_F(VarokctlStores, AnImportKilledPartWayLeavesBothStoresAsTheyWereAndNoLeftovers) {
    // Gives both stores a good state with one imported profile and one macro, to which each killed
    // run must leave them equal.
    ASSERT_EQ(Run("import '" + WriteProfile("a.pro", u"A", u"MacroA") + "'").code, 0);
    const auto profiles = Bytes("pro.data");
    const auto macrosBefore = Bytes("macro.data");
    const std::string big = WriteProfile("b.pro", u"B", u"MacroB");
    // Blocks of 1024 bytes: room for the macro store but not for a pro.data with one more
    // profile.
    const std::string limit =
        "ulimit -f " + std::to_string((profiles.size() + 50000) / 1024) + "; ";
    // Repeated so that a later run also starts on whatever an earlier killed one left.
    for (int kill = 0; kill < 3; ++kill) {
        const Result r = Run("import '" + big + "'", limit);
        // Only "not 0" is checked: a shell reports a killed child as 128 plus the signal number,
        // and Run gives -1 if the shell itself ended by the signal.
        EXPECT_NE(r.code, 0) << "killed";
        EXPECT_EQ(Bytes("pro.data"), profiles);
        EXPECT_EQ(Bytes("macro.data"), macrosBefore) << "no macro that no profile uses";
    }
    // The next run clears what the killed ones left and imports once.
    const Result r = Run("import '" + big + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    // Index 2 and the plain name B show that no killed run counted: a B already stored would have
    // made this one B_1.
    EXPECT_EQ(r.out, "2\tB\t1 macros\n");
    EXPECT_EQ(StoreFolder(), (std::vector<std::string>{"macro.data", "pro.data"}));
    // Exactly two records, MacroA and MacroB: three killed imports and a good one added a single
    // macro.
    EXPECT_EQ(Bytes("macro.data").size(), 2 * macro::kMacroRecordSize);
}

TEST_F(VarokctlStores, AStoreThatCannotBeReadIsLeftAsItIsAndTheImportFails) {
    const std::string file = WriteProfile("a.pro", u"A", u"MacroA");
    ASSERT_EQ(Run("import '" + file + "'").code, 0);
    ASSERT_EQ(Run("import '" + file + "'").code, 0);
    // Root may read a file whatever its mode, so without this the chmod below would have no effect
    // when the tests run as root.
    wrapper = testing_support::WithoutFileOverrides();
    for (const char* store : {"pro.data", "macro.data"}) {
        SCOPED_TRACE(store);
        const auto profiles = Bytes("pro.data");
        const auto macros = Bytes("macro.data");
        ::chmod((data / ("rv_5/" + std::string(store))).c_str(), 0);
        // The mode is 0 for this one run only. It is restored before the checks because Bytes has
        // to read the same file.
        const Result r = Run("import '" + file + "'");
        ::chmod((data / ("rv_5/" + std::string(store))).c_str(), 0600);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(store), std::string::npos) << r.err;
        EXPECT_EQ(Bytes("pro.data"), profiles);
        EXPECT_EQ(Bytes("macro.data"), macros);
    }
}

// A folder where a save's journal goes stops every import: the message names it and says
// what to do.
TEST_F(VarokctlStores, AJournalThatIsAFolderIsNamedWhenTheImportFails) {
    const std::string file = WriteProfile("a.pro", u"A", u"MacroA");
    ASSERT_EQ(Run("import '" + file + "'").code, 0);
    const auto profiles = Bytes("pro.data");
    // A folder can't be opened for writing as a file, so this blocks the journal even for root,
    // where taking away permissions would not.
    std::filesystem::create_directory(data / "rv_5/.transaction");
    const Result r = Run("import '" + file + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(data / "rv_5/.transaction"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("remove it"), std::string::npos) << r.err;
    EXPECT_EQ(Bytes("pro.data"), profiles);
}

TEST_F(VarokctlStores, TheStoresAreReadableByTheirOwnerOnly) {
    ASSERT_EQ(Run("import '" + WriteProfile("a.pro", u"A", u"MacroA") + "'").code, 0);
    for (const char* store : {"rv_5/pro.data", "rv_5/macro.data"}) {
        // Compares the whole mode, so any right for the group or for others fails, and so does a
        // missing one for the owner.
        EXPECT_EQ(std::filesystem::status(data / store).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << store;
    }
}

}  // namespace
