// SPDX-License-Identifier: MIT
#include "app/store_request_server.h"

#include <mutex>

#include "os/text.h"
#include "os/trace.h"

namespace app {

// Answers requests about the profile store that come in over the local socket: status, a changed
// setting, a selected profile and an imported one. Serve chooses by the request's kind; each path
// parses first, then compares the caller's folder with the hub's, and only then reads or changes
// the store. The paths that change it also refuse when the last load left something unreadable.
// Setting and selection both end in Saved, which builds the reply and marks what it has to wait
// for.
os::LocalReply StoreRequestServer::ServeStatus(const device::DeviceHub& hub,
                                               const os::LocalRequest& request) {
    std::string folder;
    if (!device::StoreRequest::ParseStatusRequest(request, folder))
        return {device::kStoreBadRequest, {}};
    if (!device::StoreRequest::SameFolder(folder, hub.DataFolder()))
        return {device::kStoreOtherDataFolder, {}};
    const device::LinkFlags& links = hub.Links();
    device::StoreRequest::Status status;
    status.cable = device::IndicatorUp(links, device::Indicator::kWired);
    status.receiver = device::IndicatorUp(links, device::Indicator::kWireless);
    status.receiver4k = device::IndicatorUp(links, device::Indicator::kWireless4k);
    status.bluetooth = device::IndicatorUp(links, device::Indicator::kBluetooth);
    status.battery = hub.BatteryLevel();
    status.currentIndex = hub.CurrentIndex();
    // With no profiles, or an index past the end, the name is left unset rather than read out of
    // range.
    if (status.currentIndex < hub.Profiles().size())
        status.currentName = os::Utf16ToUtf8(hub.Profiles()[status.currentIndex]->Name());
    return device::StoreRequest::StatusReply(status);
}

// `index` is used unchecked, so callers come here only once the hub has a profile there: ServeSet
// after finding a current one, ServeSelect after SelectProfile accepted the number. The 0 in the
// reply is the count of added macros, which neither of them changes.
StoreRequestServer::Served StoreRequestServer::Saved(device::DeviceHub& hub, std::size_t index) {
    Served served;
    served.changed = true;
    served.reply = device::StoreRequest::ImportedReply(
        {index, 0, os::Utf16ToUtf8(hub.Profiles()[index]->Name())});
    // The caller is told it is done only once a kill can no longer lose it: the answer waits
    // for the save that holds the change, which the worker makes once for a burst of them.
    served.afterSave = true;
    // With no link up there is no apply to wait for. The change still stands and the reply still
    // waits for the save; only its status tells the caller that the mouse was not reached.
    if (!hub.Links().AnyRouteUp()) {
        served.reply.status = device::kStoreNoRoute;
    } else {
        served.afterApply = true;
    }
    return served;
}

StoreRequestServer::Served StoreRequestServer::ServeSet(device::DeviceHub& hub,
                                                        const os::LocalRequest& request) {
    std::string folder;
    device::SettingChange change;
    if (!device::StoreRequest::ParseSetSetting(request, folder, change))
        return {{device::kStoreBadRequest, {}}};
    if (!device::StoreRequest::SameFolder(folder, hub.DataFolder()))
        return {{device::kStoreOtherDataFolder, {}}};
    if (hub.LastLoad().AnyUnreadable()) return {{device::kStoreUnreadable, {}}};
    device::DeviceState& state = hub.State();
    {
        // One lock spans the check and the write, so the profile cannot change between them. It is
        // released before Saved goes back to the hub.
        std::lock_guard lock(state.mutex);
        if (state.current == nullptr || !change.FitsIn(*state.current))
            return {{device::kStoreBadValue, {}}};
        // The apply that the page asks for next finds the change against the device copy,
        // as after an edit of its own.
        change.ApplyTo(*state.current);
    }
    os::Trace("setting changed through the socket\n");
    return Saved(hub, hub.CurrentIndex());
}

// Ends like ServeSet, but the index comes from the request, and SelectProfile's answer is what
// makes it fit for use in Saved.
StoreRequestServer::Served StoreRequestServer::ServeSelect(device::DeviceHub& hub,
                                                           const os::LocalRequest& request) {
    std::string folder;
    std::size_t index = 0;
    if (!device::StoreRequest::ParseSelect(request, folder, index))
        return {{device::kStoreBadRequest, {}}};
    if (!device::StoreRequest::SameFolder(folder, hub.DataFolder()))
        return {{device::kStoreOtherDataFolder, {}}};
    if (hub.LastLoad().AnyUnreadable()) return {{device::kStoreUnreadable, {}}};
    // A refused index returns here, before anything is reported as changed.
    if (!hub.SelectProfile(index)) return {{device::kStoreNoSuchProfile, {}}};
    // As a click in the page's list: the page shows it, and the apply it asks for writes it
    // to the mouse.
    os::Trace("profile selected through the socket\n");
    return Saved(hub, index);
}

// A kind that is none of the four gets kLocalUnsupported before any parsing. The import is handled
// in this body, after the others have branched off.
StoreRequestServer::Served StoreRequestServer::Serve(device::DeviceHub& hub,
                                                     const os::LocalRequest& request) {
    if (request.kind == device::kRequestSelectProfile) return ServeSelect(hub, request);
    if (request.kind == device::kRequestStatus) return {ServeStatus(hub, request)};
    if (request.kind == device::kRequestSetSetting) return ServeSet(hub, request);
    if (request.kind != device::kRequestImportProfile) return {{os::kLocalUnsupported, {}}};
    std::string folder;
    model::ProfileSettings profile;
    if (!device::StoreRequest::ParseImport(request, folder, profile))
        return {{device::kStoreBadRequest, {}}};
    if (!device::StoreRequest::SameFolder(folder, hub.DataFolder()))
        return {{device::kStoreOtherDataFolder, {}}};
    if (hub.LastLoad().AnyUnreadable()) return {{device::kStoreUnreadable, {}}};
    const model::ProfileStore::ImportResult result = hub.ImportProfileRecord(profile);
    // Tested before `imported`, so that a profile turned down for its values is reported as
    // kStoreBadValue and kStoreNotSaved is left for the other failures.
    if (!result.refused.empty()) return {{device::kStoreBadValue, {}}};
    if (!result.imported) return {{device::kStoreNotSaved, {}}};
    os::Trace("profile imported through the socket\n");
    // Built here rather than through Saved: the import reports its own failure above, and the
    // reply carries the real number of macros added and the index the store gave the profile.
    return {device::StoreRequest::ImportedReply(
                {result.profileIndex, result.macrosAdded,
                 os::Utf16ToUtf8(hub.Profiles()[result.profileIndex]->Name())}),
            true};
}

}  // namespace app
