// The store commands that other tools of the user (varokctl) hand to the running program, so
// that a change to the stores it owns goes through it: the window shows it and no later save
// of the program undoes it. They travel as os::LocalRequest on the single-instance socket.
//
// Import (kind kRequestImportProfile), payload, little-endian: the length of the Data folder
// path (32 bits), the path in UTF-8, then one profile record (101540 bytes). Nothing else is
// accepted. Its answer on success: the new profile's index and the number of macros made for
// it (32 bits each), then its name in UTF-8.
//
// Threads: any. (The program serves them with app::StoreRequestServer.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/profile_settings.h"
#include "os/single_instance.h"

namespace device {

inline constexpr std::uint16_t kRequestImportProfile = 1;

// Answers beyond os::kLocalOk and the socket's own statuses.
inline constexpr std::uint16_t kStoreOtherDataFolder = os::kLocalFirstOwnStatus;
inline constexpr std::uint16_t kStoreUnreadable = os::kLocalFirstOwnStatus + 1;
inline constexpr std::uint16_t kStoreNotSaved = os::kLocalFirstOwnStatus + 2;
inline constexpr std::uint16_t kStoreBadRequest = os::kLocalFirstOwnStatus + 3;

class StoreRequest {
  public:
    struct Imported {
        std::size_t profileIndex = 0;
        int macrosAdded = 0;
        std::string name;  // UTF-8
    };

    // The request to import `profile` into the stores of `dataFolder`.
    static os::LocalRequest ImportProfile(const std::string& dataFolder,
                                          const model::ProfileSettings& profile);
    // The import's Data folder and profile; false when the payload is not exactly that.
    static bool ParseImport(const os::LocalRequest& request, std::string& dataFolder,
                            model::ProfileSettings& profile);
    // The answer of a successful import, and reading it back; false when it is malformed.
    static os::LocalReply ImportedReply(const Imported& imported);
    static bool ParseImported(const os::LocalReply& reply, Imported& out);
    // Whether two spellings (a trailing '/', a link, "..") name the same Data folder.
    static bool SameFolder(const std::string& a, const std::string& b);
};

}  // namespace device
