// SPDX-License-Identifier: MIT
// The hub as the one writer of its Data folder's stores: what a killed save left is cleared at
// the start, an import saves both stores as one, and a store that cannot be read is never
// saved over.
#include "device/device_hub.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/os/temp_folder.h"
#include "tests/os/unreadable_file.h"

namespace {

using testing_support::FileSizeLimit;
using testing_support::ReadBytes;
using testing_support::TempFolder;

constexpr std::u16string_view kAddProfileText = u"Profile ";

model::ProfileSettings WithMacroButton(std::u16string_view name) {
    model::ProfileSettings p;
    p.ResetToFactory();
    p.SetName(name);
    p.buttons[2].function = model::kFunctionMacro;
    model::SetFixedText(p.buttons[2].macroName, u"Burst");
    p.buttons[2].macroActionCount = 1;
    return p;
}

class HubStoreTest : public ::testing::Test {
  protected:
    device::DeviceHub::Options HubOptions() {
        device::DeviceHub::Options o;
        o.dataFolder = dir.Path();
        o.worker = false;
        o.receiverReaders = false;
        return o;
    }
    std::string Store(const std::string& file) const { return dir / ("rv_5/" + file); }

    TempFolder dir;
};

TEST_F(HubStoreTest, TheStartClearsWhatKilledSavesLeft) {
    {
        device::DeviceHub hub(HubOptions());
        hub.LoadStores(kAddProfileText);
    }
    const auto profiles = ReadBytes(Store("pro.data"));
    for (const char* left : {".pro.data.tmp-4242-0", ".macro.data.tmp-4242-1"})
        testing_support::WriteBytes(Store(left), std::vector<std::uint8_t>(600000, 0xEE));
    device::DeviceHub hub(HubOptions());
    const device::DeviceHub::StoreLoad load = hub.LoadStores(kAddProfileText);
    EXPECT_FALSE(load.AnyUnreadable());
    EXPECT_EQ(dir.Entries("rv_5"), std::vector<std::string>{"pro.data"});
    EXPECT_EQ(ReadBytes(Store("pro.data")), profiles);
}

// The program loads its stores after its first frame; whatever saves before then (an end
// signal, a notification of the mouse, an import) must not put an empty list over them.
TEST_F(HubStoreTest, NothingIsSavedBeforeTheStoresAreLoaded) {
    {
        device::DeviceHub hub(HubOptions());
        hub.LoadStores(kAddProfileText);
        hub.AddProfile(u"Second");
        ASSERT_TRUE(hub.SaveProfiles());
    }
    const auto profiles = ReadBytes(Store("pro.data"));
    const auto macros = ReadBytes(Store("macro.data"));
    device::DeviceHub hub(HubOptions());
    EXPECT_FALSE(hub.StoresLoaded());
    EXPECT_FALSE(hub.SaveProfiles());
    EXPECT_FALSE(hub.ImportProfileRecord(WithMacroButton(u"Early")).imported);
    EXPECT_EQ(ReadBytes(Store("pro.data")), profiles);
    EXPECT_EQ(ReadBytes(Store("macro.data")), macros);
    hub.LoadStores(kAddProfileText);
    EXPECT_EQ(hub.Profiles().size(), 2u);
    EXPECT_TRUE(hub.SaveProfiles());
}

// A save copies only the profiles that may have changed since the last one; whatever way a
// profile changed (edited while current, renamed, a macro rebound, the list edited), the next
// save writes it as it is.
TEST_F(HubStoreTest, EverySaveWritesTheListAsItIsNow) {
    device::DeviceHub hub(HubOptions());
    hub.LoadStores(kAddProfileText);
    hub.AddProfile(u"Two");
    hub.AddProfile(u"Three");
    ASSERT_TRUE(hub.SaveProfiles());
    auto edit = [&](std::size_t index, std::uint32_t colour) {
        ASSERT_TRUE(hub.SelectProfile(index));
        std::lock_guard lock(hub.State().mutex);
        hub.State().current->lightColor = colour;
    };
    auto saved = [&] {
        model::ProfileList list;
        model::StoreHeader header;
        EXPECT_TRUE(model::ProfileStore(dir.Path()).ReadStore(list, header));
        std::vector<std::pair<std::u16string, std::uint32_t>> out;
        for (const auto& p : list) out.emplace_back(p->Name(), p->lightColor);
        return out;
    };
    auto live = [&] {
        std::vector<std::pair<std::u16string, std::uint32_t>> out;
        for (const auto& p : hub.Profiles()) out.emplace_back(p->Name(), p->lightColor);
        return out;
    };
    // Edited while current, then left without a save in between.
    edit(1, 0x00010101);
    edit(0, 0x00020202);
    ASSERT_TRUE(hub.SaveProfiles());
    EXPECT_EQ(saved(), live());
    edit(1, 0x00030303);
    ASSERT_TRUE(hub.RenameCurrentProfile(u"Renamed"));
    edit(2, 0x00040404);
    ASSERT_TRUE(hub.SaveProfiles());
    EXPECT_EQ(saved(), live());
    // Removed and another added, perhaps where the removed one was.
    ASSERT_TRUE(hub.SelectProfile(1));
    ASSERT_TRUE(hub.DeleteCurrentProfile());
    hub.AddProfile(u"Four");
    edit(2, 0x00050505);
    edit(0, 0x00060606);
    ASSERT_TRUE(hub.SaveProfiles());
    EXPECT_EQ(saved(), live());
    EXPECT_EQ(saved().size(), 3u);
}

// A dialog hands its result to the profile it was opened for by that profile's id: the id
// follows the profile through selections and edits of the list, names no other profile once
// it is gone, and an edit of a profile that is not current reaches the next save.
TEST_F(HubStoreTest, AProfileIsEditedByItsIdUntilItGoes) {
    using Edit = device::DeviceHub::ProfileEdit;
    device::DeviceHub hub(HubOptions());
    hub.LoadStores(kAddProfileText);
    const device::DeviceHub::ProfileId first = hub.CurrentProfileId();
    hub.AddProfile(u"Two");
    const device::DeviceHub::ProfileId two = hub.CurrentProfileId();
    hub.AddProfile(u"Three");
    const device::DeviceHub::ProfileId three = hub.CurrentProfileId();
    ASSERT_TRUE(hub.ImportProfileRecord(WithMacroButton(u"Imported")).imported);
    const device::DeviceHub::ProfileId imported = hub.CurrentProfileId();
    EXPECT_EQ((std::set<device::DeviceHub::ProfileId>{0, first, two, three, imported}).size(), 5u);

    auto colour = [](std::uint32_t c) {
        return [c](model::ProfileSettings& p) {
            p.lightColor = c;
            return true;
        };
    };
    ASSERT_TRUE(hub.SelectProfile(0));
    EXPECT_EQ(hub.CurrentProfileId(), first);
    EXPECT_EQ(hub.EditProfile(first, colour(0x00010101)), Edit::kCurrent);
    EXPECT_EQ(hub.EditProfile(three, colour(0x00020202)), Edit::kOther);
    EXPECT_EQ(hub.EditProfile(three, [](model::ProfileSettings&) { return false; }),
              Edit::kRefused);
    ASSERT_TRUE(hub.SaveProfiles());
    EXPECT_EQ(hub.EditProfile(three, colour(0x00030303)), Edit::kOther);
    ASSERT_TRUE(hub.SaveProfiles());
    model::ProfileList list;
    model::StoreHeader header;
    ASSERT_TRUE(model::ProfileStore(dir.Path()).ReadStore(list, header));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->lightColor, 0x00010101u);
    EXPECT_EQ(list[2]->lightColor, 0x00030303u);

    // "Two" goes, and a new profile may take its place in memory: its id names neither.
    ASSERT_TRUE(hub.SelectProfile(1));
    ASSERT_TRUE(hub.DeleteCurrentProfile());
    hub.AddProfile(u"Four");
    EXPECT_NE(hub.CurrentProfileId(), two);
    model::ProfileSettings copy;
    EXPECT_FALSE(hub.CopyProfile(two, copy));
    EXPECT_EQ(hub.EditProfile(two, colour(0x00040404)), Edit::kGone);
    EXPECT_FALSE(hub.CopyProfile(0, copy));
    ASSERT_TRUE(hub.CopyProfile(three, copy));
    EXPECT_EQ(copy.Name(), u"Three");
    for (const auto& p : hub.Profiles()) EXPECT_NE(p->lightColor, 0x00040404u);
}

TEST_F(HubStoreTest, AnImportThatCannotSaveBothStoresChangesNothing) {
    device::DeviceHub hub(HubOptions());
    hub.LoadStores(kAddProfileText);
    const auto profiles = ReadBytes(Store("pro.data"));
    {
        // A full disk: the new macro store fits, the new profile store does not.
        FileSizeLimit limit(profiles.size() + 1000);
        EXPECT_FALSE(hub.ImportProfileRecord(WithMacroButton(u"Full")).imported);
    }
    EXPECT_EQ(hub.Profiles().size(), 1u);
    EXPECT_EQ(hub.CurrentIndex(), 0u);
    EXPECT_EQ(hub.Macros().Size(), 0u) << "no macro that no profile uses";
    EXPECT_EQ(ReadBytes(Store("pro.data")), profiles);
    EXPECT_EQ(dir.Entries("rv_5"), std::vector<std::string>{"pro.data"});

    const auto result = hub.ImportProfileRecord(WithMacroButton(u"Room"));
    ASSERT_TRUE(result.imported);
    EXPECT_EQ(result.profileIndex, 1u);
    EXPECT_EQ(hub.CurrentIndex(), 1u);
    EXPECT_EQ(hub.State().current, hub.Profiles()[1].get());
    model::ProfileList onDisk;
    model::StoreHeader header;
    ASSERT_TRUE(model::ProfileStore(dir.Path()).ReadStore(onDisk, header));
    ASSERT_EQ(onDisk.size(), 2u);
    EXPECT_EQ(onDisk[1]->Name(), u"Room");
    EXPECT_EQ(header.currentIndex, 1);
    EXPECT_EQ(std::filesystem::file_size(Store("macro.data")), macro::kMacroRecordSize);
}

// A client of the program (varokctl through the socket) goes the same way as a file.
TEST_F(HubStoreTest, AnImportThatBreaksTheRulesOfAnEditChangesNothing) {
    device::DeviceHub hub(HubOptions());
    hub.LoadStores(kAddProfileText);
    {
        std::lock_guard lock(hub.State().mutex);
        hub.State().writeAll = false;
    }
    const auto profiles = ReadBytes(Store("pro.data"));
    model::ProfileSettings noLeftClick = WithMacroButton(u"Lost");
    noLeftClick.buttons[0].function = 0;
    const auto result = hub.ImportProfileRecord(noLeftClick);
    EXPECT_FALSE(result.imported);
    EXPECT_NE(result.refused.find("left click"), std::string::npos) << result.refused;
    EXPECT_EQ(hub.Profiles().size(), 1u);
    EXPECT_EQ(hub.State().current, hub.Profiles()[0].get());
    EXPECT_FALSE(hub.State().writeAll) << "nothing to write to the mouse";
    EXPECT_TRUE(hub.Macros().Empty());
    EXPECT_EQ(ReadBytes(Store("pro.data")), profiles);
    EXPECT_EQ(dir.Entries("rv_5"), std::vector<std::string>{"pro.data"});
}

TEST_F(HubStoreTest, AStoreThatCannotBeReadIsNotSavedOverForTheRun) {
    {
        device::DeviceHub hub(HubOptions());
        hub.LoadStores(kAddProfileText);
        for (int i = 0; i < 11; ++i) hub.AddProfile(u"more");
        ASSERT_TRUE(hub.SaveProfiles());
    }
    const auto twelve = ReadBytes(Store("pro.data"));
    device::DeviceHub hub(HubOptions());
    {
        testing_support::UnreadableFile unreadable(Store("pro.data"));
        EXPECT_TRUE(hub.LoadStores(kAddProfileText).AnyUnreadable());
    }
    EXPECT_TRUE(hub.LastLoad().AnyUnreadable());
    ASSERT_EQ(hub.Profiles().size(), 1u) << "one profile to show and edit";
    EXPECT_FALSE(hub.SaveProfiles());
    EXPECT_FALSE(hub.RenameCurrentProfile(u"renamed"));
    EXPECT_FALSE(hub.ImportProfileRecord(WithMacroButton(u"x")).imported);
    EXPECT_EQ(ReadBytes(Store("pro.data")), twelve) << "all 12 profiles are still there";
    EXPECT_FALSE(std::filesystem::exists(Store("macro.data")));
}

}  // namespace
