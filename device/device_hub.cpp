#include "device/device_hub.h"

#include "device/link_messages.h"
#include "device/mouse_probe.h"
#include "os/app_folders.h"
#include "os/trace.h"

namespace device {

namespace {

std::string DataFolderOf(const std::string& given) {
    return given.empty() ? os::GetDataFolder() : given;
}

}  // namespace

DeviceHub::DeviceHub() : DeviceHub(Options{}) {}

DeviceHub::DeviceHub(Options options)
    : options_(std::move(options)),
      store_(DataFolderOf(options_.dataFolder)),
      macros_(DataFolderOf(options_.dataFolder)) {}

DeviceHub::~DeviceHub() {
    Stop();
}

void DeviceHub::Initialise(os::WindowHandle mainWindow, HubView& view, os::MessageQueue* uiQueue) {
    mainWindow_ = mainWindow;
    view_ = &view;
    os::Clock& clock = options_.clock != nullptr ? *options_.clock : os::ProcessClock();
    if (uiQueue != nullptr && options_.worker) StartWorker(*uiQueue, clock);
    const std::string folder =
        options_.driverFolder.empty() ? os::GetAppFolder() : options_.driverFolder;
    driver_.LoadFrom(folder);
    link_ = std::make_unique<LinkState>(links_, state_, view, mainWindow_,
                                        driver_.IsLoaded() ? &driver_.EntryPoints() : nullptr,
                                        clock, [this] { SaveProfiles(); });
}

void DeviceHub::StartWorker(os::MessageQueue& uiQueue, os::Clock& clock) {
    if (worker_) return;
    BleWrite& ble = options_.bluetooth != nullptr ? *options_.bluetooth : noBluetooth_;
    channel_ = std::make_unique<ReportChannel>(links_, driver_.EntryPoints(), clock, ble);
    workerHost_ = std::make_unique<HubWorkerHost>(
        uiQueue, HubWorkerHost::Handlers{[this](BusyIndicator which, bool shown) {
                                             if (view_ != nullptr) view_->ShowBusy(which, shown);
                                         },
                                         [this] {
                                             if (view_ != nullptr) view_->RefreshPage();
                                         },
                                         [this] { SaveProfiles(); }});
    worker_ = std::make_unique<ApplyWorker>(state_, *channel_, links_, ble, *workerHost_,
                                            mainWindow_, clock);
    worker_->Start();
}

void DeviceHub::Stop() {
    // The worker may be writing through the driver library: it ends first, then its host,
    // whose window drops what the worker still posted.
    worker_.reset();
    workerHost_.reset();
    channel_.reset();
    const platform::DriverEntryPoints& driver = driver_.EntryPoints();
    if (driver.Close_FeatureDevice) driver.Close_FeatureDevice();
    if (driver.Close_DevMonitor) driver.Close_DevMonitor();
    link_.reset();
    driver_.Unload();
    view_ = nullptr;
}

void DeviceHub::LoadStores(std::u16string_view addProfileText) {
    model::ProfileList loaded;
    model::StoreHeader header;
    store_.LoadStore(loaded, header, addProfileText);
    macros_.LoadMacros();
    std::lock_guard lock(state_.mutex);
    profiles_ = std::move(loaded);
    header_ = std::move(header);
    currentIndex_ = header_.SelectedIndex(profiles_.size());
    state_.writeAll = true;
    state_.current = profiles_.empty() ? nullptr : profiles_[currentIndex_].get();
    if (state_.current != nullptr) state_.deviceCopy = *state_.current;
}

void DeviceHub::StartLinks() {
    if (link_) link_->Start(BluetoothPresent());
}

void DeviceHub::OnDriverEvent(std::uint32_t word) {
    if (link_) link_->OnDriverEvent(word);
}

void DeviceHub::OnDeviceInterfaceChange(std::uint32_t kind, std::string_view name) {
    if (link_) link_->OnDeviceInterfaceChange(kind, name);
}

bool DeviceHub::OnTimer(std::uintptr_t id) {
    return link_ ? link_->OnTimer(id) : false;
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
    // The 2.4 GHz receiver's listener opens here once it exists.
    os::Trace("OpenListener 2.4G\r\n");
}

void DeviceHub::OpenReceiver4kListeners() {
    // The 4K receiver's two listeners open here once they exist.
    os::Trace("OpenListener 4K\r\n");
}

void DeviceHub::RequestWorker(os::WParam request, os::LParam lParam) {
    const os::QueueId queue = WorkerQueue();
    if (queue != 0) os::PostThreadMessage(queue, kMsgWorkerRequest, request, lParam);
}

bool DeviceHub::SaveProfiles() {
    model::ProfileList copy;
    model::StoreHeader header;
    std::uint64_t taken = 0;
    {
        std::lock_guard lock(state_.mutex);
        copy.reserve(profiles_.size());
        for (const auto& profile : profiles_)
            copy.push_back(std::make_unique<model::ProfileSettings>(*profile));
        header = header_;
        taken = ++saveTaken_;
    }
    std::lock_guard save(saveMutex_);
    // A copy taken later has been written already: this older one would undo it.
    if (taken < saveWritten_) return true;
    const bool written = options_.writeProfiles ? options_.writeProfiles(copy, header)
                                                : store_.SaveStore(copy, header);
    if (written) saveWritten_ = taken;
    return written;
}

}  // namespace device
