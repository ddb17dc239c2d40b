// SPDX-License-Identifier: MIT
#include "device/device_hub.h"

#include <algorithm>
#include <utility>

#include "device/link_messages.h"
#include "device/mouse_probe.h"
#include "os/app_folders.h"
#include "os/trace.h"

namespace device {

namespace {

std::string DataFolderOf(const std::string& given) {
    std::string folder = given.empty() ? os::GetDataFolder() : given;
    // The result ends in '/' unless it is empty: "/data" becomes "/data/". An empty folder stays
    // empty, as a lone '/' would name the root of the file system.
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

// A status report's little-endian word at `at`: the event code at 1, the value at 3.
std::uint16_t Word(std::span<const std::uint8_t> r, std::size_t at) {
    // Low byte first: 34 at `at` and 12 after it (hex) give 0x1234. The index is not checked, so
    // the report must hold at least `at` + 2 bytes; the listeners' sinks read up to byte 4.
    return static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8));
}

}  // namespace

DeviceHub::DeviceHub() : DeviceHub(Options{}) {}

// C++ initialises members in the order the class declares them, whatever the order here:
// `options_` and `dataFolder_` must stay declared before the members built from them.
DeviceHub::DeviceHub(Options options)
    : options_(std::move(options)),
      dataFolder_(DataFolderOf(options_.dataFolder)),
      store_(dataFolder_),
      macros_(dataFolder_) {}

DeviceHub::~DeviceHub() {
    Stop();
}

// The order matters: the worker takes its Bluetooth route when it is made, so the Bluetooth link
// comes first, and the listeners, which report to the link state, come last. Without `uiQueue`
// there is no Bluetooth link, worker or listener, only the driver and the link state.
void DeviceHub::Initialise(os::WindowHandle mainWindow, HubView& view, os::MessageQueue* uiQueue) {
    mainWindow_ = mainWindow;
    view_ = &view;
    os::Clock& clock = options_.clock != nullptr ? *options_.clock : os::ProcessClock();
    if (uiQueue != nullptr) MakeBluetoothLink(*uiQueue);
    if (uiQueue != nullptr && options_.worker) StartWorker(*uiQueue, clock);
    const std::string folder =
        options_.driverFolder.empty() ? os::GetAppFolder() : options_.driverFolder;
    driver_.LoadFrom(folder);
    // A driver library that did not load is passed as null, not as a table of empty entries.
    link_ = std::make_unique<LinkState>(links_, state_, view, mainWindow_,
                                        driver_.IsLoaded() ? &driver_.EntryPoints() : nullptr,
                                        clock, [this] { SaveSoon(); });
    link_->SetBatteryHook(battery_);
    // `ble_` is missing when the options bring their own Bluetooth route or there is no UI queue;
    // hooks then come only through SetBleHooks.
    if (ble_) {
        link_->SetBleHooks({[this](bool up) { ble_->LinkChanged(up); },
                            [this] { return ble_->Registered(); },
                            [this] { return ble_->Register(); }});
    }
    if (uiQueue != nullptr) MakeListeners(*uiQueue);
}

void DeviceHub::MakeBluetoothLink(os::MessageQueue& uiQueue) {
    // A route given in the options replaces the link altogether, and a second call keeps the link
    // already made.
    if (ble_ || options_.bluetooth != nullptr) return;
    os::GattClient* gatt = options_.gatt;
    if (gatt == nullptr) {
        ownGatt_ = os::MakeBluezGattClient();
        gatt = ownGatt_.get();
    }
    BleLink::Sink sink;
    // The sinks look up `link_`, `worker_` and `view_` when they run, not now: the link state and
    // the worker are made after this, and Stop takes them away again.
    sink.notification = [this](std::uint16_t event, std::uint16_t value) {
        if (link_) link_->OnNotification(Route::kBluetooth, event, value);
    };
    sink.answer = [this](std::span<const std::uint8_t> answer) {
        if (worker_) worker_->FinishBleReadBack(answer);
    };
    sink.noAnswer = [this] {
        // Nothing was read: the profile and the device copy stay as they were.
        if (view_ == nullptr) return;
        view_->ShowBusy(BusyIndicator::kQuery, false);
        view_->ShowReadBackOutcome({Route::kBluetooth, {}});
    };
    sink.lost = [this] {
        // Passed on only while the link counts as up, so that a loss noticed after the link went
        // down does not take it down twice.
        if (link_ && links_.bleLink != 0) link_->SetBluetoothLink(false);
    };
    ble_ = std::make_unique<BleLink>(*gatt, uiQueue, std::move(sink));
}

// The route given in the options wins over the link, and `noBluetooth_` stands in when there is
// neither, so callers get an object to call in each case. The channel and the worker are built on
// this reference, which is why Stop ends them before it resets `ble_`.
BleWrite& DeviceHub::BluetoothRoute() {
    if (options_.bluetooth != nullptr) return *options_.bluetooth;
    if (ble_) return *ble_;
    return noBluetooth_;
}

void DeviceHub::MakeListeners(os::MessageQueue& uiQueue) {
    // The three listeners are made together and reset together, so the first one stands for all of
    // them.
    if (wirelessListener_) return;
    // Still raised from an earlier StopListeners when the hub is initialised again, and then the
    // Open calls would do nothing. Lowered before the listeners receive it.
    listenersStopping_ = false;
    auto setLink = [this](Route route, bool up) {
        if (link_) link_->SetRouteLink(route, up);
    };
    auto tab = [this] {
        if (receiverTab_) receiverTab_();
    };
    ReceiverListener::Options options;
    options.readers = options_.receiverReaders;
    wirelessListener_ = std::make_unique<ReceiverListener>(
        WirelessListenerConfig(), links_.configHandle, mainWindow_, uiQueue,
        ReceiverListener::Sink{setLink,
                               [this](std::span<const std::uint8_t> r) {
                                   OnNotification(Route::kReceiver, Word(r, 1), Word(r, 3));
                               },
                               tab},
        listenersStopping_, options);
    wireless4kListenerA_ = std::make_unique<ReceiverListener>(
        Wireless4kListenerAConfig(), links_.wireless4kHandleA, mainWindow_, uiQueue,
        ReceiverListener::Sink{setLink,
                               [this](std::span<const std::uint8_t> r) {
                                   OnNotification(Route::kReceiver4kA, Word(r, 1), Word(r, 3));
                               },
                               tab},
        listenersStopping_, options);
    // Unlike the other two, this listener hands its whole report to the link state instead of an
    // event and a value taken out of it.
    wireless4kListenerB_ = std::make_unique<ReceiverListener>(
        Wireless4kListenerBConfig(), links_.wireless4kHandleB, mainWindow_, uiQueue,
        ReceiverListener::Sink{setLink, [this](std::span<const std::uint8_t> r) { OnReport4kB(r); },
                               tab},
        listenersStopping_, options);
}

void DeviceHub::StartWorker(os::MessageQueue& uiQueue, os::Clock& clock) {
    if (worker_) return;
    BleWrite& ble = BluetoothRoute();
    // Channel and host come before the worker, which is built on both; StopWorker takes them down
    // in the reverse sense, the worker first.
    channel_ = std::make_unique<ReportChannel>(links_, driver_.EntryPoints(), clock, ble);
    workerHost_ = std::make_unique<HubWorkerHost>(
        uiQueue,
        HubWorkerHost::Handlers{
            [this](BusyIndicator which, bool shown) {
                if (view_ != nullptr) view_->ShowBusy(which, shown);
            },
            [this] {
                if (view_ != nullptr) view_->RefreshPage();
            },
            [this] { SaveOnWorker(); },
            [this](bool reachedMouse) {
                if (view_ != nullptr) {
                    view_->ShowApplyOutcome(reachedMouse);
                }
            },
            [this](const ReadBackOutcome& outcome) {
                if (view_ != nullptr) {
                    view_->ShowReadBackOutcome(outcome);
                }
            },
            [this](std::uint64_t number, bool reachedMouse) { OnApplyEnded(number, reachedMouse); },
            [this](std::uint64_t number, bool written) { OnSaveEnded(number, written); }});
    worker_ = std::make_unique<ApplyWorker>(state_, *channel_, links_, ble, *workerHost_,
                                            mainWindow_, clock);
    worker_->Start();
}

void DeviceHub::StopWorker() {
    // The worker may be writing through the driver library: it ends first, then its host,
    // whose window drops what the worker still posted.
    const bool hadWorker = worker_ != nullptr;
    // The worker's destructor waits for its thread to end, so nothing uses the host or the channel
    // when the next two lines free them.
    worker_.reset();
    workerHost_.reset();
    channel_.reset();
    if (hadWorker) SaveAtWorkerEnd();
    // The worker has ended: what its last apply did is known, though its message was dropped.
    std::uint64_t ended = 0;
    bool reached = false;
    {
        std::lock_guard lock(state_.mutex);
        ended = state_.appliesEnded;
        reached = state_.lastApplyReached;
    }
    // The list is emptied before the callbacks run, so that one that calls AfterNextApply does not
    // change the list being walked; with the worker gone it gets false at once. If apply 7 was the
    // last to end and reached the mouse, a wait for 7 gets true and a wait for 8 gets false.
    for (ApplyWait& wait : std::exchange(applyWaits_, {}))
        wait.done(wait.apply == ended && reached);
}

// Must be called before the apply is requested. With 4 applies begun it waits for number 5; called
// after the request, that apply may already have begun as 5, and the wait would be for 6. An apply
// under way is not the one meant, as it may have taken the profile before the latest edit.
void DeviceHub::AfterNextApply(std::function<void(bool reachedMouse)> done) {
    if (!worker_) {
        done(false);
        return;
    }
    std::uint64_t next = 0;
    {
        std::lock_guard lock(state_.mutex);
        next = state_.appliesBegun + 1;
    }
    // The list is used without a lock, so this method, OnApplyEnded and StopWorker belong on the
    // same thread.
    applyWaits_.push_back({next, std::move(done)});
}

void DeviceHub::OnApplyEnded(std::uint64_t number, bool reachedMouse) {
    std::vector<ApplyWait> settled;
    // The settled waits are moved out first and called afterwards, since a callback may add a new
    // wait to `applyWaits_`. When apply 6 ends with waits for 5, 6 and 7, the one for 5 gets
    // false, the one for 6 gets `reachedMouse`, and the one for 7 stays.
    std::erase_if(applyWaits_, [&](ApplyWait& wait) {
        if (wait.apply > number) return false;
        settled.push_back(std::move(wait));
        return true;
    });
    // An earlier apply's end is no word on a later one: only the one it waits for answers.
    for (ApplyWait& wait : settled) wait.done(wait.apply == number && reachedMouse);
}

// Does not wait for the thread; Stop still has to follow, which does.
void DeviceHub::CutWorkShort() {
    if (worker_) worker_->CutShort();
}

// Takes things down from the users to what they use: worker, Bluetooth link, listeners, handles,
// driver, link state. The destructor calls it too, so it must cope with parts that were never made
// or are already gone.
void DeviceHub::Stop() {
    StopWorker();
    // Its subscription ends before the link state and the view it reports to go.
    ble_.reset();
    ownGatt_.reset();
    // The readers hand their reports to the link state: they end before it goes, and the
    // listeners' handles close only after them.
    StopListeners();
    wirelessListener_.reset();
    wireless4kListenerA_.reset();
    wireless4kListenerB_.reset();
    links_.configHandle.Reset();
    links_.wireless4kHandleA.Reset();
    links_.wireless4kHandleB.Reset();
    const platform::DriverEntryPoints& driver = driver_.EntryPoints();
    // Called while the library is still loaded, as the entries point into it. Each is tested
    // because a library may lack it or may not have loaded at all.
    if (driver.Close_FeatureDevice) driver.Close_FeatureDevice();
    if (driver.Close_DevMonitor) driver.Close_DevMonitor();
    // The link state was given a pointer to the driver's entry points, so it goes before the
    // library is unloaded.
    link_.reset();
    driver_.Unload();
    view_ = nullptr;
}

void DeviceHub::StartLinks() {
    if (link_) link_->Start(BluetoothPresent());
}

void DeviceHub::OnDriverEvent(std::uint32_t word) {
    if (link_) link_->OnDriverEvent(word);
}

bool DeviceHub::OnDriverMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) {
    if (message == kMsgDriverEvent) {
        // wParam gives the upper 16 bits and lParam the lower 16: 1 and 2 make 0x00010002. The
        // shift leaves the lower half zero, so ^ joins the halves just as | would.
        OnDriverEvent((static_cast<std::uint32_t>(wParam) << 16) ^
                      (static_cast<std::uint32_t>(lParam) & 0xFFFF));
        return true;
    }
    if (message == kMsgDriverAttach) {
        // This message carries a bare state, turned here into the event words OnDriverEvent takes:
        // 1 attached, 0 detached, anything else "other".
        OnDriverEvent(wParam == 1   ? kEventCableAttached
                      : wParam == 0 ? kEventCableDetached
                                    : kEventCableOther);
        return true;
    }
    return false;
}

void DeviceHub::OnDeviceInterfaceChange(std::uint32_t kind, std::string_view name) {
    if (link_) link_->OnDeviceInterfaceChange(kind, name);
}

bool DeviceHub::OnTimer(std::uintptr_t id) {
    return link_ ? link_->OnTimer(id) : false;
}

void DeviceHub::SetWindowShown(bool shown) {
    if (link_) link_->SetWindowShown(shown);
}

void DeviceHub::OnNotification(Route route, std::uint16_t event, std::uint16_t value) {
    if (link_) link_->OnNotification(route, event, value);
}

void DeviceHub::OnReport4kB(std::span<const std::uint8_t> report) {
    if (link_) link_->OnReport4kB(report);
}

void DeviceHub::SetBleHooks(LinkState::BleHooks hooks) {
    if (link_) link_->SetBleHooks(std::move(hooks));
}

void DeviceHub::OpenReceiverListener() {
    os::Trace("OpenListener 2.4G\n");
    // Once StopListeners has raised the flag, a late request opens nothing, so no new reader
    // starts during the shutdown.
    if (wirelessListener_ && !listenersStopping_) wirelessListener_->OpenListener();
}

void DeviceHub::OpenReceiver4kListeners() {
    os::Trace("OpenListener 4K\n");
    if (!wireless4kListenerA_ || listenersStopping_) return;
    wireless4kListenerA_->OpenListener();
    wireless4kListenerB_->OpenListener();
}

void DeviceHub::OnReceiverRemoved(std::string_view name) {
    if (wirelessListener_) wirelessListener_->OnDeviceRemoved(name);
    if (wireless4kListenerA_) wireless4kListenerA_->OnDeviceRemoved(name);
}

void DeviceHub::StopListeners() {
    // Raised before the first Stop, so that no listener is opened again while the others are still
    // being stopped. The objects remain until Stop resets them.
    listenersStopping_ = true;
    for (ReceiverListener* l :
         {wirelessListener_.get(), wireless4kListenerA_.get(), wireless4kListenerB_.get()})
        if (l != nullptr) l->Stop();
}

// Null before Initialise has made the listeners and after Stop.
ReceiverListener* DeviceHub::ListenerOf(Listener which) {
    switch (which) {
        case Listener::kWireless:
            return wirelessListener_.get();
        case Listener::kWireless4kA:
            return wireless4kListenerA_.get();
        case Listener::kWireless4kB:
            return wireless4kListenerB_.get();
    }
    return nullptr;
}

void DeviceHub::RequestWorker(os::WParam request, os::LParam lParam) {
    if (!worker_) return;
    // An apply goes through RequestApply so that it can join one that already waits; posted
    // directly, each edit of a burst would cost its own apply. Other requests are queued one by
    // one, and only they carry `lParam`.
    if (request == kRequestApply) {
        worker_->RequestApply();
        return;
    }
    os::PostThreadMessage(worker_->Queue(), kMsgWorkerRequest, request, lParam);
}

int DeviceHub::BatteryLevel() const {
    // 0 stands for "no link state" as well, before Initialise and after Stop.
    return link_ ? link_->BatteryLevel() : 0;
}

}  // namespace device
