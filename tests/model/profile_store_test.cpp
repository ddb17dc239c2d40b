// SPDX-License-Identifier: MIT
#include "model/profile_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <utility>

#include "tests/os/temp_folder.h"
#include "tests/os/unreadable_file.h"

namespace {

using model::ProfileList;
using model::ProfileSettings;
using model::ProfileStore;
using model::StoreHeader;
using LoadResult = ProfileStore::LoadResult;
using testing_support::FileSizeLimit;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// AddProfile puts a number behind this text: the size of the list before the call plus one.
constexpr std::u16string_view kAddProfileText = u"Profile ";
// Length of a store file that holds exactly one profile. Tests also use it as a measure for how
// much a save may write before it fails.
constexpr std::size_t kOneProfileStore = model::kStoreHeaderSize + model::kProfileSize;

// VAROK_TEST_DATA has to be a string literal defined by the build, naming the folder with the test
// data.
std::string Fixture(const std::string& name) {
    return std::string(VAROK_TEST_DATA) + "/stores/" + name;
}

// Gives a test its own folder with a profile store and a macro store working in it. Googletest
// builds a new fixture for each test, so neither files nor the list or header carry over from one
// to the next.
class ProfileStoreTest : public ::testing::Test {
  protected:
    // The path is spelled out here instead of being asked from the store, so the tests also fix
    // where the file lies.
    std::string StorePath() { return dir / "rv_5/pro.data"; }
    // Puts a file in place without going through the store, so it can have contents and lengths
    // that SaveStore would not produce. The folder may not exist yet, since the store may not have
    // written anything.
    void Install(const std::vector<std::uint8_t>& bytes) {
        std::filesystem::create_directories(dir / "rv_5");
        WriteBytes(StorePath(), bytes);
    }
    // Builds factory profiles that differ just in their names. The names are set as given, without
    // being made unique, so a test can arrange collisions.
    static ProfileList Named(std::initializer_list<std::u16string_view> names) {
        ProfileList list;
        for (const auto name : names) {
            list.push_back(std::make_unique<ProfileSettings>());
            list.back()->ResetToFactory();
            list.back()->SetName(name);
        }
        return list;
    }

    // Has to stay above store and macros: members are initialised in the order of declaration, and
    // both of those take their folder from dir.
    TempFolder dir;
    ProfileStore store{dir.Path()};
    macro::MacroStore macros{dir.Path()};
    ProfileList list;
    StoreHeader header;
};

// No file exists here, so LoadStore has to make the profile, name it and write the store itself,
// without a call to SaveStore.
TEST_F(ProfileStoreTest, TheFirstStartWritesOneFactoryProfile) {
    EXPECT_EQ(store.LoadStore(list, header, kAddProfileText), LoadResult::kCreated);
    ASSERT_EQ(list.size(), 1u);
    ProfileSettings expected;
    expected.ResetToFactory();
    expected.SetName(u"Profile 1");
    EXPECT_EQ(*list[0], expected);
    const auto bytes = ReadBytes(StorePath());
    ASSERT_EQ(bytes.size(), kOneProfileStore);
    // The new header is all zero, which includes the current index, so the one profile is the
    // selected one.
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.begin() + model::kStoreHeaderSize,
                            [](std::uint8_t b) { return b == 0; }));
    // The record follows the header directly and starts with its name, whose first byte is the low
    // byte of 'P'.
    EXPECT_EQ(bytes[model::kStoreHeaderSize], 'P');
}

TEST_F(ProfileStoreTest, DamagedStoresNeverLeaveTheListEmptyOrARecordHalfRead) {
    // This file holds a header with index 1, two whole records named One and Two, and the
    // beginning of a third.
    const auto partial = ReadBytes(Fixture("pro_partial_record.data"));
    const std::vector<std::uint8_t> headerOnly(partial.begin(),
                                               partial.begin() + model::kStoreHeaderSize);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        LoadResult result;
        std::vector<std::u16string> names;
        std::int32_t index;
        std::uint8_t reservedByte;  // the first reserved byte after loading
        std::size_t fileSizeAfter;
    } cases[] = {
        {"empty", {}, LoadResult::kCreated, {u"Profile 1"}, 0, 0, kOneProfileStore},
        {"cut in the header",
         ReadBytes(Fixture("pro_short_header.data")),
         LoadResult::kCreated,
         {u"Profile 1"},
         0,
         0,
         kOneProfileStore},
        {"header without records",
         headerOnly,
         LoadResult::kRepaired,
         {u"Profile 1"},
         1,
         0x5A,
         kOneProfileStore},
        {"last record cut short",
         partial,
         LoadResult::kRepaired,
         {u"One", u"Two"},
         1,
         0x5A,
         partial.size()},
    };
    // The cases run one after another in the same folder; Install replaces what the previous one
    // left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Install(c.file);
        list.clear();
        EXPECT_EQ(store.LoadStore(list, header, kAddProfileText), c.result);
        ASSERT_EQ(list.size(), c.names.size());
        for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->Name(), c.names[i]);
        // A header without records keeps its index 1 although the list then has one profile.
        // Loading does not correct the index; SelectedIndex bounds it when it is used.
        EXPECT_EQ(header.currentIndex, c.index);
        EXPECT_EQ(header.reserved[0], c.reservedByte);
        // Where no record could be read, the load itself writes a store with one profile. With the
        // last record cut short the file keeps its length, so that repair reaches the disk with
        // the next save.
        EXPECT_EQ(std::filesystem::file_size(StorePath()), c.fileSizeAfter);
    }
}

TEST_F(ProfileStoreTest, AStoreReadAndSavedAgainIsTheSameBytes) {
    const auto partial = ReadBytes(Fixture("pro_partial_record.data"));
    // Cuts the file behind its second record, which leaves a store of regular length that loads
    // without a repair.
    const std::size_t whole = model::kStoreHeaderSize + 2 * model::kProfileSize;
    Install(std::vector<std::uint8_t>(partial.begin(), partial.begin() + whole));
    ASSERT_EQ(store.LoadStore(list, header, kAddProfileText), LoadResult::kLoaded);
    // The header from the load has to be passed back to the save: its index and reserved bytes are
    // part of the file, and a new header would lose them.
    ASSERT_TRUE(store.SaveStore(list, header));
    EXPECT_EQ(ReadBytes(StorePath()),
              std::vector<std::uint8_t>(partial.begin(), partial.begin() + whole));
}

TEST_F(ProfileStoreTest, ASaveThatFailsPartWayKeepsThePreviousStore) {
    list = Named({u"a"});
    ASSERT_TRUE(store.SaveStore(list, header));
    const auto before = ReadBytes(StorePath());
    // The new list is longer than the old one, so it does not fit under the limit below and
    // differs from what is on disk.
    list = Named({u"a", u"b", u"c"});
    {
        // The limit leaves room for one profile and 1000 bytes more, so the write of three
        // profiles begins and then fails within the second record.
        FileSizeLimit limit(kOneProfileStore + 1000);
        EXPECT_FALSE(store.SaveStore(list, header));
    }
    EXPECT_EQ(ReadBytes(StorePath()), before);
    // A single entry shows that the part already written was not left behind under another name.
    EXPECT_EQ(dir.Entries("rv_5"), std::vector<std::string>{"pro.data"});
}

TEST_F(ProfileStoreTest, AStoreOfDamagedLengthIsKeptAsItWasBeforeTheRepairedOneReplacesIt) {
    const auto partial = ReadBytes(Fixture("pro_partial_record.data"));
    const auto shortHeader = ReadBytes(Fixture("pro_short_header.data"));
    // Whether a copy is kept depends on the length: it is for a file that ends inside the header
    // or inside a record, but not for an empty file or one of whole records.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        bool keptAside;
    } cases[] = {
        {"last record cut short", partial, true},
        {"cut in the header", shortHeader, true},
        {"empty: nothing to keep", {}, false},
        {"whole records",
         std::vector<std::uint8_t>(partial.begin(), partial.begin() + kOneProfileStore), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy left by an earlier case would change the listing and the number at the end of the
        // name, so each case starts without the folder.
        std::filesystem::remove_all(dir / "rv_5");
        Install(c.file);
        // A new store object as well, because KeptAside reports on the object's own work and would
        // otherwise still name the copy of an earlier case.
        ProfileStore fresh(dir.Path());
        // Loading comes first because it finds the damage. For the short header it also replaces
        // the file at once; for the cut record the file stays until SaveStore.
        fresh.LoadStore(list, header, kAddProfileText);
        ASSERT_TRUE(fresh.SaveStore(list, header));
        if (!c.keptAside) {
            EXPECT_EQ(fresh.KeptAside(), "");
            EXPECT_EQ(dir.Entries("rv_5"), std::vector<std::string>{"pro.data"});
            continue;
        }
        EXPECT_EQ(fresh.KeptAside(), dir / "rv_5/pro.data.damaged-1");
        EXPECT_EQ(ReadBytes(dir / "rv_5/pro.data.damaged-1"), c.file) << "what was dropped";
        // After the header there must be whole records again, with no remainder of the cut one.
        const auto repaired = std::filesystem::file_size(StorePath());
        EXPECT_EQ((repaired - model::kStoreHeaderSize) % model::kProfileSize, 0u);
    }
}

TEST_F(ProfileStoreTest, AStoreThatCannotBeReadIsNeverSavedOver) {
    // Twelve profiles against the single one that a failed load supplies: a save in that state
    // would replace twelve with one.
    ProfileList twelve;
    for (int i = 0; i < 12; ++i) {
        twelve.push_back(std::make_unique<ProfileSettings>());
        twelve.back()->ResetToFactory();
        twelve.back()->SetName(u"P" + std::u16string(1, u'a' + i));
    }
    ASSERT_TRUE(store.SaveStore(twelve, header));
    const auto before = ReadBytes(StorePath());
    {
        // The file can be read again at the end of this block. The checks after it need that,
        // since they read the file back.
        testing_support::UnreadableFile unreadable(StorePath());
        EXPECT_EQ(store.LoadStore(list, header, kAddProfileText), LoadResult::kUnreadable);
        EXPECT_EQ(list.size(), 1u) << "the page still has a profile to show";
        EXPECT_TRUE(store.Unreadable());
        EXPECT_FALSE(store.SaveStore(list, header));
        // The macro store could be written, but saving both has to refuse as a whole; the check
        // for macro.data below confirms that it did.
        EXPECT_FALSE(store.SaveStores(list, header, macros));
        bool unreadableSeen = false;
        // ReadStore gets a list of its own, and reports through its last argument that the file
        // exists but could not be read. The return value alone does not tell this from other
        // failures.
        ProfileList looked;
        EXPECT_FALSE(store.ReadStore(looked, header, nullptr, &unreadableSeen));
        EXPECT_TRUE(unreadableSeen);
    }
    EXPECT_EQ(ReadBytes(StorePath()), before) << "all 12 profiles are still there";
    EXPECT_EQ(dir.Entries("rv_5"), std::vector<std::string>{"pro.data"});
    EXPECT_FALSE(std::filesystem::exists(dir / "rv_5/macro.data"));
    list.clear();
    // The same store object is used again on purpose: the unreadable state must end with a load
    // that succeeds, or the user could not save until a restart.
    EXPECT_EQ(store.LoadStore(list, header, kAddProfileText), LoadResult::kLoaded);
    EXPECT_EQ(list.size(), 12u);
}

TEST_F(ProfileStoreTest, BothStoresAreReadableByTheirOwnerOnly) {
    list = Named({u"a"});
    ASSERT_TRUE(store.SaveStore(list, header));
    // Opens the file to others before the second save. A save that took over the permissions of
    // the old file would pass without this step.
    std::filesystem::permissions(StorePath(), std::filesystem::perms(0644));
    ASSERT_TRUE(store.SaveStores(list, header, macros));
    for (const char* file : {"rv_5/pro.data", "rv_5/macro.data"}) {
        EXPECT_EQ(std::filesystem::status(dir / file).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << file;
    }
}

TEST_F(ProfileStoreTest, SavingBothStoresReplacesBothOrNeither) {
    list = Named({u"a"});
    macros.Append(macro::MacroRecord{});
    ASSERT_TRUE(store.SaveStores(list, header, macros));
    const auto profilesBefore = ReadBytes(StorePath());
    const auto macrosBefore = ReadBytes(dir / "rv_5/macro.data");
    list = Named({u"a", u"b"});
    // Without another macro the new macro store would equal the old one, and replacing it too
    // early would go unnoticed.
    macros.Append(macro::MacroRecord{});
    {
        // Room for the new macro store but not for the new profile store.
        FileSizeLimit limit(kOneProfileStore + 1000);
        EXPECT_FALSE(store.SaveStores(list, header, macros));
    }
    EXPECT_EQ(ReadBytes(StorePath()), profilesBefore);
    EXPECT_EQ(ReadBytes(dir / "rv_5/macro.data"), macrosBefore);
    // Both files are listed and nothing else, so what was prepared for the failed save has been
    // removed.
    EXPECT_EQ(dir.Entries("rv_5"), (std::vector<std::string>{"macro.data", "pro.data"}));
}

TEST_F(ProfileStoreTest, TheCurrentIndexIsBoundedBeforeItSelects) {
    struct Case {
        std::int32_t stored;
        std::size_t size;
        std::size_t selected;
    } cases[] = {{1, 2, 1}, {2, 2, 0}, {-1, 2, 0}, {0, 0, 0}, {0x7FFFFFFF, 3, 0}};
    for (const auto& c : cases) {
        header.currentIndex = c.stored;
        EXPECT_EQ(header.SelectedIndex(c.size), c.selected) << c.stored;
    }
}

TEST_F(ProfileStoreTest, NewProfilesAreNumberedAndMadeUniqueWithoutRegardToCase) {
    // One profile in the list makes the new one number 2. That name is taken apart from its case,
    // so it gets the suffix _1.
    list = Named({u"PROFILE 2"});
    EXPECT_EQ(ProfileStore::AddProfile(list, kAddProfileText).Name(), u"Profile 2_1");
    // Two profiles lead to number 3. Both Profile 3 and Profile 3_1 are taken, so the suffix
    // counts on to _2.
    list = Named({u"profile 3", u"Profile 3_1"});
    EXPECT_EQ(ProfileStore::AddProfile(list, kAddProfileText).Name(), u"Profile 3_2");
    EXPECT_TRUE(model::NameExists(list, u"PROFILE 3_2"));
    EXPECT_FALSE(model::NameExists(list, u"Profile 3_3"));

    const std::u16string longText(60, u'x');  // base of 49 characters, then the suffix
    // The list has one profile, so the wanted name is the long text with a 2, which is this very
    // name. Adding the suffix shortens the base to 49 characters, giving 51 in all.
    list = Named({longText + u"2"});
    EXPECT_EQ(ProfileStore::AddProfile(list, longText).Name(), std::u16string(49, u'x') + u"_1");
    EXPECT_EQ(list.back()->buttons[0].slotTag, 562) << "a factory profile";
}

TEST_F(ProfileStoreTest, ImportingTheSameFileTwiceGivesNumberedCopiesAndTheirMacros) {
    ProfileList source = Named({u"Gaming"});
    model::ButtonSlot& slot = source[0]->buttons[3];
    slot.function = model::kFunctionMacro;
    model::SetFixedText(slot.macroName, u"Burst");
    slot.macroLoopCount = 4;
    slot.macroActionCount = 2;
    slot.macroActions[0].code = 0x04;
    slot.macroActions[0].kind = macro::kKindPress;
    slot.macroActions[1].code = 0x04;
    slot.macroActions[1].kind = macro::kKindRelease;
    // An index into the macro list of whoever exported the profile. It means nothing in the
    // importing list, so the import has to replace it.
    slot.macroIndex = 7;
    ASSERT_TRUE(ProfileStore::ExportProfileToFile(*source[0], dir / "gaming.pro"));
    // An exported profile is the bare record, without the header that a store file has.
    EXPECT_EQ(std::filesystem::file_size(dir / "gaming.pro"), model::kProfileSize);

    // The existing profile and macro match the imported names except for case, so already the
    // first copy has to be renamed.
    list = Named({u"GAMING"});
    macro::MacroRecord existing;
    existing.SetName(u"burst");
    macros.Append(existing);

    // The number of the copy is also the expected profile index, macro index and suffix, because
    // one profile and one macro are there before the first import.
    for (int copy = 1; copy <= 2; ++copy) {
        SCOPED_TRACE(copy);
        const auto result = ProfileStore::ImportProfileFromFile(dir / "gaming.pro", list, macros);
        ASSERT_TRUE(result.imported);
        EXPECT_EQ(result.profileIndex, static_cast<std::size_t>(copy));
        EXPECT_EQ(result.macrosAdded, 1);
        const std::u16string suffix = u"_" + std::u16string(1, u'0' + copy);
        const ProfileSettings& imported = *list[result.profileIndex];
        EXPECT_EQ(imported.Name(), u"Gaming" + suffix);
        const model::ButtonSlot& bound = imported.buttons[3];
        ASSERT_EQ(bound.macroIndex, copy);
        // The macro is rebuilt from the button slot, which carries the name, loop count and steps
        // with it. The slot then takes over the macro's final name and index, so the two stay in
        // agreement.
        const macro::MacroRecord& made = macros.At(static_cast<std::size_t>(copy));
        EXPECT_EQ(made.Name(), u"Burst" + suffix);
        EXPECT_EQ(model::FixedText(bound.macroName), made.Name());
        EXPECT_EQ(made.loopCount, 4);
        EXPECT_EQ(made.actionCount, 2);
        EXPECT_EQ(made.actions, slot.macroActions);
        // Everything else is the exported profile as it was.
        ProfileSettings expected = *source[0];
        expected.SetName(imported.Name());
        expected.buttons[3].macroName = bound.macroName;
        expected.buttons[3].macroIndex = copy;
        EXPECT_EQ(imported, expected);
    }
    // Import changes the list and the macros in memory; the caller has to save both afterwards.
    EXPECT_TRUE(dir.Entries("rv_5").empty()) << "an import saves nothing by itself";
    ASSERT_TRUE(store.SaveStores(list, header, macros));
    // New objects read the files back, so the counts come from the disk. Three macros are the
    // existing one and one for each import.
    macro::MacroStore saved(dir.Path());
    ASSERT_TRUE(saved.LoadMacros());
    EXPECT_EQ(saved.Size(), 3u);
    ProfileList reread;
    ASSERT_TRUE(store.ReadStore(reread, header));
    EXPECT_EQ(reread.size(), 3u);
}

TEST_F(ProfileStoreTest, TwoMacroButtonsOfOneImportGetMacrosOfTheirOwn) {
    ProfileList source = Named({u"Two macros"});
    for (std::size_t k : {1u, 7u}) {
        model::ButtonSlot& slot = source[0]->buttons[k];
        slot.function = model::kFunctionMacro;
        model::SetFixedText(slot.macroName, u"Dup");
        slot.macroActionCount = 1;
        // The names are equal, so the code tells the two macros apart: 5 for slot 1 and 11 for
        // slot 7.
        slot.macroActions[0].code = static_cast<std::uint8_t>(0x04 + k);
        slot.macroActions[0].kind = macro::kKindPress;
    }
    ASSERT_TRUE(ProfileStore::ExportProfileToFile(*source[0], dir / "two.pro"));
    // Takes index 0, so that the indexes expected below, 1 and 2, cannot be mistaken for a slot's
    // value of zero.
    macro::MacroRecord other;
    other.SetName(u"other");
    macros.Append(other);

    const auto result = ProfileStore::ImportProfileFromFile(dir / "two.pro", list, macros);
    ASSERT_TRUE(result.imported);
    EXPECT_EQ(result.macrosAdded, 2);
    ASSERT_EQ(macros.Size(), 3u);
    EXPECT_EQ(macros.At(1).Name(), u"Dup");
    EXPECT_EQ(macros.At(2).Name(), u"Dup_1") << "the first one is already in the list";
    const ProfileSettings& imported = *list[result.profileIndex];
    EXPECT_EQ(imported.buttons[1].macroIndex, 1);
    EXPECT_EQ(imported.buttons[7].macroIndex, 2);
    EXPECT_EQ(model::FixedText(imported.buttons[7].macroName), u"Dup_1");
    // Code 11 belongs to slot 7, so the renamed macro did get the steps of its own button and not
    // those of the first.
    EXPECT_EQ(macros.At(2).actions[0].code, 0x04 + 7);
}

TEST_F(ProfileStoreTest, RecordsWithEveryByteSetSurviveASaveAndALoad) {
    std::vector<std::uint8_t> image(model::kProfileSize);
    // 7 is odd, so the pattern runs through all 256 byte values before it repeats, and the
    // reserved parts are filled too.
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // Sets the first two name units to 'R' and the terminator. The rest of the name keeps the
    // pattern, and the comparison below requires those bytes behind the terminator to survive.
    image[0] = 'R', image[1] = 0, image[2] = 0, image[3] = 0;  // a short name
    list.push_back(std::make_unique<ProfileSettings>(ProfileSettings::FromBytes(image)));
    header.currentIndex = 0;
    // The header's reserved bytes are carried through as well. A value other than zero tells them
    // from those of a newly made header.
    header.reserved.assign(model::kStoreReservedSize, 0xC3);
    ASSERT_TRUE(store.SaveStore(list, header));
    ProfileList loaded;
    StoreHeader loadedHeader;
    ASSERT_EQ(store.LoadStore(loaded, loadedHeader, kAddProfileText), LoadResult::kLoaded);
    ASSERT_EQ(loaded.size(), 1u);
    const auto again = loaded[0]->ToBytes();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), again.begin()));
    EXPECT_EQ(loadedHeader.reserved, header.reserved);
}

// A profile as the page makes one: factory settings, a key combination on button 4 and a
// macro of a press, a release and a cursor move on button 3.
ProfileSettings EditedProfile() {
    ProfileSettings p;
    p.ResetToFactory();
    p.SetName(u"Edited");
    model::ButtonSlot& combo = p.buttons[3];
    combo.function = model::kFunctionKeyCombo;
    combo.keyCode = 0x16;
    combo.keyModifiers = 0x03;
    model::ButtonSlot& bound = p.buttons[2];
    bound.function = model::kFunctionMacro;
    model::SetFixedText(bound.macroName, u"Burst");
    // The loop mode, the loop count and the step count each have rows in the refusal table that
    // push them out of range, so they start with accepted values.
    bound.macroLoopMode = macro::kLoopCounted;
    bound.macroLoopCount = 3;
    bound.macroActionCount = 3;
    bound.macroActions[0] = {0, 0x04, macro::kKindPress, 0, 30, {}, 0, 0};
    bound.macroActions[1] = {0, 0x04, macro::kKindRelease, 0, 30, {}, 0, 0};
    // The last two values are x and y, placed on the limits -999 and 999. The refusal rows go one
    // further, to 1000 and -1000.
    bound.macroActions[2] = {0, macro::kMoveCode, macro::kKindMove, 0, 10, {}, -999, 999};
    return p;
}

// Each change alone makes the profile one that an edit could not make: the import refuses it
// and changes nothing, neither the list nor the macros.
TEST_F(ProfileStoreTest, AnImportRefusesEveryValueAnEditCouldNotGive) {
    using Change = void (*)(ProfileSettings&);
    // The text must occur in the reported reason. Stages, buttons and steps count from 1 there but
    // from 0 in the code, so dpiX[7] is stage 8. Many values lie just past a limit whose last
    // valid value is accepted in the next test, such as step 361 after 360, or 61 after 60 for the
    // sleep timer.
    const std::pair<const char*, Change> refused[] = {
        {"stage 1: DPI step", [](ProfileSettings& p) { p.dpiX[0] = INT32_MIN; }},
        {"stage 8: DPI step", [](ProfileSettings& p) { p.dpiX[7] = 361; }},
        {"stage 2: DPI step", [](ProfileSettings& p) { p.dpiX[1] = -1; }},
        {"stage 3: in use", [](ProfileSettings& p) { p.dpiStageEnabled[2] = 2; }},
        {"stage 5: colour", [](ProfileSettings& p) { p.dpiColor[4] = 0x01000000; }},
        {"current stage", [](ProfileSettings& p) { p.dpiStage = 8; }},
        {"current stage", [](ProfileSettings& p) { p.dpiStage = -1; }},
        {"lift-off distance", [](ProfileSettings& p) { p.liftOffDistance = 2; }},
        {"ripple control", [](ProfileSettings& p) { p.rippleControl = -1; }},
        {"angle snapping", [](ProfileSettings& p) { p.angleSnap = 2; }},
        {"motion sync", [](ProfileSettings& p) { p.motionSync = 2; }},
        {"move mode", [](ProfileSettings& p) { p.moveMode = 2; }},
        {"report rate", [](ProfileSettings& p) { p.reportRate = 4; }},
        {"high-speed report rate", [](ProfileSettings& p) { p.reportRateHs = 7; }},
        {"lighting effect", [](ProfileSettings& p) { p.lightMode = 12; }},
        {"brightness", [](ProfileSettings& p) { p.lightBrightness = 16; }},
        {"effect speed", [](ProfileSettings& p) { p.lightSpeed = 10; }},
        {"lighting colour", [](ProfileSettings& p) { p.lightColor = 0xFF00FF00; }},
        {"sleep timer", [](ProfileSettings& p) { p.sleepTimer = 0; }},
        {"sleep timer", [](ProfileSettings& p) { p.sleepTimer = 61; }},
        {"lights-off timer", [](ProfileSettings& p) { p.lightOffTimer = 0; }},
        {"lights-off timer", [](ProfileSettings& p) { p.lightOffTimer = 41; }},
        {"key debounce", [](ProfileSettings& p) { p.keyDebounce = 17; }},
        {"button 5: function", [](ProfileSettings& p) { p.buttons[4].function = 15; }},
        {"button 18: function", [](ProfileSettings& p) { p.buttons[17].function = 100; }},
        {"button 7: macro step count",
         [](ProfileSettings& p) { p.buttons[6].macroActionCount = 191; }},
        {"left click", [](ProfileSettings& p) { p.buttons[0].function = 2; }},
        {"left click",  // slots 17 and 18 do not count for the mouse
         [](ProfileSettings& p) {
             // Function 1 is still in the profile, but in slot 17 alone, so the profile is refused
             // just as if no button had it.
             p.buttons[0].function = 0;
             p.buttons[16].function = 1;
         }},
        {"button 4: key", [](ProfileSettings& p) { p.buttons[3].keyCode = 0x116; }},
        {"button 4: key modifiers", [](ProfileSettings& p) { p.buttons[3].keyModifiers = 0x10; }},
        {"button 4: a key combination of neither",
         [](ProfileSettings& p) { p.buttons[3].keyCode = 0, p.buttons[3].keyModifiers = 0; }},
        {"button 3: macro loop mode", [](ProfileSettings& p) { p.buttons[2].macroLoopMode = 3; }},
        {"button 3: macro loop count",
         [](ProfileSettings& p) { p.buttons[2].macroLoopCount = 256; }},
        {"button 3: macro loop count",
         [](ProfileSettings& p) { p.buttons[2].macroLoopCount = -1; }},
        {"button 3: macro step count",
         [](ProfileSettings& p) { p.buttons[2].macroActionCount = 60000; }},
        {"button 3: macro step 2: kind",
         [](ProfileSettings& p) { p.buttons[2].macroActions[1].kind = 3; }},
        {"button 3: macro step 1: delay",
         [](ProfileSettings& p) { p.buttons[2].macroActions[0].delay = 25001; }},
        {"button 3: macro step 3: cursor move",
         [](ProfileSettings& p) { p.buttons[2].macroActions[2].x = 1000; }},
        {"button 3: macro step 3: cursor move",
         [](ProfileSettings& p) { p.buttons[2].macroActions[2].y = -1000; }},
    };
    // One profile and one macro are there beforehand, so both a removal and an addition would
    // change the counts checked at the end.
    list = Named({u"a"});
    macros.Append(macro::MacroRecord{});
    // The unchanged profile must have no problem. Otherwise a row could be refused for something
    // other than its own change.
    EXPECT_EQ(EditedProfile().Problem(), "");
    for (const auto& [why, change] : refused) {
        // Starts anew for each row, so that changes do not add up and the reason belongs to one of
        // them.
        ProfileSettings profile = EditedProfile();
        change(profile);
        const auto result = ProfileStore::AppendProfile(profile, list, macros);
        EXPECT_FALSE(result.imported) << why;
        EXPECT_NE(result.refused.find(why), std::string::npos) << why << " / " << result.refused;
    }
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(macros.Size(), 1u);
}

// The counterpart of the refusals: values on the limits have to pass, and fields outside the
// checks must arrive unchanged instead of being corrected.
TEST_F(ProfileStoreTest, AnImportTakesEveryValueAnEditCanGiveAndKeepsWhatItDoesNotCheck) {
    ProfileSettings profile = EditedProfile();
    // The bounds of each range, and what only a stored profile holds.
    profile.dpiX = {0, 1, 360, 200, 201, 320, 0, 0};  // 0: a stage without a DPI
    // The last stage may be the current one even though its step is 0 and it is not enabled; the
    // check covers just the range of the index.
    profile.dpiStage = 7;
    profile.dpiColor[7] = 0xFFFFFF;
    profile.sleepTimer = 60;
    profile.lightOffTimer = 40;
    profile.keyDebounce = 16;
    profile.lightMode = 11;
    profile.reportRateHs = 6;
    profile.buttons[0].function = 39;   // undo: a code no menu item offers
    // Slot index 15 still counts as a button with a left click, whereas index 16 does not, as the
    // refusal test shows.
    profile.buttons[15].function = 1;   // the only left click, on button 16
    profile.buttons[12].function = 11;  // scroll up on a button the menu cannot reach
    profile.buttons[2].macroLoopCount = 0;
    profile.buttons[2].macroLoopMode = macro::kLoopUntilPressed;
    profile.buttons[2].macroActions[0].delay = 25000;
    // A macro of 95 cursor moves (285 report words): too large to be changed in the editor,
    // but the size is no reason to refuse it.
    profile.buttons[2].macroActionCount = 95;
    // Copies the valid cursor move of the third step into steps 4 to 95. Steps within the count
    // are checked, so they need proper contents.
    for (std::size_t i = 3; i < 95; ++i)
        profile.buttons[2].macroActions[i] = profile.buttons[2].macroActions[2];
    // Reserved and spare bytes, the never-sent dpiY and slots 18-23 come as they are.
    profile.spareValueA = -7;
    // A bit pattern instead of zero, so that a gap cleared on the way through the file or the
    // import would show.
    profile.reserved2216.fill(0xA5);
    profile.lightSpareFlag = 0xEE;
    profile.dpiY[3] = INT32_MIN;
    profile.buttons[5].reserved70[9] = 0x42;
    profile.buttons[2].macroActions[120].kind = 9;  // past the count: no step
    profile.buttons[20].function = 0xFF;
    // The same kind of value is refused in a live slot; here it lies in a slot that the check
    // passes over.
    profile.buttons[23].macroActionCount = 0xFFFF;
    ASSERT_TRUE(ProfileStore::ExportProfileToFile(profile, dir / "edges.pro"));

    const auto result = ProfileStore::ImportProfileFromFile(dir / "edges.pro", list, macros);
    ASSERT_TRUE(result.imported) << result.refused;
    EXPECT_EQ(result.refused, "");
    ASSERT_EQ(macros.Size(), 1u);
    EXPECT_EQ(macros.At(0).actionCount, 95);
    // The macro list was empty, so the new macro gets index 0, and neither the profile nor the
    // macro needs a suffix. The index is thus the one difference from the exported profile.
    ProfileSettings expected = profile;
    expected.buttons[2].macroIndex = 0;
    EXPECT_EQ(*list[0], expected);
}

TEST_F(ProfileStoreTest, DamagedAndForeignProfileFilesAreRefused) {
    list = Named({u"a"});
    // Random bytes, as `head -c 101540 /dev/urandom` gives, in a few seeded draws.
    std::mt19937 draw(1015);
    for (int i = 0; i < 8; ++i) {
        // The files have the exact length of a profile, so they get past reading and must be
        // turned down for their contents.
        std::vector<std::uint8_t> junk(model::kProfileSize);
        for (auto& b : junk) b = static_cast<std::uint8_t>(draw());
        WriteBytes(dir / "junk.pro", junk);
        const auto result = ProfileStore::ImportProfileFromFile(dir / "junk.pro", list, macros);
        EXPECT_FALSE(result.imported) << i;
        // A reason is given because the file could be read. An empty reason stands for a file that
        // could not, as the loop further down expects.
        EXPECT_NE(result.refused, "") << i;
    }
    // A profile whose macro button claims 60000 steps, and no left click.
    auto result = ProfileStore::ImportProfileFromFile(Fixture("bad_count.pro"), list, macros);
    EXPECT_FALSE(result.imported);
    EXPECT_NE(result.refused, "");

    // Too short to be read, or not there: not imported and nothing refused.
    const auto whole = ReadBytes(Fixture("bad_count.pro"));
    // One byte less than the whole file is enough to make it too short, although its contents
    // would be refused as well; no reason is given because the contents are not judged.
    WriteBytes(dir / "short.pro", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1));
    for (const char* name : {"short.pro", "missing.pro"}) {
        result = ProfileStore::ImportProfileFromFile(dir / name, list, macros);
        EXPECT_FALSE(result.imported) << name;
        EXPECT_EQ(result.refused, "") << name;
    }
    // Checked after all the attempts together, so no attempt may have added a profile or a macro
    // before it failed.
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(macros.Empty());
}

}  // namespace
