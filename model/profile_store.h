// SPDX-License-Identifier: MIT
// The profile store: the list of profiles kept in <Data>/rv_5/pro.data, and single profiles
// exchanged as .pro files.
//
// pro.data: a 507704-byte header (the current index, int32 little-endian, then 507700
// reserved bytes written back as read), then the records, 101540 bytes each, to the end of
// the file; no count, no trailer. A .pro file is exactly one record.
//
// Damaged stores never leave the list empty or a record partly filled: a missing, empty or
// header-short file gives a new store with one factory profile (saved at once), and a last
// record that the file cuts short is dropped. A file whose length is damaged is first kept
// as it was, as "pro.data.damaged-N" beside it. A store that is there but cannot be read
// (another user's file, an I/O error) is never saved over: the loaded list is one factory
// profile in memory, and every save of this object fails until a later load succeeds.
// Saves are all or nothing and leave the file readable by its owner only.
//
// Threads: loads on one thread; saves on any, one at a time per store (the device hub writes
// pro.data from copies of its list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "macro/macro_store.h"
#include "model/profile_settings.h"
#include "os/atomic_file.h"

namespace model {

inline constexpr std::size_t kStoreReservedSize = 5 * kProfileSize;
inline constexpr std::size_t kStoreHeaderSize = 4 + kStoreReservedSize;
static_assert(kStoreHeaderSize == 507704);
inline constexpr char kProfileStoreFile[] = "pro.data";
// A display name only: no file or setting depends on it.
inline constexpr char kProfileFilterName[] = "Profile File";
inline constexpr char kProfileFilterPatterns[] = "*.pro;*.PRO";
inline constexpr char kProfileExtension[] = "pro";

using ProfileList = std::vector<std::unique_ptr<ProfileSettings>>;
// The records a save writes, in order; none owned (a ProfileList's, or shared copies).
using ProfileRecords = std::span<const ProfileSettings* const>;

struct StoreHeader {
    std::int32_t currentIndex = 0;  // as stored; see SelectedIndex
    std::vector<std::uint8_t> reserved = std::vector<std::uint8_t>(kStoreReservedSize);

    // `bytes` holds at least kStoreHeaderSize bytes.
    static StoreHeader FromBytes(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> ToBytes() const;
    // The current index bounded to a list of `listSize` records: an index that a damaged
    // or older file puts outside the list selects the first profile.
    std::size_t SelectedIndex(std::size_t listSize) const;
};

// True when some profile's name equals `name` without regard to case.
bool NameExists(const ProfileList& list, std::u16string_view name);

class ProfileStore {
  public:
    enum class LoadResult {
        kLoaded,      // read as it was
        kCreated,     // no usable store: a new one with one profile was made and saved
        kRepaired,    // read, but a cut-short record was dropped or a profile had to be added
        kUnreadable,  // there but not readable: one profile in memory, and saves refused
    };
    struct ImportResult {
        bool imported = false;
        std::size_t profileIndex = 0;  // the new profile's position in the list
        int macrosAdded = 0;           // macros created for its macro buttons
        // Why the profile was refused (ProfileSettings::Problem); empty when it was not.
        std::string refused;
    };

    // `dataFolder`: the Data folder; a '/' is added when a non-empty one lacks it.
    explicit ProfileStore(std::string dataFolder);
    std::string FilePath() const;

    // Fills an empty `list` and `header` from pro.data. `addProfileText` is the language
    // text of "add_profile_text", used when a profile has to be created.
    LoadResult LoadStore(ProfileList& list, StoreHeader& header,
                         std::u16string_view addProfileText);
    // Reads pro.data as it is, creating and saving nothing (a tool that only looks). False
    // when the file is missing, unreadable (`unreadable` set) or shorter than the header; a
    // cut-short last record is dropped and `repaired` set.
    bool ReadStore(ProfileList& list, StoreHeader& header, bool* repaired = nullptr,
                   bool* unreadable = nullptr) const;
    // Writes the header and every record, creating the folder "rv_5" when needed. False, with
    // the file untouched, after a load found it unreadable.
    bool SaveStore(const ProfileList& list, const StoreHeader& header) const;
    bool SaveStore(ProfileRecords records, const StoreHeader& header) const;
    // pro.data and macro.data as one (see os::FileTransaction): both are replaced, or neither
    // is. False, with both untouched, when either store was found unreadable.
    bool SaveStores(const ProfileList& list, const StoreHeader& header,
                    const macro::MacroStore& macros) const;
    bool SaveStores(ProfileRecords records, const StoreHeader& header,
                    const macro::MacroStore& macros) const;

    // Whether the last load found pro.data there but unreadable, and the damaged file's copy
    // that it kept (empty when none).
    bool Unreadable() const { return unreadable_; }
    const std::string& KeptAside() const { return keptAside_; }

    // A new factory profile named `addProfileText` followed by list size + 1 (made unique),
    // appended to the list.
    static ProfileSettings& AddProfile(ProfileList& list, std::u16string_view addProfileText);

    // Appends `profile` under a unique name; for each of its macro buttons a macro is appended
    // to `macros` under a unique name and the button is pointed at it. Nothing is saved: the
    // caller saves both stores together (SaveStores), so that no macro is left that no
    // profile uses. A profile that ProfileSettings::Problem finds unfit is refused, with
    // nothing changed: every import, of a file or from a client of the program, passes here.
    static ImportResult AppendProfile(const ProfileSettings& profile, ProfileList& list,
                                      macro::MacroStore& macros);
    // The first record of a .pro file; false when it holds less than one record.
    static bool ReadProfileFile(const std::string& path, ProfileSettings& out);
    // ReadProfileFile, then AppendProfile. A file shorter than one record changes nothing
    // (not imported, nothing refused).
    static ImportResult ImportProfileFromFile(const std::string& path, ProfileList& list,
                                              macro::MacroStore& macros);
    // Writes one record's 101540 bytes, all or nothing.
    static bool ExportProfileToFile(const ProfileSettings& profile, const std::string& path);

  private:
    // Writes the header and the records into `file`.
    static bool WriteStore(os::AtomicFile& file, ProfileRecords records, const StoreHeader& header);

    std::string dataFolder_;
    // Set by loads, which come before the saves of other threads (the hub loads before it
    // hands anything to its worker).
    bool unreadable_ = false;
    std::string keptAside_;
};

}  // namespace model
