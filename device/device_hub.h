// SPDX-License-Identifier: MIT
// The device hub: the device stack of the program, owned in one place for the whole run. The
// device page and the main window reach the mouse only through it, and it tells the UI thread
// what happens through one HubView.
//
// Owns: the driver library (the cable route), the link flags and the link state, the report
// channel and the worker thread that applies and reads back, the profile list with the
// profile store, the macro store, and the three receiver listeners, which hand their status
// reports to the link state on the UI thread and their command handles to the route handles
// of Links(), and the Bluetooth LE link, which hands the mouse's notifications and the
// read-back answer to the link state and the worker on the UI thread. Plug points: a test may
// give its own Bluetooth stack (Options::gatt) or its own Bluetooth route (Options::bluetooth,
// its link changes then taken through SetBleHooks).
//
// Lock policy:
// - The state lock, State().mutex, guards the current record, the device copy, `writeAll`,
//   the section marks, and the profile list with its header and the current index. The UI
//   thread changes any of them only while holding it; as no other thread changes them, its
//   own reads need no lock. Other threads read and write them only while holding it. It is
//   held for copies, comparisons and parsing, never across device or file I/O, a sleep, or
//   a call into the view.
// - A save copies only the current record. The other records are written from the list
//   itself: while a save reads them, an edit of one changes a copy put in its place
//   (WritableLocked), and a removed one is kept until the save ends.
// - The save lock (private) orders the writes of pro.data. It is taken only after the state
//   lock has been released, so a slow disk holds up another save and nothing else. An import
//   holds it across the write of both stores and takes the state lock inside it for its copies
//   only (the current record's, as a save takes it); nothing takes the save lock while holding the
//   state lock.
// - The link flags are atomic words. The route handles are shared: a thread that uses one
//   keeps its own reference for the whole operation, so an unplug cannot close it under the
//   worker.
// - The listeners' reader threads read only their own status handles and hand what they read
//   to the UI thread; they are stopped and joined before the listeners' tables are rebuilt or
//   released, and before the link state goes.
//
// Life, on the UI thread: construct; Initialise once the main window exists; LoadStores and
// StartLinks when the page starts; Stop (also run by the destructor) ends the worker and the
// listeners' readers, closes the cable device and its monitor and unloads the driver library.
// The view and the main window outlive the hub's use of them, which ends with Stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/apply_worker.h"
#include "device/ble_link.h"
#include "device/ble_write.h"
#include "device/device_state.h"
#include "device/hub_view.h"
#include "device/hub_worker_host.h"
#include "device/link_flags.h"
#include "device/link_state.h"
#include "device/receiver_listener.h"
#include "device/report_channel.h"
#include "macro/macro_store.h"
#include "model/profile_store.h"
#include "os/clock.h"
#include "os/gatt_client.h"
#include "os/message.h"
#include "os/message_queue.h"
#include "platform/driver_library.h"

namespace device {

class DeviceHub {
  public:
    // Writes the profile list and its header to pro.data; true when written.
    using ProfileWriter =
        std::function<bool(model::ProfileRecords records, const model::StoreHeader& header)>;

    struct Options {
        std::string dataFolder;    // the Data folder, ending in '/'; empty: os::GetDataFolder()
        std::string driverFolder;  // where the driver library is; empty: the application folder
        os::Clock* clock =
            nullptr;  // the worker's waits, the animation; nullptr: the process clock
        // The apply and read-back thread. Tests that step a virtual clock by hand and do not
        // look at the mouse may go without it, so that no read-back moves their clock.
        bool worker = true;
        // How pro.data is written; empty: the profile store of the Data folder.
        ProfileWriter writeProfiles;
        // The Bluetooth LE route of the report channel in place of the hub's own Bluetooth
        // link; nullptr: the hub's link, on `gatt`.
        BleWrite* bluetooth = nullptr;
        // The Bluetooth stack the hub's link goes through; nullptr: BlueZ on the system bus,
        // reached only once the mouse shows up over Bluetooth.
        os::GattClient* gatt = nullptr;
        // The receiver listeners' reader threads; without them a test polls by hand through
        // ListenerOf(...)->ReadStatusReport.
        bool receiverReaders = true;
    };

    DeviceHub();
    explicit DeviceHub(Options options);
    ~DeviceHub();
    DeviceHub(const DeviceHub&) = delete;
    DeviceHub& operator=(const DeviceHub&) = delete;

    // Binds the hub to the main window, which receives its messages and runs its timers, and
    // to the view; starts the worker thread when `uiQueue` (the UI thread's queue, to hand the
    // worker's results to) is given and Options::worker is set; loads the driver library.
    void Initialise(os::WindowHandle mainWindow, HubView& view, os::MessageQueue* uiQueue);
    // What LoadStores found.
    struct StoreLoad {
        model::ProfileStore::LoadResult profiles = model::ProfileStore::LoadResult::kLoaded;
        bool macrosUnreadable = false;
        // Copies of stores whose length was damaged, kept before a repaired one replaces them.
        std::string profilesKeptAside;
        std::string macrosKeptAside;
        // A store is there but cannot be read: it is not saved over for this run, and the
        // user must be told.
        bool AnyUnreadable() const {
            return macrosUnreadable || profiles == model::ProfileStore::LoadResult::kUnreadable;
        }
    };

    // Finishes or removes what a save killed at the last run left in the stores' folder, then
    // loads the profile store and the macro store and makes the stored selection current,
    // with everything to be written at the next apply. `addProfileText`: the language text of
    // "add_profile_text", for a profile that has to be created. The caller owns the Data
    // folder (its lock) or is alone with it.
    StoreLoad LoadStores(std::u16string_view addProfileText);
    const StoreLoad& LastLoad() const { return lastLoad_; }
    // Until LoadStores ran, nothing is saved: SaveProfiles and the imports refuse.
    bool StoresLoaded() const { return storesLoaded_; }
    // The Data folder whose stores the hub owns, ending in '/'.
    const std::string& DataFolder() const { return dataFolder_; }
    // Opens the cable route and checks for the mouse over Bluetooth; the link state posts
    // 1290 when done. After Initialise.
    void StartLinks();
    // Ends what Initialise started; idempotent.
    void Stop();
    // The first step of Stop: the worker ends (a running apply finishes, unless CutWorkShort
    // came first, and the saves it was asked for run), then the waits of SaveSoon still open
    // learn from a last save whether their change is on disk. The receiver listeners go on
    // reading, so that the acknowledgements of the apply's last reports still arrive.
    void StopWorker();
    // At an end signal: the worker's apply stops after the report in flight (ApplyWorker::
    // CutShort), so that StopWorker does not keep the program for the rest of it.
    void CutWorkShort();

    // What the main window hands on: the driver library's event word, device-interface
    // arrival and removal, the link timers (592, 595-598; false for another id).
    void OnDriverEvent(std::uint32_t word);
    // The driver library's messages 1619 (kMsgDriverEvent) and 1620 (kMsgDriverAttach) as they
    // arrive, decoded into the event word; false for any other message.
    bool OnDriverMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam);
    void OnDeviceInterfaceChange(std::uint32_t kind, std::string_view name);
    bool OnTimer(std::uintptr_t id);
    // Whether the main window is shown (visible and not minimised); the charging animation
    // runs only while it is.
    void SetWindowShown(bool shown);
    // What the receiver listeners hand on (see LinkState).
    void OnNotification(Route route, std::uint16_t event, std::uint16_t value);
    void OnReport4kB(std::span<const std::uint8_t> report);
    void SetBleHooks(LinkState::BleHooks hooks);
    // (Re)opens the 2.4 GHz receiver's listener, and the 4K receiver's two listeners; at the
    // start once hidapi is initialised, and after the receiver arrives. The listeners exist
    // once Initialise was given the UI thread's queue; before, these do nothing.
    void OpenReceiverListener();
    void OpenReceiver4kListeners();
    // A removed device interface, its name in upper case: the 2.4 GHz receiver's listener and
    // then the 4K receiver's first one empty what they held of it.
    void OnReceiverRemoved(std::string_view name);
    // Shut-down: no listener reads any more, and every reader has been joined. Stop runs it
    // too; the listeners' slots are let go with the hub.
    void StopListeners();
    // Called on the UI thread when a listener accepts its receiver or a linked report arrives:
    // the device tab may show.
    void SetReceiverTabHook(std::function<void()> hook) { receiverTab_ = std::move(hook); }
    // Every battery report of the mouse (LinkState::SetBatteryHook); before Start.
    void SetBatteryHook(BatteryHook hook) { battery_ = std::move(hook); }
    using Listener = device::Listener;
    // nullptr before Initialise had a queue.
    ReceiverListener* ListenerOf(Listener which);
    // The hub's Bluetooth LE link; nullptr before Initialise had a queue, or when a test gave
    // its own route.
    BleLink* Bluetooth() { return ble_.get(); }

    // Hands an apply (kRequestApply) or read-back request to the worker; dropped while no
    // worker runs. An apply request joins one that waits in the worker's queue and has not
    // begun (ApplyWorker::RequestApply). Any thread.
    void RequestWorker(os::WParam request, os::LParam lParam = 0);
    // Calls `done` on the UI thread once the apply that carries the changes made so far has
    // ended (the next apply to begin), with whether it wrote every report. With false: at once
    // while no worker runs, and at StopWorker when that apply had not ended or its end was not
    // handed over yet. A request the worker drops (no route) ends it as well.
    void AfterNextApply(std::function<void(bool reachedMouse)> done);
    // The worker thread's queue for thread message 1616; 0 while no worker runs.
    os::QueueId WorkerQueue() const { return worker_ ? worker_->Queue() : 0; }
    // The worker, on the hub's routes; nullptr while none runs. A caller that hands the worker
    // no request may run its Apply and ReadBack on a thread of its own and read their results
    // (varokctl does so while its UI thread serves the receivers' reports).
    ApplyWorker* Worker() { return worker_.get(); }
    // The route the worker's reports take now, as its report channel picks it; nullopt while
    // none carries reports or no worker runs.
    std::optional<Route> ReportRoute() const {
        return channel_ ? channel_->ReportRoute() : std::nullopt;
    }

    // Writes the profile list and its header to pro.data on the calling thread, whatever the
    // file holds (the save at the end puts back even a file that went). Under the
    // state lock it copies only the current record, which is edited in place; the others are
    // written from the list, whose edits leave alone a record that a save reads. Of saves
    // that overlap, the last copy taken is the one the file keeps. True when written (or when
    // a later copy was written instead, or the file holds all of it already); false, with
    // nothing written, before LoadStores. Any thread.
    bool SaveProfiles();
    // Saves on the worker thread, so that the UI thread never waits for the disk: one save
    // for every request made before it begins, which writes nothing when the file holds the
    // list already. `done`, when given, is called on the UI
    // thread once a save that holds every change made so far has ended, with whether it
    // reached the disk; at StopWorker at the latest, after the last save. Without a worker it
    // all happens at once, on the calling thread. UI thread.
    void SaveSoon(std::function<void(bool saved)> done = {});

    // Edits of the profile list, on the UI thread. Each changes the list, the current index
    // and the current record together under the state lock, so that they always agree; none
    // saves pro.data unless it says so (the apply that the page requests next saves it).
    //
    // Makes profile `index` current, with every section to be written at the next apply.
    // False when there is no such profile.
    bool SelectProfile(std::size_t index);
    // Appends a factory profile named `name` (at most 99 characters kept) and makes it current;
    // its index.
    std::size_t AddProfile(std::u16string_view name);
    // Removes the current profile and makes the one that took its place current (the new last
    // one when it was the last). False, with nothing removed, while it is the only one.
    bool DeleteCurrentProfile();
    // Renames the current profile and saves pro.data at once; false when the save failed.
    bool RenameCurrentProfile(std::u16string_view name);
    // Appends the profile of a .pro file as ImportProfileRecord does. Not imported when the
    // file holds less than one record.
    model::ProfileStore::ImportResult ImportProfile(const std::string& path);
    // Appends `profile` under a unique name, with a macro for each of its macro buttons, saves
    // pro.data and macro.data as one and makes the new profile current, every section to be
    // written at the next apply. When the profile is refused (the result's `refused` says
    // why: it breaks a rule an edit must keep) or the stores cannot both be saved (a full
    // disk, a store found unreadable) nothing changes, in memory, on disk or in the mouse, and
    // the result is not imported. The caller refreshes the page and asks for the apply, as
    // after a selection.
    model::ProfileStore::ImportResult ImportProfileRecord(const model::ProfileSettings& profile);
    // A profile's name for as long as it stays in the list, never given to another: what a
    // dialog opened for one profile hands its result to, whichever is current when it closes.
    // 0 names none.
    using ProfileId = std::uint64_t;
    // The current profile's; 0 when there is none. UI thread.
    ProfileId CurrentProfileId() const;
    enum class ProfileEdit {
        kGone,     // no profile of that id is left; nothing ran
        kRefused,  // `edit` said no: it changed nothing
        kCurrent,  // edited, and it is the current profile: the next apply writes it
        kOther,    // edited, and it is not current: the mouse does not hold it, the store does
    };
    // A copy of profile `id`, taken under the state lock; false when it is gone.
    bool CopyProfile(ProfileId id, model::ProfileSettings& out);
    // Removes profile `id`: kCurrent when it was the current one, which DeleteCurrentProfile
    // replaces then; kOther when the current one stays (pro.data is not saved); kRefused, with
    // nothing removed, while it is the only one.
    ProfileEdit DeleteProfile(ProfileId id);
    // Profile `id` back to factory settings (its name kept); when it is the current one
    // (kCurrent), every section is to be written at the next apply.
    ProfileEdit RestoreProfile(ProfileId id);
    // Runs `edit` on profile `id` under the state lock; `edit` returns false to refuse, having
    // changed nothing. The caller asks for the apply (kCurrent) or saves pro.data (kOther).
    // UI thread.
    ProfileEdit EditProfile(ProfileId id, const std::function<bool(model::ProfileSettings&)>& edit);
    // A button that RebindMacroButtons sent back to its factory function.
    struct ButtonReset {
        std::size_t profile = 0;  // its index in the profile list
        std::size_t button = 0;   // 0-based
    };
    struct MacroRebind {
        // A button of the current profile was visited: its captions and the mouse need the
        // change.
        bool currentVisited = false;
        // In profile order, each profile's buttons in ascending order.
        std::vector<ButtonReset> reset;
    };
    // After the macro list has been edited: in every profile, each of buttons 1-12 whose
    // function is a macro takes that macro's name and steps again (found by name, without
    // regard to case), or goes back to its factory function when no macro of its name is left.
    // A button with any other function is left as it is, whatever macro copy it still holds
    // from an earlier binding.
    MacroRebind RebindMacroButtons();

    // The battery's charge in percent (1-100) as the mouse last reported it on any route; 0
    // while none has.
    int BatteryLevel() const;
    // Whether a route reaches the mouse, as last published by the link state (`anyLink`).
    bool AnyLink() const { return links_.anyLink != 0; }
    LinkFlags& Links() { return links_; }
    const LinkFlags& Links() const { return links_; }
    DeviceState& State() { return state_; }
    // UI thread; changed only under the state lock.
    const model::ProfileList& Profiles() const { return profiles_; }
    std::size_t CurrentIndex() const { return currentIndex_; }
    macro::MacroStore& Macros() { return macros_; }

  private:
    void StartWorker(os::MessageQueue& uiQueue, os::Clock& clock);
    void MakeBluetoothLink(os::MessageQueue& uiQueue);
    BleWrite& BluetoothRoute();
    void MakeListeners(os::MessageQueue& uiQueue);
    // An apply ended (HubWorkerHost): the waits it settles are told.
    void OnApplyEnded(std::uint64_t number, bool reachedMouse);

    // What a save writes: the list's records in order, of which the current one is a copy
    // (it is edited in place), and the header.
    struct SaveSnapshot {
        std::vector<const model::ProfileSettings*> records;
        std::shared_ptr<const model::ProfileSettings> current;
        model::StoreHeader header;
    };
    struct SaveEnd {
        std::uint64_t number = 0;  // the copy's, as saveTaken_ counts them
        bool written = false;
    };
    // Where profile `id` is in the list; the list's size when it is not. Under the state lock.
    std::size_t IndexOfLocked(ProfileId id) const;
    // Profile `index`, to be changed by the caller: while a save reads the list, the list takes
    // a copy to change and the save's record stays until it ends (the current record, which
    // each save copies, is changed in place). Marks the list as changed. Under the state lock.
    model::ProfileSettings& WritableLocked(std::size_t index);
    // Makes profile `index` current, with every section to be written at the next apply;
    // under the state lock.
    void SelectLocked(std::size_t index);
    // A record taken out of the list, freed unless a save under way still reads it. Under the
    // state lock.
    void RetireLocked(std::unique_ptr<model::ProfileSettings> removed);
    // Whether pro.data may lack something of the list; under the state lock.
    bool SaveDueLocked() const;
    // Takes the records and the header a save writes, the save counted as under way until
    // ReleaseRecordsLocked; under the state lock.
    void TakeRecordsLocked(SaveSnapshot& snapshot);
    void ReleaseRecordsLocked();
    // TakeRecordsLocked, for a save of all of it: the file will hold the list.
    void SnapshotLocked(SaveSnapshot& snapshot);
    // Writes to pro.data; under the save lock.
    bool WriteProfilesLocked(model::ProfileRecords records, const model::StoreHeader& header);
    // Writes the list as it is now over what an import wrote; under the save lock.
    void WriteLatestLocked();
    // One save, on the calling thread; `fromQueue`: the one SaveSoon asked the worker for.
    // Unless `always`, nothing is written when the file holds the list already.
    SaveEnd Save(bool fromQueue, bool always);
    // The worker's saves (thread message 1617, and after each apply and read-back).
    void SaveOnWorker();
    // A save ended (HubWorkerHost, UI thread): the waits it settles are told.
    void OnSaveEnded(std::uint64_t number, bool written);
    // When the worker has ended: the last save, and every wait still open told of it.
    void SaveAtWorkerEnd();

    Options options_;
    std::string dataFolder_;
    StoreLoad lastLoad_;
    os::WindowHandle mainWindow_ = 0;
    HubView* view_ = nullptr;

    DeviceState state_;
    LinkFlags links_;
    model::ProfileStore store_;
    model::StoreHeader header_;
    model::ProfileList profiles_;
    std::size_t currentIndex_ = 0;
    // Under the state lock, one per profile of the list, in its order.
    std::vector<ProfileId> ids_;
    ProfileId lastId_ = 0;
    bool storesLoaded_ = false;  // under the state lock
    // Under the state lock: whether anything but the current record changed since the last
    // save took its copy, and that copy of the current record with its id, so that a save
    // that would write what the file holds writes nothing.
    bool listChanged_ = true;
    std::shared_ptr<const model::ProfileSettings> savedCurrent_;
    ProfileId savedCurrentId_ = 0;
    // Under the state lock: saves that read the list's records now, and the records taken
    // out of the list (or replaced by a copy to change) meanwhile, freed when none is left.
    int savesInFlight_ = 0;
    model::ProfileList retired_;
    // Under the state lock: a save waits in the worker's queue (SaveSoon).
    bool saveQueued_ = false;
    // Waits for a save: the number of the copy that settles each (SaveSoon). UI thread.
    struct SaveWait {
        std::uint64_t save = 0;
        std::function<void(bool saved)> done;
    };
    std::vector<SaveWait> saveWaits_;
    macro::MacroStore macros_;

    // Save lock: see above. `saveTaken_` counts saves begun (under the state lock),
    // `saveWritten_` the newest copy written.
    std::mutex saveMutex_;
    std::uint64_t saveTaken_ = 0;
    std::uint64_t saveWritten_ = 0;

    platform::DriverLibrary driver_;
    std::unique_ptr<LinkState> link_;
    // Fails every write while there is no Bluetooth link (no UI queue to hand its
    // notifications to).
    BleWrite noBluetooth_;
    std::unique_ptr<os::GattClient> ownGatt_;
    std::unique_ptr<BleLink> ble_;
    std::unique_ptr<ReportChannel> channel_;
    std::unique_ptr<HubWorkerHost> workerHost_;
    std::unique_ptr<ApplyWorker> worker_;
    // One flag for all listeners: set at shut-down, after which no reader reads.
    std::atomic<bool> listenersStopping_{false};
    std::function<void()> receiverTab_;
    BatteryHook battery_;
    // Waits for an apply: the number of the apply that settles each (AfterNextApply).
    struct ApplyWait {
        std::uint64_t apply = 0;
        std::function<void(bool reachedMouse)> done;
    };
    std::vector<ApplyWait> applyWaits_;
    std::unique_ptr<ReceiverListener> wirelessListener_;
    std::unique_ptr<ReceiverListener> wireless4kListenerA_;
    std::unique_ptr<ReceiverListener> wireless4kListenerB_;
};

}  // namespace device
