// SPDX-License-Identifier: MIT
#include "model/profile_store.h"

#include "macro/unique_name.h"
#include "os/atomic_file.h"
#include "os/byte_order.h"
#include "os/file_transaction.h"
#include "os/trace.h"

namespace model {

namespace {

constexpr std::size_t kHeaderIndex = 0;
constexpr std::size_t kHeaderReserved = 4;
constexpr std::size_t kNameChars = kNameUnits - 1;

// A length that the layout cannot produce: no header, or a record cut short.
bool LengthDamaged(std::size_t size) {
    return size > 0 && (size < kStoreHeaderSize || (size - kStoreHeaderSize) % kProfileSize != 0);
}

// Parses a whole store. False when the header is not all there; a cut-short last record is
// dropped and reported in `repaired`.
bool ParseStore(std::span<const std::uint8_t> bytes, ProfileList& list, StoreHeader& header,
                bool& repaired) {
    list.clear();
    repaired = false;
    if (bytes.size() < kStoreHeaderSize) return false;
    header = StoreHeader::FromBytes(bytes.first(kStoreHeaderSize));
    std::size_t at = kStoreHeaderSize;
    for (; at + kProfileSize <= bytes.size(); at += kProfileSize) {
        // Made from the parsed record, not assigned to a zeroed one: at 400 records of 100 KB
        // the extra clearing and copy are a noticeable part of the start.
        list.push_back(std::make_unique<ProfileSettings>(
            ProfileSettings::FromBytes(bytes.subspan(at, kProfileSize))));
    }
    if (at < bytes.size()) {
        os::Trace("LoadStore: dropped a record of %zu bytes\n", bytes.size() - at);
        repaired = true;
    }
    return true;
}

std::u16string UniqueProfileName(const ProfileList& list, std::u16string_view wanted) {
    const auto folded = macro::FoldedNames(list, [](const auto& p) { return p->Name(); });
    return macro::MakeUniqueName(wanted, kNameChars, [&folded](std::u16string_view n) {
        return macro::NameTaken(folded, n);
    });
}

}  // namespace

StoreHeader StoreHeader::FromBytes(std::span<const std::uint8_t> bytes) {
    StoreHeader h;
    h.currentIndex = os::GetLe32s(bytes, kHeaderIndex);
    std::copy_n(bytes.begin() + kHeaderReserved, kStoreReservedSize, h.reserved.begin());
    return h;
}

std::vector<std::uint8_t> StoreHeader::ToBytes() const {
    std::vector<std::uint8_t> out(kStoreHeaderSize);
    os::PutLe32(out, kHeaderIndex, static_cast<std::uint32_t>(currentIndex));
    std::copy_n(reserved.begin(), std::min(reserved.size(), kStoreReservedSize),
                out.begin() + kHeaderReserved);
    return out;
}

std::size_t StoreHeader::SelectedIndex(std::size_t listSize) const {
    if (currentIndex < 0 || static_cast<std::size_t>(currentIndex) >= listSize) return 0;
    return static_cast<std::size_t>(currentIndex);
}

bool NameExists(const ProfileList& list, std::u16string_view name) {
    return macro::NameExists(list, name, [](const auto& p) { return p->Name(); });
}

ProfileStore::ProfileStore(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {
    if (!dataFolder_.empty() && dataFolder_.back() != '/') dataFolder_.push_back('/');
}

std::string ProfileStore::FilePath() const {
    return dataFolder_ + macro::kStoreFolder + "/" + kProfileStoreFile;
}

bool ProfileStore::ReadStore(ProfileList& list, StoreHeader& header, bool* repaired,
                             bool* unreadable) const {
    list.clear();
    std::vector<std::uint8_t> bytes;
    const os::ReadResult read = os::ReadWholeFile(FilePath(), bytes);
    if (unreadable) *unreadable = read == os::ReadResult::kUnreadable;
    bool cut = false;
    const bool parsed = read == os::ReadResult::kRead && ParseStore(bytes, list, header, cut);
    if (repaired) *repaired = cut;
    return parsed;
}

ProfileStore::LoadResult ProfileStore::LoadStore(ProfileList& list, StoreHeader& header,
                                                 std::u16string_view addProfileText) {
    keptAside_.clear();
    std::vector<std::uint8_t> bytes;
    const os::ReadResult read = os::ReadWholeFile(FilePath(), bytes);
    unreadable_ = read == os::ReadResult::kUnreadable;
    if (unreadable_) {
        // Saving over it would replace every profile it holds with this one.
        list.clear();
        header = StoreHeader{};
        AddProfile(list, addProfileText);
        return LoadResult::kUnreadable;
    }
    // What the repaired store would drop is kept before anything replaces it.
    if (LengthDamaged(bytes.size())) keptAside_ = os::KeepDamagedCopy(FilePath(), bytes);
    bool repaired = false;
    if (!ParseStore(bytes, list, header, repaired)) {
        // Missing, empty or cut inside the header: nothing in it can be used.
        list.clear();
        header = StoreHeader{};
        AddProfile(list, addProfileText);
        SaveStore(list, header);
        return LoadResult::kCreated;
    }
    if (list.empty()) {
        AddProfile(list, addProfileText);
        SaveStore(list, header);
        repaired = true;
    }
    return repaired ? LoadResult::kRepaired : LoadResult::kLoaded;
}

namespace {

std::vector<const ProfileSettings*> RecordsOf(const ProfileList& list) {
    std::vector<const ProfileSettings*> records;
    records.reserve(list.size());
    for (const auto& profile : list) records.push_back(profile.get());
    return records;
}

}  // namespace

bool ProfileStore::WriteStore(os::AtomicFile& file, ProfileRecords records,
                              const StoreHeader& header) {
    if (!file.Write(header.ToBytes())) return false;
    std::vector<std::uint8_t> bytes(kProfileSize);
    for (const ProfileSettings* profile : records) {
        profile->ToBytes(bytes);
        if (!file.Write(bytes)) return false;
    }
    return true;
}

bool ProfileStore::SaveStore(const ProfileList& list, const StoreHeader& header) const {
    return SaveStore(RecordsOf(list), header);
}

bool ProfileStore::SaveStore(ProfileRecords records, const StoreHeader& header) const {
    if (unreadable_) {
        os::Trace("SaveStore: %s was not readable and is not replaced\n", FilePath().c_str());
        return false;
    }
    if (!os::EnsureDirectory(dataFolder_ + macro::kStoreFolder)) return false;
    os::AtomicFile file;
    return file.Open(FilePath(), os::FileAccess::kOwnerOnly) && WriteStore(file, records, header) &&
           file.Commit();
}

bool ProfileStore::SaveStores(const ProfileList& list, const StoreHeader& header,
                              const macro::MacroStore& macros) const {
    return SaveStores(RecordsOf(list), header, macros);
}

bool ProfileStore::SaveStores(ProfileRecords records, const StoreHeader& header,
                              const macro::MacroStore& macros) const {
    if (unreadable_ || macros.Unreadable()) {
        os::Trace("SaveStores: a store was not readable; neither is replaced\n");
        return false;
    }
    const std::string folder = dataFolder_ + macro::kStoreFolder;
    if (!os::EnsureDirectory(folder)) return false;
    os::FileTransaction transaction(folder);
    os::AtomicFile* profiles = transaction.Add(kProfileStoreFile, os::FileAccess::kOwnerOnly);
    os::AtomicFile* macroFile = transaction.Add(macro::kMacroStoreFile, os::FileAccess::kOwnerOnly);
    return profiles != nullptr && macroFile != nullptr && WriteStore(*profiles, records, header) &&
           macros.WriteMacros(*macroFile) && transaction.Commit();
}

ProfileSettings& ProfileStore::AddProfile(ProfileList& list, std::u16string_view addProfileText) {
    const std::string number = std::to_string(list.size() + 1);
    std::u16string wanted(addProfileText);
    wanted.append(number.begin(), number.end());
    auto profile = std::make_unique<ProfileSettings>();
    profile->ResetToFactory();
    profile->SetName(UniqueProfileName(list, wanted));
    list.push_back(std::move(profile));
    return *list.back();
}

bool ProfileStore::ReadProfileFile(const std::string& path, ProfileSettings& out) {
    std::vector<std::uint8_t> bytes;
    if (os::ReadFileHead(path, kProfileSize, bytes) != os::ReadResult::kRead ||
        bytes.size() < kProfileSize)
        return false;
    out = ProfileSettings::FromBytes(bytes);
    return true;
}

ProfileStore::ImportResult ProfileStore::ImportProfileFromFile(const std::string& path,
                                                               ProfileList& list,
                                                               macro::MacroStore& macros) {
    ProfileSettings profile;
    if (!ReadProfileFile(path, profile)) return {};
    return AppendProfile(profile, list, macros);
}

ProfileStore::ImportResult ProfileStore::AppendProfile(const ProfileSettings& imported,
                                                       ProfileList& list,
                                                       macro::MacroStore& macros) {
    ImportResult result;
    result.refused = imported.Problem();
    if (!result.refused.empty()) {
        os::Trace("AppendProfile: refused, %s\n", result.refused.c_str());
        return result;
    }
    auto profile = std::make_unique<ProfileSettings>(imported);
    profile->SetName(UniqueProfileName(list, profile->Name()));
    list.push_back(std::move(profile));
    ProfileSettings& added = *list.back();
    result.imported = true;
    result.profileIndex = list.size() - 1;

    for (std::size_t k = 0; k < kButtonCount; ++k) {
        ButtonSlot& slot = added.buttons[k];
        if (slot.function != kFunctionMacro) continue;
        const std::u16string name = macros.UniqueName(FixedText(slot.macroName));
        macro::MacroRecord record;
        record.SetName(name);
        SetFixedText(slot.macroName, name);
        record.loopCount = slot.macroLoopCount;
        record.actionCount = slot.macroActionCount;
        record.actions = slot.macroActions;
        macros.Append(record);
        slot.macroIndex = static_cast<std::int32_t>(macros.Size() - 1);
        ++result.macrosAdded;
    }
    return result;
}

bool ProfileStore::ExportProfileToFile(const ProfileSettings& profile, const std::string& path) {
    std::vector<std::uint8_t> bytes(kProfileSize);
    profile.ToBytes(bytes);
    return os::SaveFileAtomically(path, bytes);
}

}  // namespace model
