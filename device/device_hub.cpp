// SPDX-License-Identifier: MIT
#include "device/device_hub.h"

#include <algorithm>
#include <utility>

#include "device/link_messages.h"
#include "device/mouse_probe.h"
#include "os/app_folders.h"
#include "os/file_transaction.h"
#include "os/trace.h"

namespace device {

namespace {

std::string DataFolderOf(const std::string& given) {
    std::string folder = given.empty() ? os::GetDataFolder() : given;
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

// A status report's little-endian word at `at`: the event code at 1, the value at 3.
std::uint16_t Word(std::span<const std::uint8_t> r, std::size_t at) {
    return static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8));
}

}  // namespace

DeviceHub::DeviceHub() : DeviceHub(Options{}) {}

DeviceHub::DeviceHub(Options options)
    : options_(std::move(options)),
      dataFolder_(DataFolderOf(options_.dataFolder)),
      store_(dataFolder_),
      macros_(dataFolder_) {}

DeviceHub::~DeviceHub() {
    Stop();
}

void DeviceHub::Initialise(os::WindowHandle mainWindow, HubView& view, os::MessageQueue* uiQueue) {
    mainWindow_ = mainWindow;
    view_ = &view;
    os::Clock& clock = options_.clock != nullptr ? *options_.clock : os::ProcessClock();
    if (uiQueue != nullptr) MakeBluetoothLink(*uiQueue);
    if (uiQueue != nullptr && options_.worker) StartWorker(*uiQueue, clock);
    const std::string folder =
        options_.driverFolder.empty() ? os::GetAppFolder() : options_.driverFolder;
    driver_.LoadFrom(folder);
    link_ = std::make_unique<LinkState>(links_, state_, view, mainWindow_,
                                        driver_.IsLoaded() ? &driver_.EntryPoints() : nullptr,
                                        clock, [this] { SaveProfiles(); });
    link_->SetBatteryHook(battery_);
    if (ble_) {
        link_->SetBleHooks({[this](bool up) { ble_->LinkChanged(up); },
                            [this] { return ble_->Registered(); },
                            [this] { return ble_->Register(); }});
    }
    if (uiQueue != nullptr) MakeListeners(*uiQueue);
}

void DeviceHub::MakeBluetoothLink(os::MessageQueue& uiQueue) {
    if (ble_ || options_.bluetooth != nullptr) return;
    os::GattClient* gatt = options_.gatt;
    if (gatt == nullptr) {
        ownGatt_ = os::MakeBluezGattClient();
        gatt = ownGatt_.get();
    }
    BleLink::Sink sink;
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
        if (link_ && links_.bleLink != 0) link_->SetBluetoothLink(false);
    };
    ble_ = std::make_unique<BleLink>(*gatt, uiQueue, std::move(sink));
}

BleWrite& DeviceHub::BluetoothRoute() {
    if (options_.bluetooth != nullptr) return *options_.bluetooth;
    if (ble_) return *ble_;
    return noBluetooth_;
}

void DeviceHub::MakeListeners(os::MessageQueue& uiQueue) {
    if (wirelessListener_) return;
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
    wireless4kListenerB_ = std::make_unique<ReceiverListener>(
        Wireless4kListenerBConfig(), links_.wireless4kHandleB, mainWindow_, uiQueue,
        ReceiverListener::Sink{setLink, [this](std::span<const std::uint8_t> r) { OnReport4kB(r); },
                               tab},
        listenersStopping_, options);
}

void DeviceHub::StartWorker(os::MessageQueue& uiQueue, os::Clock& clock) {
    if (worker_) return;
    BleWrite& ble = BluetoothRoute();
    channel_ = std::make_unique<ReportChannel>(links_, driver_.EntryPoints(), clock, ble);
    workerHost_ = std::make_unique<HubWorkerHost>(
        uiQueue, HubWorkerHost::Handlers{[this](BusyIndicator which, bool shown) {
                                             if (view_ != nullptr) view_->ShowBusy(which, shown);
                                         },
                                         [this] {
                                             if (view_ != nullptr) view_->RefreshPage();
                                         },
                                         [this] { SaveProfiles(); },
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
                                         [this](std::uint64_t number, bool reachedMouse) {
                                             OnApplyEnded(number, reachedMouse);
                                         }});
    worker_ = std::make_unique<ApplyWorker>(state_, *channel_, links_, ble, *workerHost_,
                                            mainWindow_, clock);
    worker_->Start();
}

void DeviceHub::StopWorker() {
    // The worker may be writing through the driver library: it ends first, then its host,
    // whose window drops what the worker still posted.
    worker_.reset();
    workerHost_.reset();
    channel_.reset();
    // The worker has ended: what its last apply did is known, though its message was dropped.
    std::uint64_t ended = 0;
    bool reached = false;
    {
        std::lock_guard lock(state_.mutex);
        ended = state_.appliesEnded;
        reached = state_.lastApplyReached;
    }
    for (ApplyWait& wait : std::exchange(applyWaits_, {}))
        wait.done(wait.apply == ended && reached);
}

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
    applyWaits_.push_back({next, std::move(done)});
}

void DeviceHub::OnApplyEnded(std::uint64_t number, bool reachedMouse) {
    std::vector<ApplyWait> settled;
    std::erase_if(applyWaits_, [&](ApplyWait& wait) {
        if (wait.apply > number) return false;
        settled.push_back(std::move(wait));
        return true;
    });
    // An earlier apply's end is no word on a later one: only the one it waits for answers.
    for (ApplyWait& wait : settled) wait.done(wait.apply == number && reachedMouse);
}

void DeviceHub::CutWorkShort() {
    if (worker_) worker_->CutShort();
}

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
    if (driver.Close_FeatureDevice) driver.Close_FeatureDevice();
    if (driver.Close_DevMonitor) driver.Close_DevMonitor();
    link_.reset();
    driver_.Unload();
    view_ = nullptr;
}

DeviceHub::StoreLoad DeviceHub::LoadStores(std::u16string_view addProfileText) {
    // A save killed at the last run: its journal finishes it, its temporary files go.
    os::FileTransaction::Recover(dataFolder_ + macro::kStoreFolder,
                                 {model::kProfileStoreFile, macro::kMacroStoreFile});
    model::ProfileList loaded;
    model::StoreHeader header;
    StoreLoad load;
    load.profiles = store_.LoadStore(loaded, header, addProfileText);
    load.profilesKeptAside = store_.KeptAside();
    macros_.LoadMacros();
    load.macrosUnreadable = macros_.Unreadable();
    load.macrosKeptAside = macros_.KeptAside();
    if (load.AnyUnreadable()) os::Trace("LoadStores: a store cannot be read; it is not saved\n");
    lastLoad_ = load;
    // The saves' copies, made here without the lock, so that not even the first save copies
    // the whole list under it.
    Snapshot copies;
    copies.reserve(loaded.size());
    for (const auto& profile : loaded)
        copies.push_back(std::make_shared<const model::ProfileSettings>(*profile));
    std::lock_guard lock(state_.mutex);
    storesLoaded_ = true;
    profiles_ = std::move(loaded);
    ids_.clear();
    for (std::size_t i = 0; i < profiles_.size(); ++i) ids_.push_back(++lastId_);
    saved_ = std::move(copies);
    header_ = std::move(header);
    currentIndex_ = header_.SelectedIndex(profiles_.size());
    if (currentIndex_ < saved_.size()) saved_[currentIndex_] = nullptr;
    state_.writeAll = true;
    state_.current = profiles_.empty() ? nullptr : profiles_[currentIndex_].get();
    if (state_.current != nullptr) state_.deviceCopy = *state_.current;
    return load;
}

void DeviceHub::StartLinks() {
    if (link_) link_->Start(BluetoothPresent());
}

void DeviceHub::OnDriverEvent(std::uint32_t word) {
    if (link_) link_->OnDriverEvent(word);
}

bool DeviceHub::OnDriverMessage(std::uint32_t message, os::WParam wParam, os::LParam lParam) {
    if (message == kMsgDriverEvent) {
        OnDriverEvent((static_cast<std::uint32_t>(wParam) << 16) ^
                      (static_cast<std::uint32_t>(lParam) & 0xFFFF));
        return true;
    }
    if (message == kMsgDriverAttach) {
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
    listenersStopping_ = true;
    for (ReceiverListener* l :
         {wirelessListener_.get(), wireless4kListenerA_.get(), wireless4kListenerB_.get()})
        if (l != nullptr) l->Stop();
}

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
    const os::QueueId queue = WorkerQueue();
    if (queue != 0) os::PostThreadMessage(queue, kMsgWorkerRequest, request, lParam);
}

int DeviceHub::BatteryLevel() const {
    return link_ ? link_->BatteryLevel() : 0;
}

bool DeviceHub::SelectProfile(std::size_t index) {
    std::lock_guard lock(state_.mutex);
    if (index >= profiles_.size()) return false;
    currentIndex_ = index;
    header_.currentIndex = static_cast<std::int32_t>(index);
    state_.current = profiles_[index].get();
    // It is edited in place from now on.
    if (index < saved_.size()) saved_[index] = nullptr;
    state_.writeAll = true;
    return true;
}

std::size_t DeviceHub::AddProfile(std::u16string_view name) {
    auto profile = std::make_unique<model::ProfileSettings>();
    profile->ResetToFactory();
    profile->SetName(name);
    std::size_t index = 0;
    {
        std::lock_guard lock(state_.mutex);
        profiles_.push_back(std::move(profile));
        ids_.push_back(++lastId_);
        saved_.resize(profiles_.size());
        index = profiles_.size() - 1;
    }
    SelectProfile(index);
    return index;
}

bool DeviceHub::DeleteCurrentProfile() {
    return DeleteProfile(CurrentProfileId()) == ProfileEdit::kCurrent;
}

DeviceHub::ProfileEdit DeviceHub::DeleteProfile(ProfileId id) {
    std::unique_ptr<model::ProfileSettings> removed;
    std::size_t next = 0;
    {
        std::lock_guard lock(state_.mutex);
        const std::size_t index = IndexOfLocked(id);
        if (index == profiles_.size()) return ProfileEdit::kGone;
        if (profiles_.size() <= 1) return ProfileEdit::kRefused;
        removed = std::move(profiles_[index]);
        const auto at = static_cast<std::ptrdiff_t>(index);
        profiles_.erase(profiles_.begin() + at);
        ids_.erase(ids_.begin() + at);
        if (index < saved_.size()) saved_.erase(saved_.begin() + at);
        if (index != currentIndex_) {
            // The current record stays, and stays on the mouse; only its place moves.
            if (index < currentIndex_) --currentIndex_;
            header_.currentIndex = static_cast<std::int32_t>(currentIndex_);
            return ProfileEdit::kOther;
        }
        next = std::min(index, profiles_.size() - 1);
        // The current record must not point at the removed one for a moment.
        state_.current = profiles_[next].get();
    }
    SelectProfile(next);
    return ProfileEdit::kCurrent;
}

bool DeviceHub::RenameCurrentProfile(std::u16string_view name) {
    {
        std::lock_guard lock(state_.mutex);
        if (state_.current == nullptr) return false;
        state_.current->SetName(name);
    }
    return SaveProfiles();
}

model::ProfileStore::ImportResult DeviceHub::ImportProfile(const std::string& path) {
    model::ProfileSettings profile;
    if (!model::ProfileStore::ReadProfileFile(path, profile)) return {};
    return ImportProfileRecord(profile);
}

model::ProfileStore::ImportResult DeviceHub::ImportProfileRecord(
    const model::ProfileSettings& profile) {
    // Both files are written before the new profile and its macros count, so that a kill or a
    // full disk leaves no macro that no profile uses. The save lock is held throughout: no
    // copy of the list taken meanwhile may reach pro.data before the import or without it.
    std::lock_guard save(saveMutex_);
    model::ProfileList staged;
    model::StoreHeader header;
    std::uint64_t takenBefore = 0;
    {
        std::lock_guard lock(state_.mutex);
        if (!storesLoaded_) return {};
        CopyProfilesLocked(staged, header);
        takenBefore = saveTaken_;
    }
    // Only this thread changes the list and the macros, so the copy cannot go stale.
    const std::size_t macrosBefore = macros_.Size();
    model::ProfileStore::ImportResult result =
        model::ProfileStore::AppendProfile(profile, staged, macros_);
    if (!result.imported) return result;
    header.currentIndex = static_cast<std::int32_t>(result.profileIndex);
    if (!store_.SaveStores(staged, header, macros_)) {
        while (macros_.Size() > macrosBefore) macros_.RemoveAt(macros_.Size() - 1);
        return {};
    }
    bool overtaken = false;
    {
        std::lock_guard lock(state_.mutex);
        profiles_.push_back(std::move(staged.back()));
        ids_.push_back(++lastId_);
        saved_.resize(profiles_.size());
        currentIndex_ = profiles_.size() - 1;
        header_.currentIndex = static_cast<std::int32_t>(currentIndex_);
        state_.current = profiles_[currentIndex_].get();
        state_.writeAll = true;
        result.profileIndex = currentIndex_;
        // A save that copied the list meanwhile waits for this lock and would write it without
        // the import; it is outdated by this one.
        overtaken = saveTaken_ != takenBefore;
        if (overtaken) CopyProfilesLocked(staged, header);
        saveWritten_ = ++saveTaken_;
    }
    // What changed while both stores were written is saved over them, the import included.
    if (overtaken) WriteProfilesLocked(staged, header);
    return result;
}

DeviceHub::ProfileEdit DeviceHub::RestoreProfile(ProfileId id) {
    return EditProfile(id, [this](model::ProfileSettings& p) {
        p.ResetToFactory();
        // The profile on the mouse is written whole at the next apply.
        if (&p == state_.current) state_.writeAll = true;
        return true;
    });
}

DeviceHub::ProfileId DeviceHub::CurrentProfileId() const {
    return state_.current != nullptr && currentIndex_ < ids_.size() ? ids_[currentIndex_] : 0;
}

std::size_t DeviceHub::IndexOfLocked(ProfileId id) const {
    const auto at = std::find(ids_.begin(), ids_.end(), id);
    const auto index = static_cast<std::size_t>(at - ids_.begin());
    return id != 0 && index < profiles_.size() ? index : profiles_.size();
}

bool DeviceHub::CopyProfile(ProfileId id, model::ProfileSettings& out) {
    std::lock_guard lock(state_.mutex);
    const std::size_t index = IndexOfLocked(id);
    if (index == profiles_.size()) return false;
    out = *profiles_[index];
    return true;
}

DeviceHub::ProfileEdit DeviceHub::EditProfile(
    ProfileId id, const std::function<bool(model::ProfileSettings&)>& edit) {
    std::lock_guard lock(state_.mutex);
    const std::size_t index = IndexOfLocked(id);
    if (index == profiles_.size()) return ProfileEdit::kGone;
    if (!edit(*profiles_[index])) return ProfileEdit::kRefused;
    if (index == currentIndex_) return ProfileEdit::kCurrent;
    // The copy the last save made of it is out of date.
    if (index < saved_.size()) saved_[index] = nullptr;
    return ProfileEdit::kOther;
}

DeviceHub::MacroRebind DeviceHub::RebindMacroButtons() {
    constexpr std::size_t kMenuButtons = 12;
    MacroRebind result;
    std::lock_guard lock(state_.mutex);
    // Any profile may change here.
    std::fill(saved_.begin(), saved_.end(), nullptr);
    for (std::size_t p = 0; p < profiles_.size(); ++p) {
        model::ProfileSettings& profile = *profiles_[p];
        for (std::size_t k = 0; k < kMenuButtons; ++k) {
            model::ButtonSlot& slot = profile.buttons[k];
            // The macro fields of a button that has since been given another function are no
            // binding: the user's later choice must not follow the macro list.
            if (slot.function != model::kFunctionMacro) continue;
            if (&profile == state_.current) result.currentVisited = true;
            const std::u16string name = model::FixedText(slot.macroName);
            int index = -1;
            macros_.FindMacro(name, 0, {}, index);
            if (index >= 0) {
                const macro::MacroRecord& found = macros_.At(static_cast<std::size_t>(index));
                slot.macroActionCount = static_cast<std::uint16_t>(found.ValidActionCount());
                model::SetFixedText(slot.macroName, found.Name());
                slot.macroActions = found.actions;
            } else {
                model::ButtonSlot unbound;
                unbound.function = model::kDefaultFunctions[k];
                unbound.macroIndex = -1;
                slot = unbound;
                result.reset.push_back({p, k});
            }
        }
    }
    return result;
}

void DeviceHub::CopyProfilesLocked(model::ProfileList& copy, model::StoreHeader& header) const {
    copy.clear();
    copy.reserve(profiles_.size() + 1);
    for (const auto& profile : profiles_)
        copy.push_back(std::make_unique<model::ProfileSettings>(*profile));
    header = header_;
}

void DeviceHub::SnapshotLocked(Snapshot& snapshot, model::StoreHeader& header) {
    // Out of step only if an edit of the list forgot its slots: then nothing is trusted.
    if (saved_.size() != profiles_.size()) saved_.assign(profiles_.size(), nullptr);
    snapshot.resize(profiles_.size());
    for (std::size_t i = 0; i < profiles_.size(); ++i) {
        if (i == currentIndex_) {
            snapshot[i] = std::make_shared<const model::ProfileSettings>(*profiles_[i]);
            continue;
        }
        if (!saved_[i]) saved_[i] = std::make_shared<const model::ProfileSettings>(*profiles_[i]);
        snapshot[i] = saved_[i];
    }
    header = header_;
}

bool DeviceHub::WriteProfilesLocked(model::ProfileRecords records,
                                    const model::StoreHeader& header) {
    return options_.writeProfiles ? options_.writeProfiles(records, header)
                                  : store_.SaveStore(records, header);
}

bool DeviceHub::WriteProfilesLocked(const model::ProfileList& copy,
                                    const model::StoreHeader& header) {
    std::vector<const model::ProfileSettings*> records;
    records.reserve(copy.size());
    for (const auto& profile : copy) records.push_back(profile.get());
    return WriteProfilesLocked(records, header);
}

bool DeviceHub::SaveProfiles() {
    Snapshot copy;
    model::StoreHeader header;
    std::uint64_t taken = 0;
    {
        std::lock_guard lock(state_.mutex);
        // An empty list would replace the store that has not been read yet.
        if (!storesLoaded_) return false;
        // Only what may have changed since the last save is copied: with hundreds of
        // profiles a full copy would hold the UI thread up for tens of milliseconds.
        SnapshotLocked(copy, header);
        taken = ++saveTaken_;
    }
    std::lock_guard save(saveMutex_);
    // A copy taken later has been written already: this older one would undo it.
    if (taken < saveWritten_) return true;
    std::vector<const model::ProfileSettings*> records;
    records.reserve(copy.size());
    for (const auto& profile : copy) records.push_back(profile.get());
    const bool written = WriteProfilesLocked(records, header);
    if (written) saveWritten_ = taken;
    return written;
}

}  // namespace device
