// SPDX-License-Identifier: MIT
// How the running program carries out the store commands that other tools of its user hand
// it over the single-instance socket (device::StoreRequest): on the hub's stores, so that the
// change is the program's own and no later save of it undoes the change. UI thread only.
#pragma once

#include "device/device_hub.h"
#include "device/store_request.h"
#include "os/single_instance.h"

namespace app {

class StoreRequestServer {
  public:
    struct Served {
        os::LocalReply reply;
        // The profile list or the current profile changed: the page must show the new current
        // profile and apply it.
        bool changed = false;
        // The answer waits for the save that holds the change (DeviceHub::SaveSoon): with
        // kStoreNotSaved when it did not reach the disk.
        bool afterSave = false;
        // The answer waits for the apply that carries the change (DeviceHub::AfterNextApply):
        // `reply` as it goes when that apply writes every report, with kStoreNotWritten when not.
        bool afterApply = false;
    };

    // Carries out `request` on `hub`'s stores and gives the answer. A request for another
    // Data folder than the hub's is answered kStoreOtherDataFolder, one while a store could
    // not be read kStoreUnreadable, and neither changes anything.
    static Served Serve(device::DeviceHub& hub, const os::LocalRequest& request);

  private:
    // A change to the current profile: kStoreBadValue, changing nothing, when it does not fit.
    static Served ServeSet(device::DeviceHub& hub, const os::LocalRequest& request);
    // What the hub knows of the routes, the battery and the current profile; changes nothing.
    static os::LocalReply ServeStatus(const device::DeviceHub& hub,
                                      const os::LocalRequest& request);
    // A select: kStoreNoSuchProfile, changing nothing, when the list has no such profile.
    static Served ServeSelect(device::DeviceHub& hub, const os::LocalRequest& request);
    // A select or set made in memory: answered once saved and as the mouse takes it.
    static Served Saved(device::DeviceHub& hub, std::size_t index);
};

}  // namespace app
