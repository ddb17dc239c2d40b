// SPDX-License-Identifier: MIT
// The store commands that other tools of the user (varokctl) hand to the running program, so
// that a change to the stores it owns goes through it: the window shows it and no later save
// of the program undoes it. They travel as os::LocalRequest on the single-instance socket.
//
// Import (kind kRequestImportProfile), payload, little-endian: the length of the Data folder
// path (32 bits), the path in UTF-8, then one profile record (101540 bytes). Nothing else is
// accepted. Its answer on success: the new profile's index and the number of macros made for
// it (32 bits each), then its name in UTF-8; kStoreBadValue, with nothing changed, when the
// profile breaks a rule an edit must keep (model::ProfileSettings::Problem).
//
// Select (kind kRequestSelectProfile), payload: the Data folder as for an import, then the
// index of the profile to make current (32 bits). Its answer on success has the layout of an
// import's, with no macros made; kStoreNoSuchProfile when the list holds no such profile.
//
// Set (kind kRequestSetSetting), payload: the Data folder as for an import, then the setting
// (8 bits, device::Setting), the stage (8 bits) and the value (32 bits) of a
// device::SettingChange. Its answer on success: the current profile's index (32 bits), then
// its name in UTF-8; kStoreBadValue, with nothing changed, when the change does not fit the
// current profile.
//
// A select or a set is answered once the store is saved and, while a route reaches the mouse,
// once the apply that carries it has ended: kLocalOk when it wrote every report,
// kStoreNoRoute when no route reached the mouse, kStoreNotWritten when the mouse did not take
// every report, both with the payload of a success (the change is in the store either way);
// kStoreNotSaved when the store could not be saved (the change is in the program only).
//
// Status (kind kRequestStatus), payload: the Data folder as for an import, nothing after it.
// Its answer: one byte each for the cable, the 2.4 GHz receiver, the 4K receiver and Bluetooth
// (1: the route reaches the mouse), the battery level (32 bits), the current profile's index
// (32 bits), then its name in UTF-8.
//
// Threads: any. (The program serves them with app::StoreRequestServer.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/setting_change.h"
#include "model/profile_settings.h"
#include "os/single_instance.h"

namespace device {

inline constexpr std::uint16_t kRequestImportProfile = 1;
inline constexpr std::uint16_t kRequestSelectProfile = 2;
inline constexpr std::uint16_t kRequestStatus = 3;
inline constexpr std::uint16_t kRequestSetSetting = 4;

// Answers beyond os::kLocalOk and the socket's own statuses.
inline constexpr std::uint16_t kStoreOtherDataFolder = os::kLocalFirstOwnStatus;
inline constexpr std::uint16_t kStoreUnreadable = os::kLocalFirstOwnStatus + 1;
inline constexpr std::uint16_t kStoreNotSaved = os::kLocalFirstOwnStatus + 2;
inline constexpr std::uint16_t kStoreBadRequest = os::kLocalFirstOwnStatus + 3;
inline constexpr std::uint16_t kStoreNoSuchProfile = os::kLocalFirstOwnStatus + 4;
inline constexpr std::uint16_t kStoreBadValue = os::kLocalFirstOwnStatus + 5;
inline constexpr std::uint16_t kStoreNoRoute = os::kLocalFirstOwnStatus + 6;
inline constexpr std::uint16_t kStoreNotWritten = os::kLocalFirstOwnStatus + 7;

class StoreRequest {
  public:
    struct Imported {
        std::size_t profileIndex = 0;
        int macrosAdded = 0;
        std::string name;  // UTF-8
    };
    // What the running program knows of the mouse.
    struct Status {
        bool cable = false;
        bool receiver = false;
        bool receiver4k = false;  // either of its interfaces
        bool bluetooth = false;
        int battery = 0;  // percent, 1-100; 0 while no route has reported it
        std::size_t currentIndex = 0;
        std::string currentName;  // UTF-8
    };

    // The request to import `profile` into the stores of `dataFolder`.
    static os::LocalRequest ImportProfile(const std::string& dataFolder,
                                          const model::ProfileSettings& profile);
    // The import's Data folder and profile; false when the payload is not exactly that.
    static bool ParseImport(const os::LocalRequest& request, std::string& dataFolder,
                            model::ProfileSettings& profile);
    // The request to make profile `index` of the stores of `dataFolder` current, and reading
    // it; false when the payload is not exactly that.
    static os::LocalRequest SelectProfile(const std::string& dataFolder, std::size_t index);
    static bool ParseSelect(const os::LocalRequest& request, std::string& dataFolder,
                            std::size_t& index);
    // The request to make `change` to the current profile of `dataFolder`, and reading it;
    // false when the payload is not exactly that or names no setting (the range of the value
    // is the server's to check, against its current profile).
    static os::LocalRequest SetSetting(const std::string& dataFolder, const SettingChange& change);
    static bool ParseSetSetting(const os::LocalRequest& request, std::string& dataFolder,
                                SettingChange& change);
    // The status request for `dataFolder`, and reading it.
    static os::LocalRequest StatusRequest(const std::string& dataFolder);
    static bool ParseStatusRequest(const os::LocalRequest& request, std::string& dataFolder);
    // The status answer, and reading it back; false when it is malformed. A battery level
    // outside 1-100 reads as 0.
    static os::LocalReply StatusReply(const Status& status);
    static bool ParseStatus(const os::LocalReply& reply, Status& out);
    // The answer of a successful import, and reading it back; false when it is malformed or
    // another status.
    static os::LocalReply ImportedReply(const Imported& imported);
    static bool ParseImported(const os::LocalReply& reply, Imported& out);
    // The same payload whatever the status (a select or set saved but not on the mouse).
    static bool ParseImportedPayload(const os::LocalReply& reply, Imported& out);
    // Whether two spellings (a trailing '/', a link, "..") name the same Data folder.
    static bool SameFolder(const std::string& a, const std::string& b);
};

}  // namespace device
