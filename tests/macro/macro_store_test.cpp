// SPDX-License-Identifier: MIT
#include "macro/macro_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "os/text.h"
#include "tests/os/temp_folder.h"
#include "tests/os/unreadable_file.h"

namespace {

using macro::MacroAction;
using macro::MacroRecord;
using macro::MacroStore;
using testing_support::FileSizeLimit;
using testing_support::ReadBytes;
using testing_support::TempFolder;

std::string Fixture(const std::string& name) {
    return std::string(VAROK_TEST_DATA) + "/stores/" + name;
}

// Builds one step. For a cursor move the `code` argument is ignored in favour of `kMoveCode`, and
// the offsets become 3, -4; other kinds keep the default offsets.
MacroAction Step(std::uint8_t kind, std::uint16_t delay, std::uint8_t code = 0x04) {
    MacroAction a;
    a.kind = kind;
    a.code = kind == macro::kKindMove ? macro::kMoveCode : code;
    a.delay = delay;
    if (kind == macro::kKindMove) a.x = 3, a.y = -4;
    return a;
}

// Builds a record whose steps alternate between kinds 1 and 2 with rising delays: four steps get
// 10, 20, 30 and 40. `steps` is not checked, so it must not exceed the size of the actions array.
MacroRecord Named(std::u16string_view name, int steps = 0) {
    MacroRecord r;
    r.SetName(name);
    r.actionCount = steps;
    for (int i = 0; i < steps; ++i) r.actions[i] = Step(1 + i % 2, 10 * (i + 1));
    return r;
}

class MacroStoreTest : public ::testing::Test {
  protected:
    // Puts a prepared store file where MacroStore looks for it; call it before loading.
    // `copy_file` throws if the target exists, so it works once per test folder.
    void Install(const std::string& fixture) {
        std::filesystem::create_directories(dir / "rv_5");
        std::filesystem::copy_file(Fixture(fixture), dir / "rv_5/macro.data");
    }

    // Must be declared before `store`, which is constructed from its path. Members are destroyed
    // in reverse order, so the folder also outlives the store.
    TempFolder dir;
    MacroStore store{dir.Path()};
};

TEST_F(MacroStoreTest, AnEmptyStoreSavesAnEmptyFile) {
    EXPECT_FALSE(store.LoadMacros()) << "no file yet";
    // The test does not create `rv_5`, so the save has to make the folder. Afterwards a file of
    // zero bytes loads with success, unlike the absent file above.
    ASSERT_TRUE(store.SaveMacros());
    EXPECT_EQ(std::filesystem::file_size(dir / "rv_5/macro.data"), 0u);
    EXPECT_TRUE(store.LoadMacros());
    EXPECT_TRUE(store.Empty());
}

TEST_F(MacroStoreTest, RecordsRoundTripInOrder) {
    store.Append(Named(u"one", 3));
    store.Append(Named(u"two", 190));
    store.Append(Named(u"three"));
    store.At(2).loopCount = 7;
    store.At(2).actions[189] = Step(0, 1);  // a byte past the count is kept too
    ASSERT_TRUE(store.SaveMacros());
    // The file is the bare records one after another, 3 × 3096 = 9288 bytes. A record takes the
    // same space with 0 steps as with 190.
    EXPECT_EQ(std::filesystem::file_size(dir / "rv_5/macro.data"), 9288u);
    MacroStore loaded(dir.Path());
    ASSERT_TRUE(loaded.LoadMacros());
    ASSERT_EQ(loaded.Size(), 3u);
    // Compares whole records, so the loop count and the step beyond the count of the third macro
    // must survive too.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(loaded.At(i), store.At(i)) << i;
}

TEST_F(MacroStoreTest, ASaveThatFailsKeepsTheOldFile) {
    store.Append(Named(u"kept"));
    ASSERT_TRUE(store.SaveMacros());
    const auto before = ReadBytes(dir / "rv_5/macro.data");
    store.Append(Named(u"more"));
    store.Append(Named(u"and more"));
    {
        // Three records need 9288 bytes, so at a limit of 4000 the write breaks off inside the
        // second one. The block lifts the limit before the files are read back.
        FileSizeLimit limit(4000);
        EXPECT_FALSE(store.SaveMacros());
    }
    EXPECT_EQ(ReadBytes(dir / "rv_5/macro.data"), before);
    // A failed save must not leave a partly written file beside the old one.
    EXPECT_EQ(dir.Entries("rv_5"), std::vector<std::string>{"macro.data"});
    EXPECT_EQ(store.Size(), 3u) << "the store in memory is unchanged";
}

TEST_F(MacroStoreTest, AFileWhereTheFolderShouldBeMakesTheSaveFail) {
    // A plain file takes the folder's name, so the folder cannot be created; the save must report
    // this and leave that file alone.
    testing_support::WriteText(dir / "rv_5", "x");
    store.Append(Named(u"m"));
    EXPECT_FALSE(store.SaveMacros());
    EXPECT_EQ(testing_support::ReadText(dir / "rv_5"), "x");
}

TEST_F(MacroStoreTest, ALastRecordCutShortIsKeptWithZeros) {
    Install("macro_cut_short.data");
    // A partial last record does not make the load fail. It is counted as a record, and the part
    // that was not in the file reads as zero.
    ASSERT_TRUE(store.LoadMacros());
    ASSERT_EQ(store.Size(), 3u);
    EXPECT_EQ(store.At(0).Name(), u"First");
    EXPECT_EQ(store.At(1).actions[0].x, 5);
    EXPECT_EQ(store.At(1).actions[0].y, -5);
    EXPECT_EQ(store.At(2).Name(), u"Cut");
    EXPECT_EQ(store.At(2).actionCount, 0) << "the count was past the cut";
    EXPECT_EQ(store.At(2).actions[0], MacroAction{});
}

TEST_F(MacroStoreTest, ACutShortStoreIsKeptAsItWasBeforeTheNextSaveFillsItOut) {
    Install("macro_cut_short.data");
    const auto original = ReadBytes(Fixture("macro_cut_short.data"));
    // A tool that only looks leaves the folder alone.
    ASSERT_TRUE(store.ReadMacros());
    EXPECT_EQ(dir.Entries("rv_5"), std::vector<std::string>{"macro.data"});
    ASSERT_TRUE(store.LoadMacros());
    // LoadMacros copies the damaged file before anything can overwrite it, whereas ReadMacros
    // above left no copy.
    EXPECT_EQ(store.KeptAside(), dir / "rv_5/macro.data.damaged-1");
    ASSERT_TRUE(store.SaveMacros());
    // The partial third record is now written at full length, so the bytes as they were found
    // exist just in the copy.
    EXPECT_EQ(std::filesystem::file_size(dir / "rv_5/macro.data"), 3 * macro::kMacroRecordSize);
    EXPECT_EQ(ReadBytes(dir / "rv_5/macro.data.damaged-1"), original);
    // A second damage does not overwrite the first copy.
    testing_support::WriteBytes(dir / "rv_5/macro.data", original);
    // `.damaged-1` is taken, so this copy gets the next number.
    ASSERT_TRUE(store.LoadMacros());
    EXPECT_EQ(store.KeptAside(), dir / "rv_5/macro.data.damaged-2");
    // A whole store keeps nothing aside.
    ASSERT_TRUE(store.SaveMacros());
    ASSERT_TRUE(store.LoadMacros());
    // KeptAside tells about the latest load: it is empty after a whole file, although the two
    // earlier copies were made through the same store.
    EXPECT_EQ(store.KeptAside(), "");
}

TEST_F(MacroStoreTest, AStoreThatCannotBeReadIsNeverSavedOver) {
    // Gives 77 distinct names from two letters: 0 is "mAa", 25 is "mZa", 26 is "mAb" and 76 is
    // "mYc".
    for (int i = 0; i < 77; ++i)
        store.Append(
            Named(u"m" + std::u16string(1, u'A' + i % 26) + std::u16string(1, u'a' + i / 26)));
    ASSERT_TRUE(store.SaveMacros());
    const auto before = ReadBytes(dir / "rv_5/macro.data");
    {
        // The file is unreadable just within this block, so the checks after it can read the bytes
        // again.
        testing_support::UnreadableFile unreadable(dir / "rv_5/macro.data");
        EXPECT_FALSE(store.LoadMacros());
        EXPECT_TRUE(store.Unreadable());
        EXPECT_TRUE(store.Empty());
        store.AddMacro(u"Macro ");  // the editor's add saves the store at once
        // After a failed read the store in memory is empty, so a save would replace 77 macros with
        // the one just added. The refusal holds until a load succeeds.
        EXPECT_FALSE(store.SaveMacros());
    }
    EXPECT_EQ(ReadBytes(dir / "rv_5/macro.data"), before) << "all 77 macros are still there";
    EXPECT_EQ(dir.Entries("rv_5"), std::vector<std::string>{"macro.data"});
    // Readable again: the next load lifts the refusal.
    ASSERT_TRUE(store.LoadMacros());
    // Loading replaces the contents in memory; the macro added while the file was unreadable is
    // not among the 77.
    EXPECT_EQ(store.Size(), 77u);
    EXPECT_TRUE(store.SaveMacros());
}

TEST_F(MacroStoreTest, TheStoreIsReadableByItsOwnerOnly) {
    ASSERT_TRUE(store.SaveMacros());
    // An exact comparison with mode 0600, so an extra bit for the group or for others fails the
    // test.
    EXPECT_EQ(std::filesystem::status(dir / "rv_5/macro.data").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A store that an older version left open to others is closed by its next save.
    std::filesystem::permissions(dir / "rv_5/macro.data", std::filesystem::perms(0644));
    ASSERT_TRUE(store.SaveMacros());
    EXPECT_EQ(std::filesystem::status(dir / "rv_5/macro.data").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(MacroStoreTest, CountsAndNamesOfDamagedRecordsAreBounded) {
    Install("macro_bad_counts.data");
    ASSERT_TRUE(store.LoadMacros());
    ASSERT_EQ(store.Size(), 3u);
    // Loading brings the counts into the range 0 to 190, so code that uses them as a loop limit
    // stays within the steps.
    EXPECT_EQ(store.At(0).actionCount, 190);
    EXPECT_EQ(store.At(1).actionCount, 0);
    EXPECT_EQ(macro::macroUnits(store.At(0)), 190);
    // This name fills all 24 units and leaves no room for a terminator, so reading has to stop at
    // the field's end. SetName itself stores 23 units at most.
    EXPECT_EQ(store.At(2).Name(), u"ABCDEFGHIJKLMNOPQRSTUVWX") << "all 24 units, no more";
    EXPECT_TRUE(store.NameExists(u"abcdefghijklmnopqrstuvwx"));
    int index = -1;
    EXPECT_TRUE(store.FindMacro(u"huge", 190, store.At(0).actions, index));
    EXPECT_EQ(index, 0);
}

TEST_F(MacroStoreTest, AddedMacrosAreNumberedAndMadeUnique) {
    store.Append(Named(u"Macro1"));
    store.Append(Named(u"Macro2"));
    // The number is the store's size plus one, here 2 + 1, and not one more than the highest
    // number in use.
    EXPECT_EQ(store.AddMacro(u"Macro").Name(), u"Macro3");
    EXPECT_EQ(store.Size(), 3u);
    store.At(2).SetName(u"renamed");
    store.At(0).SetName(u"MACRO4");
    // Three macros give "Macro4", which collides with "MACRO4", so a suffix is added.
    EXPECT_EQ(store.AddMacro(u"Macro").Name(), u"Macro4_1");
    store.At(1).SetName(u"MACRO5");
    store.At(2).SetName(u"macro5_1");
    // Four macros give "Macro5"; both it and "Macro5_1" are taken when case is ignored, so the
    // suffix moves on to 2.
    EXPECT_EQ(store.AddMacro(u"Macro").Name(), u"Macro5_2");
    MacroStore loaded(dir.Path());
    ASSERT_TRUE(loaded.LoadMacros());
    EXPECT_EQ(loaded.Size(), 5u) << "each add saves the whole store";
}

TEST_F(MacroStoreTest, NamesCollideWhenTheyDifferOnlyInTheCaseOfTheirLetters) {
    struct Case {
        const char16_t* stored;
        const char16_t* asked;
        bool exists;
    } cases[] = {
        {u"Burst", u"bURST", true},
        {u"\u00C9lan", u"\u00E9LAN", true},                      // É, é
        {u"\u0104ka", u"\u0105KA", true},                        // Ą, ą
        {u"\u0141\u00F3d\u017A", u"\u0142\u00D3D\u0179", true},  // Łódź, ŁÓDŹ
        {u"\u0416\u0401", u"\u0436\u0451", true},                // ЖЁ, жё
        {u"\u03A3\u03A9", u"\u03C3\u03C9", true},                // ΣΩ, σω
        {u"Burst", u"Burst ", false},
        {u"a", u"\u00E1", false},  // a, á
        {u"\u0141", u"L", false},
    };
    for (const auto& c : cases) {
        // Each row gets its own store, so names from earlier rows cannot cause a collision.
        MacroStore one(dir.Path());
        one.Append(Named(c.stored));
        EXPECT_EQ(one.NameExists(c.asked), c.exists) << os::Utf16ToUtf8(c.asked);
        // UniqueName returns a free name unchanged, so it has to agree with NameExists in each
        // row. Case is folded beyond ASCII, but accents and a trailing space still make names
        // different.
        EXPECT_EQ(one.UniqueName(c.asked) != c.asked, c.exists) << os::Utf16ToUtf8(c.asked);
    }
}

TEST_F(MacroStoreTest, LongNamesAreCutSoThatTheSuffixFitsAndStaysUnique) {
    const std::u16string text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 26 characters
    store.Append(Named(text));
    // 26 characters are cut to 23 units.
    EXPECT_EQ(store.At(0).Name(), u"ABCDEFGHIJKLMNOPQRSTUVW");
    // The suffix counts towards the 23 units: 21 letters plus "_1". Adding it to the full 23
    // letters would let a later cut remove it and bring the collision back.
    EXPECT_EQ(store.UniqueName(text), u"ABCDEFGHIJKLMNOPQRSTU_1");
    store.Append(Named(store.UniqueName(text)));
    EXPECT_EQ(store.UniqueName(text), u"ABCDEFGHIJKLMNOPQRSTU_2");
    // A surrogate pair is never cut in half.
    const std::u16string emoji = u"ABCDEFGHIJKLMNOPQRSTUV\U0001F600";
    // 22 letters and a surrogate pair make 24 units. Cutting at 23 would leave half of the pair,
    // so the whole pair is dropped and 22 letters remain.
    MacroRecord r;
    r.SetName(emoji);
    EXPECT_EQ(r.Name(), u"ABCDEFGHIJKLMNOPQRSTUV");
}

// The result and `index` answer different questions. `index` is set as soon as the name matches,
// even if the steps differ and the result is false; without a name match it keeps the caller's
// value.
TEST_F(MacroStoreTest, FindMacroMatchesTheNameWithoutCaseThenComparesTheSteps) {
    store.Append(Named(u"alpha", 2));
    store.Append(Named(u"Beta", 3));
    store.Append(Named(u"beta", 0));  // never reached: the first "beta" decides
    const MacroRecord copy = store.At(1);
    int index = -1;
    EXPECT_TRUE(store.FindMacro(u"BETA", 3, copy.actions, index));
    EXPECT_EQ(index, 1);
    MacroRecord changed = copy;
    changed.actions[2].delay = 999;
    index = -1;
    EXPECT_FALSE(store.FindMacro(u"beta", 3, changed.actions, index));
    EXPECT_EQ(index, 1);
    index = -1;
    // The stored macro has three steps, so a count of 2 is a mismatch even though the first two
    // steps are equal.
    EXPECT_FALSE(store.FindMacro(u"beta", 2, copy.actions, index));
    EXPECT_EQ(index, 1);
    changed.actions[2] = copy.actions[2];
    changed.actions[3].delay = 5;  // past the count: not compared
    EXPECT_TRUE(store.FindMacro(u"beta", 3, changed.actions, index));
    // 42 is a marker that shows whether a failed search writes to `index`.
    index = 42;
    EXPECT_FALSE(store.FindMacro(u"gamma", 0, copy.actions, index));
    EXPECT_EQ(index, 42);
    MacroStore empty(dir.Path());
    EXPECT_FALSE(empty.FindMacro(u"alpha", 2, copy.actions, index));
    EXPECT_EQ(index, 42);
}

TEST_F(MacroStoreTest, RemovingMovesTheLaterMacrosUp) {
    store.Append(Named(u"a"));
    store.Append(Named(u"b"));
    store.Append(Named(u"c"));
    EXPECT_TRUE(store.RemoveAt(1));
    // After the first removal just indexes 0 and 1 are left, so index 2 is out of range and is
    // refused without a change.
    EXPECT_FALSE(store.RemoveAt(2));
    ASSERT_EQ(store.Size(), 2u);
    EXPECT_EQ(store.At(1).Name(), u"c");
}

// A cursor move costs 3 units and a key step 1, with one more for a delay of 128 ms or longer. So
// 63 moves make 189 and fit, 190 key steps with one long delay make 191 and still fit, and 192 is
// too many.
TEST(MacroUnitsTest, SizesInReportWords) {
    struct Case {
        const char* name;
        int moves;
        int keySteps;
        int longDelays;  // steps with a delay of 128 ms
        int units;
        bool fits;
    } cases[] = {
        {"95 cursor moves", 95, 0, 0, 285, false},  {"63 cursor moves", 63, 0, 0, 189, true},
        {"190 key steps", 0, 190, 0, 190, true},    {"one long delay", 0, 190, 1, 191, true},
        {"two long delays", 0, 190, 2, 192, false},
    };
    for (const auto& c : cases) {
        std::vector<MacroAction> steps;
        // 127 is the longest delay that adds no unit, so these rows measure the cost of the steps
        // themselves.
        for (int i = 0; i < c.moves; ++i) steps.push_back(Step(macro::kKindMove, 127));
        for (int i = 0; i < c.keySteps; ++i)
            steps.push_back(Step(1 + i % 2, i < c.longDelays ? 128 : 127));
        const int units = macro::macroUnits(steps, steps.size());
        EXPECT_EQ(units, c.units) << c.name;
        EXPECT_EQ(macro::FitsMacroReport(units), c.fits) << c.name;
    }
    std::vector<MacroAction> three(3, Step(1, 1));
    // The count is limited by the vector's size: 500 is asked for, three steps exist, and three
    // units are returned.
    EXPECT_EQ(macro::macroUnits(three, 500), 3) << "a count past the steps stops at them";
}

TEST_F(MacroStoreTest, ImportTakesTheFileAsItIsUnderAUniqueName) {
    const MacroRecord original = Named(u"Combo", 4);
    ASSERT_TRUE(MacroStore::ExportMacroToFile(original, dir / "combo.macro"));
    // An exported macro is one bare record, of the same size as a record in the store file.
    EXPECT_EQ(std::filesystem::file_size(dir / "combo.macro"), 3096u);
    store.Append(Named(u"COMBO"));
    // Returns the index of the new macro. "Combo" collides with the stored "COMBO" when case is
    // ignored, hence the suffix.
    EXPECT_EQ(store.ImportMacroFromFile(dir / "combo.macro"), 1);
    EXPECT_EQ(store.At(1).Name(), u"Combo_1");
    MacroRecord expected = original;
    expected.SetName(u"Combo_1");
    // Apart from the name, the imported record must equal the exported one in full.
    EXPECT_EQ(store.At(1), expected);
    EXPECT_EQ(store.ImportMacroFromFile(dir / "combo.macro"), 2);
    EXPECT_EQ(store.At(2).Name(), u"Combo_2");
    EXPECT_EQ(store.ImportMacroFromFile(dir / "missing.macro"), -1);
    MacroStore saved(dir.Path());
    // The test does not call SaveMacros, so finding three macros here proves that a successful
    // import saves the store.
    ASSERT_TRUE(saved.LoadMacros());
    EXPECT_EQ(saved.Size(), 3u);
}

TEST_F(MacroStoreTest, AnImportRefusesAMacroTheEditorCouldNotShowAndChangesNothing) {
    using Change = void (*)(MacroRecord&);
    // Each row pairs a text that the reason must contain with the change that provokes it. Steps
    // are counted from one in the reason: `actions[1]` is "step 2".
    const std::pair<const char*, Change> refused[] = {
        {"191 steps", [](MacroRecord& m) { m.actionCount = 191; }},
        {"-5 steps", [](MacroRecord& m) { m.actionCount = -5; }},
        {"step 2: kind 3", [](MacroRecord& m) { m.actions[1].kind = 3; }},
        {"step 4: delay 25001", [](MacroRecord& m) { m.actions[3].delay = 25001; }},
        {"step 3: cursor move 1000", [](MacroRecord& m) { m.actions[2].x = 1000; }},
        {"step 3: cursor move 3, -1000", [](MacroRecord& m) { m.actions[2].y = -1000; }},
    };
    store.Append(Named(u"kept"));
    ASSERT_TRUE(store.SaveMacros());
    const auto saved = ReadBytes(dir / "rv_5/macro.data");
    for (const auto& [why, change] : refused) {
        MacroRecord record = Named(u"Bad", 4);
        // Turns the third step into a cursor move with offsets 3, -4, so that the offset rows have
        // a move to spoil. It must come before `change`, which it would otherwise overwrite.
        record.actions[2] = Step(macro::kKindMove, 10);
        change(record);
        // Exporting does not check the record, which lets the test write files that the import has
        // to refuse.
        ASSERT_TRUE(MacroStore::ExportMacroToFile(record, dir / "bad.macro"));
        std::string reason;
        EXPECT_EQ(store.ImportMacroFromFile(dir / "bad.macro", &reason), -1) << why;
        EXPECT_NE(reason.find(why), std::string::npos) << why << " / " << reason;
    }
    // Files that are no macro: a short text, a record cut short, a count past the steps.
    std::ofstream(dir / "text.macro") << "a note, not a macro";
    for (const std::string& file :
         {dir / "text.macro", Fixture("short.macro"), Fixture("bad_count.macro")}) {
        std::string reason;
        EXPECT_EQ(store.ImportMacroFromFile(file, &reason), -1) << file;
        EXPECT_NE(reason, "") << file;
    }
    // The old text shows that the import clears `reason` itself. A result of -1 with an empty
    // reason means the file could not be read; with a text it means the contents were refused.
    std::string reason = "stale";
    EXPECT_EQ(store.ImportMacroFromFile(dir / "missing.macro", &reason), -1);
    EXPECT_EQ(reason, "") << "a file that cannot be read is not refused";
    EXPECT_EQ(store.Size(), 1u);
    EXPECT_EQ(ReadBytes(dir / "rv_5/macro.data"), saved);
}

TEST_F(MacroStoreTest, AnImportTakesWhatTheEditorMakesHoweverLarge) {
    // 95 cursor moves at the bounds, 285 report words: too large to be changed in the editor,
    // which says so, but no reason to refuse the file. Reserved bytes and the bytes past the
    // count are taken as they are.
    MacroRecord record = Named(u"Moves");
    record.actionCount = 95;
    for (std::size_t i = 0; i < 95; ++i) {
        // The first step has the longest delay allowed and the offsets alternate between both
        // bounds, so the limits themselves must be accepted.
        record.actions[i] = Step(macro::kKindMove, i == 0 ? macro::kMaxDelay : 0);
        record.actions[i].x = i % 2 ? macro::kMaxOffset : -macro::kMaxOffset;
    }
    record.actions[7].reserved6 = {0x12, 0x34};
    // Kind 9 lies beyond the 95 counted steps, so the check of the kinds must not reach it.
    record.actions[150].kind = 9;
    record.loopCount = -3;
    ASSERT_TRUE(MacroStore::ExportMacroToFile(record, dir / "moves.macro"));
    std::string reason = "stale";
    ASSERT_EQ(store.ImportMacroFromFile(dir / "moves.macro", &reason), 0);
    EXPECT_EQ(reason, "");
    // The name is free in an empty store, so there is no rename and the whole record must be
    // equal, reserved bytes and negative loop count included.
    EXPECT_EQ(store.At(0), record);
    EXPECT_GE(macro::macroUnits(store.At(0)), macro::kMacroUnitLimit);
}

}  // namespace
