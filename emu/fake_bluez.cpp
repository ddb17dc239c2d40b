// SPDX-License-Identifier: MIT
#include "emu/fake_bluez.h"

#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace emu {

namespace {

// Serves a small BlueZ object tree over D-Bus with sdbus-c++: an adapter that stands throughout,
// and a mouse device with its services that comes and goes. Changes to the tree and property
// signals are queued and run one by one on a sender thread, while client calls arrive on the
// connection's event loop thread. The two sides meet in a few fields under stateMutex_; the task
// queue has a mutex of its own. A client's write passes to the write handler, and its answer goes
// out at once, as an error, or later when a hold ends.
constexpr char kName[] = "org.bluez";
constexpr char kAdapter[] = "org.bluez.Adapter1";
constexpr char kDevice[] = "org.bluez.Device1";
constexpr char kService[] = "org.bluez.GattService1";
constexpr char kCharacteristic[] = "org.bluez.GattCharacteristic1";

constexpr char kAdapterPath[] = "/org/bluez/hci0";
constexpr char kDevicePath[] = "/org/bluez/hci0/dev_C4_7A_12_5E_02_67";
constexpr char kBatteryPath[] = "/org/bluez/hci0/dev_C4_7A_12_5E_02_67/service0008";
constexpr char kBatteryLevelPath[] = "/org/bluez/hci0/dev_C4_7A_12_5E_02_67/service0008/char0009";
constexpr char kVendorPath[] = "/org/bluez/hci0/dev_C4_7A_12_5E_02_67/service0010";
constexpr char kWritePath[] = "/org/bluez/hci0/dev_C4_7A_12_5E_02_67/service0010/char0011";
constexpr char kNotifyPath[] = "/org/bluez/hci0/dev_C4_7A_12_5E_02_67/service0010/char0013";

using Options = std::map<std::string, sdbus::Variant>;

// Puts a 16-bit id into the Bluetooth base UUID: 0x180F gives
// "0000180f-0000-1000-8000-00805f9b34fb". That is 36 characters and the terminator, so 40 bytes
// hold it.
std::string Uuid16(unsigned id) {
    char text[40];
    std::snprintf(text, sizeof text, "0000%04x-0000-1000-8000-00805f9b34fb", id);
    return text;
}

// The machine's own system bus, whatever spelling the variable uses for it.
bool IsMachineBus(const std::string& address) {
    // An empty address counts as the machine's bus, so Start refuses it too. Searching for a part
    // of the path matches both "unix:path=/run/dbus/system_bus_socket" and the same path under
    // /var.
    return address.empty() || address.find("/run/dbus/system_bus_socket") != std::string::npos;
}

// The object pointers are touched only by tasks on the sender thread and need no lock. What
// getters, method handlers and public calls share sits under stateMutex_.
class Bluez final : public FakeBluez {
  public:
    Bluez(std::unique_ptr<sdbus::IConnection> connection, WriteHandler write)
        : connection_(std::move(connection)), write_(std::move(write)) {
        // Run waits for its task, so the root and the adapter are registered before the event loop
        // below begins to serve calls.
        Run([this] {
            root_ = sdbus::createObject(*connection_, "/");
            // The object manager at the root answers GetManagedObjects, through which BlueZ
            // clients find the adapter and the device.
            root_->addObjectManager();
            adapter_ = sdbus::createObject(*connection_, kAdapterPath);
            adapter_->registerProperty("Address").onInterface(kAdapter).withGetter(
                [] { return std::string("00:1A:7D:DA:71:13"); });
            adapter_->registerProperty("Powered").onInterface(kAdapter).withGetter(
                [] { return true; });
            adapter_->finishRegistration();
        });
        // From here on, method handlers run on the connection's own thread, at the same time as
        // the sender thread.
        connection_->enterEventLoopAsync();
    }

    ~Bluez() override {
        // Parked writes are answered first, while the connection and its loop still work, so that
        // no client is left waiting for them.
        HoldWrites(false);
        // Tasks queued earlier run before this one. The device goes first and the root last, since
        // the root carries the object manager.
        Run([this] {
            RemoveDevice();
            adapter_.reset();
            root_.reset();
        });
        {
            std::lock_guard lock(queueMutex_);
            // Set under the queue's lock: otherwise Send could test the flag, miss the wake and
            // sleep for good, and the join below would hang.
            ending_ = true;
        }
        wake_.notify_all();
        if (sender_.joinable()) sender_.join();
        connection_->leaveEventLoop();
    }

    void SetPresent(bool present) override {
        Run([this, present] {
            if (present) {
                AddDevice();
            } else {
                RemoveDevice();
            }
        });
    }

    void Notify(std::vector<std::uint8_t> value) override {
        // The checks run when the task does, not when Notify is called. A value queued before
        // SetPresent(false) therefore goes out ahead of the removal, and one queued after it finds
        // notify_ null and is dropped.
        Post([this, value = std::move(value)] {
            if (!notify_) return;
            {
                std::lock_guard lock(stateMutex_);
                // Without a subscriber the value is dropped, not saved for later: value_ keeps
                // what it held.
                if (!notifying_) return;
                value_ = value;
                // An MTU of 50 leaves 47 bytes. The first test skips the cut for 0 to 3, where
                // there is no room beyond the header, and so also keeps the unsigned subtraction
                // from wrapping.
                if (mtu_ > kAttHeader && value_.size() > mtu_ - kAttHeader)
                    value_.resize(mtu_ - kAttHeader);
            }
            // Building this signal calls the Value getter, which takes stateMutex_. The lock above
            // must be released by then, or the thread would block on itself.
            notify_->emitPropertiesChangedSignal(kCharacteristic, {"Value"});
        });
    }

    void SetMtu(std::size_t mtu) override {
        std::lock_guard lock(stateMutex_);
        mtu_ = mtu;
    }

    void RefuseNextWritesInProgress(int count) override {
        std::lock_guard lock(stateMutex_);
        // A new count replaces what is left of the old one, and a negative count means none.
        refuseInProgress_ = std::max(0, count);
    }

    void HoldWrites(bool hold) override {
        std::vector<sdbus::Result<>> answers;
        {
            std::lock_guard lock(stateMutex_);
            holdWrites_ = hold;
            if (hold) return;
            // The answers are taken out under the lock but sent without it, in the order the
            // writes came, so the bus thread is not blocked while they go out.
            answers.swap(held_);
        }
        for (const sdbus::Result<>& answer : answers) {
            try {
                answer.returnResults();
            } catch (const sdbus::Error&) {
                // The writer is gone; nobody waits for this answer.
            }
        }
    }

    std::size_t HeldWrites() const override {
        std::lock_guard lock(stateMutex_);
        return held_.size();
    }

  private:
    // Every object is made, changed and removed on the sender thread, one task after another.
    void Post(std::function<void()> task) {
        {
            std::lock_guard lock(queueMutex_);
            tasks_.push_back(std::move(task));
            // The first task starts the thread. Doing this under queueMutex_ keeps two callers
            // from starting one each; the new thread waits for the same lock before it looks at
            // the queue.
            if (!sender_.joinable()) sender_ = std::thread([this] { Send(); });
        }
        wake_.notify_all();
    }

    // Queues a task and waits until it has run to its end. It must not be called from a task: the
    // sender thread would wait for work that only it can do.
    void Run(std::function<void()> task) {
        std::mutex doneMutex;
        std::condition_variable doneWake;
        bool done = false;
        // Capturing the locals by reference works because Run does not return before the task has
        // set `done`.
        Post([&] {
            task();
            std::lock_guard lock(doneMutex);
            done = true;
            // Notified with doneMutex still held, so Run cannot wake, return and destroy the
            // condition variable while this call is using it.
            doneWake.notify_all();
        });
        std::unique_lock lock(doneMutex);
        doneWake.wait(lock, [&] { return done; });
    }

    void Send() {
        std::unique_lock lock(queueMutex_);
        for (;;) {
            wake_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
            // The wait ended with nothing queued, so ending_ is set. Tasks still in the queue at
            // that point are run before the thread leaves.
            if (tasks_.empty()) return;
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            // The task runs unlocked, so other threads can queue more work meanwhile.
            lock.unlock();
            try {
                task();
            } catch (const sdbus::Error&) {
                // A client that went away meanwhile; the emulated mouse goes on.
            }
            lock.lock();
        }
    }

    // Registers what the characteristics have in common and leaves finishRegistration to the
    // caller, who may first add methods and properties to the same interface.
    std::unique_ptr<sdbus::IObject> Characteristic(const char* path, unsigned uuid,
                                                   std::vector<std::string> flags) {
        auto c = sdbus::createObject(*connection_, path);
        c->registerProperty("UUID").onInterface(kCharacteristic).withGetter([uuid] {
            return Uuid16(uuid);
        });
        // The owning service is the path up to its last slash: ".../service0010/char0011" gives
        // ".../service0010".
        const std::string service = std::string(path).substr(0, std::string(path).rfind('/'));
        c->registerProperty("Service").onInterface(kCharacteristic).withGetter([service] {
            return sdbus::ObjectPath(service);
        });
        c->registerProperty("Flags").onInterface(kCharacteristic).withGetter([flags] {
            return flags;
        });
        return c;
    }

    std::unique_ptr<sdbus::IObject> ServiceObject(const char* path, unsigned uuid) {
        auto s = sdbus::createObject(*connection_, path);
        s->registerProperty("UUID").onInterface(kService).withGetter(
            [uuid] { return Uuid16(uuid); });
        s->registerProperty("Device").onInterface(kService).withGetter(
            [] { return sdbus::ObjectPath(kDevicePath); });
        s->registerProperty("Primary").onInterface(kService).withGetter([] { return true; });
        s->finishRegistration();
        return s;
    }

    void AddDevice() {
        // A device_ that is set means the mouse is already present, so a repeated SetPresent(true)
        // sends nothing.
        if (device_) return;
        {
            std::lock_guard lock(stateMutex_);
            // Each plug-in starts unconnected, unsubscribed and without a value. The MTU, the
            // refusal count and the hold are left alone and carry over from one plug-in to the
            // next.
            connected_ = resolved_ = notifying_ = false;
            value_.clear();
        }
        device_ = sdbus::createObject(*connection_, kDevicePath);
        device_->registerProperty("Address").onInterface(kDevice).withGetter(
            [] { return std::string("C4:7A:12:5E:02:67"); });
        device_->registerProperty("Name").onInterface(kDevice).withGetter(
            [] { return std::string("Varok Pro Gaming mouse"); });
        device_->registerProperty("Modalias").onInterface(kDevice).withGetter([] {
            return std::string("usb:v045Ep0267d0001");
        });
        device_->registerProperty("Adapter").onInterface(kDevice).withGetter(
            [] { return sdbus::ObjectPath(kAdapterPath); });
        // This getter runs on the bus thread for a client's read and on the sender thread when a
        // signal is built, hence the lock.
        device_->registerProperty("Connected").onInterface(kDevice).withGetter([this] {
            std::lock_guard lock(stateMutex_);
            return connected_;
        });
        device_->registerProperty("ServicesResolved").onInterface(kDevice).withGetter([this] {
            std::lock_guard lock(stateMutex_);
            return resolved_;
        });
        device_->finishRegistration();
        // Sent after finishRegistration, when the interface is complete. Connected and
        // ServicesResolved still read false at this point.
        device_->emitInterfacesAddedSignal();

        battery_ = ServiceObject(kBatteryPath, 0x180F);
        battery_->emitInterfacesAddedSignal();
        batteryLevel_ = Characteristic(kBatteryLevelPath, 0x2A19, {"read", "notify"});
        batteryLevel_->registerMethod("ReadValue")
            .onInterface(kCharacteristic)
            .implementedAs([](const Options&) { return std::vector<std::uint8_t>{80}; });
        batteryLevel_->finishRegistration();
        batteryLevel_->emitInterfacesAddedSignal();

        vendor_ = ServiceObject(kVendorPath, 0xFFF0);
        vendor_->emitInterfacesAddedSignal();
        write_char_ = Characteristic(kWritePath, 0xFEE3, {"write", "write-without-response"});
        // The handler receives the Result object instead of returning a value, which lets the
        // answer be kept and sent later from another thread. The refusal count is tested first,
        // then the write handler, then the hold.
        write_char_->registerMethod("WriteValue")
            .onInterface(kCharacteristic)
            .implementedAs([this](sdbus::Result<>&& answer, std::vector<std::uint8_t> value,
                                  const Options&) {
                {
                    std::lock_guard lock(stateMutex_);
                    if (refuseInProgress_ > 0) {
                        --refuseInProgress_;
                        answer.returnError(
                            sdbus::Error("org.bluez.Error.InProgress", "In Progress"));
                        return;
                    }
                }
                // Called without stateMutex_, so the write handler may use SetMtu, HoldWrites or
                // Notify. With no handler set, every write that gets here fails.
                if (!write_ || !write_(value)) {
                    answer.returnError(sdbus::Error("org.bluez.Error.Failed", "Operation failed"));
                    return;
                }
                {
                    std::lock_guard lock(stateMutex_);
                    // The test and the push share one lock. Either HoldWrites(false) finds this
                    // answer in held_, or this write sees that the hold has ended and answers
                    // below.
                    if (holdWrites_) {
                        held_.push_back(std::move(answer));
                        return;
                    }
                }
                answer.returnResults();
            });
        write_char_->finishRegistration();
        write_char_->emitInterfacesAddedSignal();

        notify_ = Characteristic(kNotifyPath, 0xFEE4, {"notify"});
        notify_->registerProperty("Value").onInterface(kCharacteristic).withGetter([this] {
            std::lock_guard lock(stateMutex_);
            return value_;
        });
        notify_->registerProperty("Notifying").onInterface(kCharacteristic).withGetter([this] {
            std::lock_guard lock(stateMutex_);
            return notifying_;
        });
        // Tasks queued by Notify test this flag when they run, so a value queued just before the
        // subscription may still be sent.
        notify_->registerMethod("StartNotify").onInterface(kCharacteristic).implementedAs([this] {
            std::lock_guard lock(stateMutex_);
            notifying_ = true;
        });
        notify_->registerMethod("StopNotify").onInterface(kCharacteristic).implementedAs([this] {
            std::lock_guard lock(stateMutex_);
            notifying_ = false;
        });
        notify_->finishRegistration();
        notify_->emitInterfacesAddedSignal();

        {
            std::lock_guard lock(stateMutex_);
            // Connected is announced once all objects are registered, and ServicesResolved after
            // it, so a client that waits for the latter finds every characteristic. Each flag is
            // set in a block of its own because the signal's getter takes the same lock.
            connected_ = true;
        }
        device_->emitPropertiesChangedSignal(kDevice, {"Connected"});
        {
            std::lock_guard lock(stateMutex_);
            resolved_ = true;
        }
        device_->emitPropertiesChangedSignal(kDevice, {"ServicesResolved"});
    }

    void RemoveDevice() {
        // Makes a second removal harmless; the destructor calls this whether or not the mouse is
        // present.
        if (!device_) return;
        {
            std::lock_guard lock(stateMutex_);
            resolved_ = false;
            connected_ = false;
            notifying_ = false;
        }
        device_->emitPropertiesChangedSignal(kDevice, {"ServicesResolved", "Connected"});
        // Characteristics go before their service and the device goes last. Resetting device_ also
        // marks the mouse as absent for AddDevice.
        for (auto* object :
             {&notify_, &write_char_, &vendor_, &batteryLevel_, &battery_, &device_}) {
            (*object)->emitInterfacesRemovedSignal();
            object->reset();
        }
    }

    // Declared before the objects made on it, so it is destroyed after them.
    std::unique_ptr<sdbus::IConnection> connection_;
    WriteHandler write_;
    std::unique_ptr<sdbus::IObject> root_, adapter_, device_, battery_, batteryLevel_, vendor_,
        write_char_, notify_;

    // The ATT header that every notification of a link carries within its MTU.
    static constexpr std::size_t kAttHeader = 3;

    // Guards the fields from here down to value_. It is mutable because HeldWrites is const.
    mutable std::mutex stateMutex_;
    std::size_t mtu_ = 0;
    int refuseInProgress_ = 0;
    bool holdWrites_ = false;
    std::vector<sdbus::Result<>> held_;
    bool connected_ = false;
    bool resolved_ = false;
    bool notifying_ = false;
    std::vector<std::uint8_t> value_;

    std::mutex queueMutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool ending_ = false;
    std::thread sender_;
};

}  // namespace

std::unique_ptr<FakeBluez> FakeBluez::Start(WriteHandler write) {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    // Decided before any connection is made, so the name "org.bluez" is never requested on the
    // machine's own bus.
    if (address == nullptr || IsMachineBus(address)) return nullptr;
    try {
        // Connects and requests the name in one step. A failure of either throws and ends as
        // nullptr below.
        auto connection = sdbus::createSystemBusConnection(kName);
        return std::make_unique<Bluez>(std::move(connection), std::move(write));
    } catch (const sdbus::Error&) {
        return nullptr;
    }
}

}  // namespace emu
