// SPDX-License-Identifier: MIT
#include "device/store_request.h"

#include <filesystem>
#include <system_error>

#include "os/byte_order.h"

namespace device {

namespace {

// These offsets count bytes from the start of a payload. The path text follows its own 4-byte
// length, so a request with a 10-byte path has its remaining fields from byte 14.
constexpr std::size_t kFolderLength = 0;
constexpr std::size_t kFolderText = 4;
constexpr std::size_t kReplyIndex = 0;
constexpr std::size_t kReplyMacros = 4;
constexpr std::size_t kReplyName = 8;
// One byte for each of the four routes, which puts the battery at 4, the index at 8 and the name
// at 12. The name carries no length, so it has to stay the last field.
constexpr std::size_t kStatusRoutes = 4;
constexpr std::size_t kStatusBattery = kStatusRoutes;
constexpr std::size_t kStatusIndex = kStatusBattery + 4;
constexpr std::size_t kStatusName = kStatusIndex + 4;

// The size before the resize is the offset of the four new bytes, so fields land in the order of
// the calls.
void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    const std::size_t at = out.size();
    out.resize(at + 4);
    os::PutLe32(out, at, value);
}

// The Data folder at the start of `p`; false unless exactly `rest` bytes follow it.
bool ReadFolder(const std::vector<std::uint8_t>& p, std::size_t rest, std::string& dataFolder) {
    // Besides covering the length field, this keeps the unsigned subtractions below from wrapping.
    if (p.size() < kFolderText) return false;
    const std::size_t folderLength = os::GetLe32(p, kFolderLength);
    // The first test must come first: it keeps the second subtraction from wrapping. With a
    // 20-byte payload and `rest` 6, only a folder length of 10 passes (20 - 4 - 10 = 6); a length
    // of 17 already fails the first test.
    if (folderLength > p.size() - kFolderText || p.size() - kFolderText - folderLength != rest)
        return false;
    dataFolder.assign(p.begin() + kFolderText, p.begin() + kFolderText + folderLength);
    return true;
}

// Builds the head shared by the four requests; callers append their own fields behind it. An empty
// path still gives the four length bytes.
os::LocalRequest FolderRequest(std::uint16_t kind, const std::string& dataFolder) {
    os::LocalRequest request;
    request.kind = kind;
    Append32(request.payload, static_cast<std::uint32_t>(dataFolder.size()));
    request.payload.insert(request.payload.end(), dataFolder.begin(), dataFolder.end());
    return request;
}

}  // namespace

os::LocalRequest StoreRequest::ImportProfile(const std::string& dataFolder,
                                             const model::ProfileSettings& profile) {
    os::LocalRequest request = FolderRequest(kRequestImportProfile, dataFolder);
    const auto bytes = profile.ToBytes();
    request.payload.insert(request.payload.end(), bytes.begin(), bytes.end());
    return request;
}

bool StoreRequest::ParseImport(const os::LocalRequest& request, std::string& dataFolder,
                               model::ProfileSettings& profile) {
    // Every length is checked against what arrived before anything is read by it.
    if (request.kind != kRequestImportProfile ||
        !ReadFolder(request.payload, model::kProfileSize, dataFolder))
        return false;
    // ReadFolder has proved that exactly kProfileSize bytes follow the path, which `last` needs as
    // its precondition.
    profile =
        model::ProfileSettings::FromBytes(std::span(request.payload).last(model::kProfileSize));
    return true;
}

os::LocalRequest StoreRequest::SelectProfile(const std::string& dataFolder, std::size_t index) {
    os::LocalRequest request = FolderRequest(kRequestSelectProfile, dataFolder);
    Append32(request.payload, static_cast<std::uint32_t>(index));
    return request;
}

bool StoreRequest::ParseSelect(const os::LocalRequest& request, std::string& dataFolder,
                               std::size_t& index) {
    if (request.kind != kRequestSelectProfile || !ReadFolder(request.payload, 4, dataFolder))
        return false;
    // Any 32-bit value comes out here; whether a profile with that index exists is left to the
    // caller.
    index = os::GetLe32(request.payload, request.payload.size() - 4);
    return true;
}

os::LocalRequest StoreRequest::SetSetting(const std::string& dataFolder,
                                          const SettingChange& change) {
    os::LocalRequest request = FolderRequest(kRequestSetSetting, dataFolder);
    // One byte, one byte and four bytes: the 6 that ParseSetSetting demands after the path. Both
    // sides must change together.
    request.payload.push_back(static_cast<std::uint8_t>(change.setting));
    request.payload.push_back(static_cast<std::uint8_t>(change.stage));
    Append32(request.payload, static_cast<std::uint32_t>(change.value));
    return request;
}

bool StoreRequest::ParseSetSetting(const os::LocalRequest& request, std::string& dataFolder,
                                   SettingChange& change) {
    if (request.kind != kRequestSetSetting || !ReadFolder(request.payload, 6, dataFolder))
        return false;
    const std::size_t at = request.payload.size() - 6;
    // Tested before the cast, so `change` stays untouched on a refusal. `dataFolder` has already
    // been overwritten by then, so callers must not use it after false.
    if (request.payload[at] >= kSettingCount) return false;
    change.setting = static_cast<Setting>(request.payload[at]);
    change.stage = request.payload[at + 1];
    change.value = os::GetLe32s(request.payload, at + 2);
    return true;
}

os::LocalRequest StoreRequest::StatusRequest(const std::string& dataFolder) {
    return FolderRequest(kRequestStatus, dataFolder);
}

bool StoreRequest::ParseStatusRequest(const os::LocalRequest& request, std::string& dataFolder) {
    return request.kind == kRequestStatus && ReadFolder(request.payload, 0, dataFolder);
}

os::LocalReply StoreRequest::StatusReply(const Status& status) {
    os::LocalReply reply;
    // ParseStatus reads these flags by position, so their order here is part of the format.
    for (bool up : {status.cable, status.receiver, status.receiver4k, status.bluetooth})
        reply.payload.push_back(up ? 1 : 0);
    Append32(reply.payload, static_cast<std::uint32_t>(status.battery));
    Append32(reply.payload, static_cast<std::uint32_t>(status.currentIndex));
    reply.payload.insert(reply.payload.end(), status.currentName.begin(), status.currentName.end());
    return reply;
}

bool StoreRequest::ParseStatus(const os::LocalReply& reply, Status& out) {
    const std::vector<std::uint8_t>& p = reply.payload;
    // Exactly 12 bytes is enough and gives an empty name.
    if (reply.status != os::kLocalOk || p.size() < kStatusName) return false;
    out.cable = p[0] != 0;
    out.receiver = p[1] != 0;
    out.receiver4k = p[2] != 0;
    out.bluetooth = p[3] != 0;
    const std::uint32_t battery = os::GetLe32(p, kStatusBattery);
    // The range is tested on the unsigned value, so a level sent as -1 arrives as 4294967295 and
    // reads as 0.
    out.battery = battery >= 1 && battery <= 100 ? static_cast<int>(battery) : 0;
    out.currentIndex = os::GetLe32(p, kStatusIndex);
    out.currentName.assign(p.begin() + kStatusName, p.end());
    return true;
}

os::LocalReply StoreRequest::ImportedReply(const Imported& imported) {
    os::LocalReply reply;
    Append32(reply.payload, static_cast<std::uint32_t>(imported.profileIndex));
    Append32(reply.payload, static_cast<std::uint32_t>(imported.macrosAdded));
    reply.payload.insert(reply.payload.end(), imported.name.begin(), imported.name.end());
    return reply;
}

bool StoreRequest::ParseImported(const os::LocalReply& reply, Imported& out) {
    // The status is tested first, so `out` keeps its contents when the answer is another status.
    return reply.status == os::kLocalOk && ParseImportedPayload(reply, out);
}

bool StoreRequest::ParseImportedPayload(const os::LocalReply& reply, Imported& out) {
    // The status is not looked at here, so a caller that cares must test it itself. Eight bytes
    // alone are accepted, with an empty name.
    if (reply.payload.size() < kReplyName) return false;
    out.profileIndex = os::GetLe32(reply.payload, kReplyIndex);
    out.macrosAdded = static_cast<int>(os::GetLe32(reply.payload, kReplyMacros));
    out.name.assign(reply.payload.begin() + kReplyName, reply.payload.end());
    return true;
}

bool StoreRequest::SameFolder(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    // Appending an empty path ends both spellings with a separator, so "/a/b" and "/a/b/" go in
    // alike. The weak form also accepts a folder that does not exist yet.
    const auto ca = std::filesystem::weakly_canonical(std::filesystem::path(a) / "", ea);
    const auto cb = std::filesystem::weakly_canonical(std::filesystem::path(b) / "", eb);
    // A path that cannot be resolved matches nothing, not even an identical spelling.
    return !ea && !eb && ca == cb;
}

}  // namespace device
