// SPDX-License-Identifier: MIT
#include "app/store_request_server.h"

#include <mutex>

#include "os/text.h"
#include "os/trace.h"

namespace app {

os::LocalReply StoreRequestServer::ServeStatus(const device::DeviceHub& hub,
                                               const os::LocalRequest& request) {
    std::string folder;
    if (!device::StoreRequest::ParseStatusRequest(request, folder))
        return {device::kStoreBadRequest, {}};
    if (!device::StoreRequest::SameFolder(folder, hub.DataFolder()))
        return {device::kStoreOtherDataFolder, {}};
    const device::LinkFlags& links = hub.Links();
    device::StoreRequest::Status status;
    status.cable = links.CableUp();
    status.receiver = links.wirelessLink != 0;
    status.receiver4k = links.wireless4kLinkA != 0 || links.wireless4kLinkB != 0;
    status.bluetooth = links.bleLink != 0;
    status.battery = hub.BatteryLevel();
    status.currentIndex = hub.CurrentIndex();
    if (status.currentIndex < hub.Profiles().size())
        status.currentName = os::Utf16ToUtf8(hub.Profiles()[status.currentIndex]->Name());
    return device::StoreRequest::StatusReply(status);
}

os::LocalReply StoreRequestServer::ServeSet(device::DeviceHub& hub, const os::LocalRequest& request,
                                            bool& changed) {
    std::string folder;
    device::SettingChange change;
    if (!device::StoreRequest::ParseSetSetting(request, folder, change))
        return {device::kStoreBadRequest, {}};
    if (!device::StoreRequest::SameFolder(folder, hub.DataFolder()))
        return {device::kStoreOtherDataFolder, {}};
    if (hub.LastLoad().AnyUnreadable()) return {device::kStoreUnreadable, {}};
    device::DeviceState& state = hub.State();
    {
        std::lock_guard lock(state.mutex);
        if (state.current == nullptr || !change.FitsIn(*state.current))
            return {device::kStoreBadValue, {}};
        // The apply that the page asks for next finds the change against the device copy,
        // as after an edit of its own.
        change.ApplyTo(*state.current);
    }
    changed = true;
    os::Trace("setting changed through the socket\n");
    const std::size_t index = hub.CurrentIndex();
    return device::StoreRequest::ImportedReply(
        {index, 0, os::Utf16ToUtf8(hub.Profiles()[index]->Name())});
}

os::LocalReply StoreRequestServer::ServeSelect(device::DeviceHub& hub,
                                               const os::LocalRequest& request, bool& changed) {
    std::string folder;
    std::size_t index = 0;
    if (!device::StoreRequest::ParseSelect(request, folder, index))
        return {device::kStoreBadRequest, {}};
    if (!device::StoreRequest::SameFolder(folder, hub.DataFolder()))
        return {device::kStoreOtherDataFolder, {}};
    if (hub.LastLoad().AnyUnreadable()) return {device::kStoreUnreadable, {}};
    if (!hub.SelectProfile(index)) return {device::kStoreNoSuchProfile, {}};
    // As a click in the page's list: the page shows it, and the apply it asks for writes it
    // to the mouse and saves the new current index.
    changed = true;
    os::Trace("profile selected through the socket\n");
    return device::StoreRequest::ImportedReply(
        {index, 0, os::Utf16ToUtf8(hub.Profiles()[index]->Name())});
}

os::LocalReply StoreRequestServer::Serve(device::DeviceHub& hub, const os::LocalRequest& request,
                                         bool& changed) {
    changed = false;
    if (request.kind == device::kRequestSelectProfile) return ServeSelect(hub, request, changed);
    if (request.kind == device::kRequestStatus) return ServeStatus(hub, request);
    if (request.kind == device::kRequestSetSetting) return ServeSet(hub, request, changed);
    if (request.kind != device::kRequestImportProfile) return {os::kLocalUnsupported, {}};
    std::string folder;
    model::ProfileSettings profile;
    if (!device::StoreRequest::ParseImport(request, folder, profile))
        return {device::kStoreBadRequest, {}};
    if (!device::StoreRequest::SameFolder(folder, hub.DataFolder()))
        return {device::kStoreOtherDataFolder, {}};
    if (hub.LastLoad().AnyUnreadable()) return {device::kStoreUnreadable, {}};
    const model::ProfileStore::ImportResult result = hub.ImportProfileRecord(profile);
    if (!result.refused.empty()) return {device::kStoreBadValue, {}};
    if (!result.imported) return {device::kStoreNotSaved, {}};
    changed = true;
    os::Trace("profile imported through the socket\n");
    return device::StoreRequest::ImportedReply(
        {result.profileIndex, result.macrosAdded,
         os::Utf16ToUtf8(hub.Profiles()[result.profileIndex]->Name())});
}

}  // namespace app
