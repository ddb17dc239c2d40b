#include "app/store_request_server.h"

#include "os/text.h"
#include "os/trace.h"

namespace app {

os::LocalReply StoreRequestServer::Serve(device::DeviceHub& hub, const os::LocalRequest& request,
                                         bool& changed) {
    changed = false;
    if (request.kind != device::kRequestImportProfile) return {os::kLocalUnsupported, {}};
    std::string folder;
    model::ProfileSettings profile;
    if (!device::StoreRequest::ParseImport(request, folder, profile))
        return {device::kStoreBadRequest, {}};
    if (!device::StoreRequest::SameFolder(folder, hub.DataFolder()))
        return {device::kStoreOtherDataFolder, {}};
    if (hub.LastLoad().AnyUnreadable()) return {device::kStoreUnreadable, {}};
    const model::ProfileStore::ImportResult result = hub.ImportProfileRecord(profile);
    if (!result.imported) return {device::kStoreNotSaved, {}};
    changed = true;
    os::Trace("profile imported through the socket\r\n");
    return device::StoreRequest::ImportedReply(
        {result.profileIndex, result.macrosAdded,
         os::Utf16ToUtf8(hub.Profiles()[result.profileIndex]->Name())});
}

}  // namespace app
