#include "device/store_request.h"

#include <filesystem>
#include <system_error>

#include "os/byte_order.h"

namespace device {

namespace {

constexpr std::size_t kFolderLength = 0;
constexpr std::size_t kFolderText = 4;
constexpr std::size_t kReplyIndex = 0;
constexpr std::size_t kReplyMacros = 4;
constexpr std::size_t kReplyName = 8;

void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    const std::size_t at = out.size();
    out.resize(at + 4);
    os::PutLe32(out, at, value);
}

}  // namespace

os::LocalRequest StoreRequest::ImportProfile(const std::string& dataFolder,
                                             const model::ProfileSettings& profile) {
    os::LocalRequest request;
    request.kind = kRequestImportProfile;
    Append32(request.payload, static_cast<std::uint32_t>(dataFolder.size()));
    request.payload.insert(request.payload.end(), dataFolder.begin(), dataFolder.end());
    const auto bytes = profile.ToBytes();
    request.payload.insert(request.payload.end(), bytes.begin(), bytes.end());
    return request;
}

bool StoreRequest::ParseImport(const os::LocalRequest& request, std::string& dataFolder,
                               model::ProfileSettings& profile) {
    const std::vector<std::uint8_t>& p = request.payload;
    // Every length is checked against what arrived before anything is read by it.
    if (request.kind != kRequestImportProfile || p.size() < kFolderText) return false;
    const std::size_t folderLength = os::GetLe32(p, kFolderLength);
    if (folderLength > p.size() - kFolderText ||
        p.size() - kFolderText - folderLength != model::kProfileSize)
        return false;
    dataFolder.assign(p.begin() + kFolderText, p.begin() + kFolderText + folderLength);
    profile = model::ProfileSettings::FromBytes(
        std::span(p).subspan(kFolderText + folderLength, model::kProfileSize));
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
    if (reply.status != os::kLocalOk || reply.payload.size() < kReplyName) return false;
    out.profileIndex = os::GetLe32(reply.payload, kReplyIndex);
    out.macrosAdded = static_cast<int>(os::GetLe32(reply.payload, kReplyMacros));
    out.name.assign(reply.payload.begin() + kReplyName, reply.payload.end());
    return true;
}

bool StoreRequest::SameFolder(const std::string& a, const std::string& b) {
    std::error_code ea, eb;
    const auto ca = std::filesystem::weakly_canonical(std::filesystem::path(a) / "", ea);
    const auto cb = std::filesystem::weakly_canonical(std::filesystem::path(b) / "", eb);
    return !ea && !eb && ca == cb;
}

}  // namespace device
