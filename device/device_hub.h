// The device hub: the device stack of the program, owned in one place for the whole run. The
// device page and the main window reach the mouse only through it, and it tells the UI thread
// what happens through one HubView.
//
// Owns: the driver library (the cable route), the link flags and the link state, the report
// channel and the worker thread that applies and reads back, the profile list with the
// profile store, and the macro store. Plug points: the receiver listeners hand their status
// reports to OnNotification and OnReport4kB on the UI thread and their command handles to the
// route handles of Links(); a Bluetooth transport writes through the BleWrite given in
// Options and takes its link changes through SetBleHooks.
//
// Lock policy:
// - The state lock, State().mutex, guards the current record, the device copy, `writeAll`,
//   the section marks, and the profile list with its header and the current index. The UI
//   thread changes any of them only while holding it; as no other thread changes them, its
//   own reads need no lock. Other threads read and write them only while holding it. It is
//   held for copies, comparisons and parsing, never across device or file I/O, a sleep, or
//   a call into the view.
// - The save lock (private) orders the writes of pro.data. It is taken only after the state
//   lock has been released, so a slow disk holds up another save and nothing else.
// - The link flags are atomic words. The route handles are shared: a thread that uses one
//   keeps its own reference for the whole operation, so an unplug cannot close it under the
//   worker.
//
// Life, on the UI thread: construct; Initialise once the main window exists; LoadStores and
// StartLinks when the page starts; Stop (also run by the destructor) ends the worker, closes
// the cable device and its monitor and unloads the driver library. The view and the main
// window outlive the hub's use of them, which ends with Stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "device/apply_worker.h"
#include "device/ble_write.h"
#include "device/device_state.h"
#include "device/hub_view.h"
#include "device/hub_worker_host.h"
#include "device/link_flags.h"
#include "device/link_state.h"
#include "device/report_channel.h"
#include "macro/macro_store.h"
#include "model/profile_store.h"
#include "os/clock.h"
#include "os/message.h"
#include "os/message_queue.h"
#include "platform/driver_library.h"

namespace device {

class DeviceHub {
  public:
    // Writes the profile list and its header to pro.data; true when written.
    using ProfileWriter =
        std::function<bool(const model::ProfileList& list, const model::StoreHeader& header)>;

    struct Options {
        std::string dataFolder;      // the Data folder, ending in '/'; empty: os::GetDataFolder()
        std::string driverFolder;    // where the driver library is; empty: the application folder
        os::Clock* clock = nullptr;  // the cable's settle wait; nullptr: the process clock
        // The apply and read-back thread. Tests that step a virtual clock by hand and do not
        // look at the mouse may go without it, so that no read-back moves their clock.
        bool worker = true;
        // How pro.data is written; empty: the profile store of the Data folder.
        ProfileWriter writeProfiles;
        // The Bluetooth LE route of the report channel; nullptr: none, every write fails.
        BleWrite* bluetooth = nullptr;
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
    // Loads the profile store and the macro store and makes the stored selection current,
    // with everything to be written at the next apply. `addProfileText`: the language text of
    // "add_profile_text", for a profile that has to be created.
    void LoadStores(std::u16string_view addProfileText);
    // Opens the cable route and checks for the mouse over Bluetooth; the link state posts
    // 1290 when done. After Initialise.
    void StartLinks();
    // Ends what Initialise started; idempotent.
    void Stop();

    // What the main window hands on: the driver library's event word, device-interface
    // arrival and removal, the link timers (592, 595-598; false for another id).
    void OnDriverEvent(std::uint32_t word);
    void OnDeviceInterfaceChange(std::uint32_t kind, std::string_view name);
    bool OnTimer(std::uintptr_t id);
    // What the receiver listeners hand on (see LinkState).
    void OnNotification(Route route, std::uint16_t event, std::uint16_t value);
    void OnReport4kB(std::span<const std::uint8_t> report);
    void SetBleHooks(LinkState::BleHooks hooks);
    // (Re)opens the 2.4 GHz receiver's listener, and the 4K receiver's two listeners; at the
    // start once hidapi is initialised, and after the receiver arrives.
    void OpenReceiverListener();
    void OpenReceiver4kListeners();

    // Hands an apply (kRequestApply) or read-back request to the worker; dropped while no
    // worker runs. Any thread.
    void RequestWorker(os::WParam request, os::LParam lParam = 0);
    // The worker thread's queue for thread message 1616; 0 while no worker runs.
    os::QueueId WorkerQueue() const { return worker_ ? worker_->Queue() : 0; }

    // Copies the profile list and its header under the state lock and writes the copy after
    // releasing it. Of saves that overlap, the last copy taken is the one the file keeps.
    // True when written (or when a later copy was written instead). Any thread.
    bool SaveProfiles();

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

    Options options_;
    os::WindowHandle mainWindow_ = 0;
    HubView* view_ = nullptr;

    DeviceState state_;
    LinkFlags links_;
    model::ProfileStore store_;
    model::StoreHeader header_;
    model::ProfileList profiles_;
    std::size_t currentIndex_ = 0;
    macro::MacroStore macros_;

    // Save lock: see above. `saveTaken_` counts copies (under the state lock), `saveWritten_`
    // the newest copy written.
    std::mutex saveMutex_;
    std::uint64_t saveTaken_ = 0;
    std::uint64_t saveWritten_ = 0;

    platform::DriverLibrary driver_;
    std::unique_ptr<LinkState> link_;
    // Fails every write while no Bluetooth transport is given.
    BleWrite noBluetooth_;
    std::unique_ptr<ReportChannel> channel_;
    std::unique_ptr<HubWorkerHost> workerHost_;
    std::unique_ptr<ApplyWorker> worker_;
};

}  // namespace device
