// SPDX-License-Identifier: MIT
#include <sdbus-c++/sdbus-c++.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

#include "os/clock.h"
#include "os/gatt_client.h"
#include "os/text.h"
#include "os/trace.h"

namespace os {

namespace {

constexpr char kService[] = "org.bluez";
constexpr char kObjectManager[] = "org.freedesktop.DBus.ObjectManager";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kAdapter[] = "org.bluez.Adapter1";
constexpr char kDevice[] = "org.bluez.Device1";
constexpr char kGattService[] = "org.bluez.GattService1";
constexpr char kCharacteristic[] = "org.bluez.GattCharacteristic1";
// A peer that does not answer must not hold the worker or the UI thread for long.
constexpr auto kCallTimeout = std::chrono::seconds(3);
// BlueZ refuses a write while another request to the device is pending; it is tried again a
// few times, a short wait apart, on the process clock.
constexpr char kInProgress[] = "org.bluez.Error.InProgress";
constexpr int kInProgressTries = 5;
constexpr std::uint32_t kInProgressWaitMs = 100;

using Properties = std::map<std::string, sdbus::Variant>;
using Interfaces = std::map<std::string, Properties>;
using ManagedObjects = std::map<sdbus::ObjectPath, Interfaces>;

template <typename T>
T Get(const Properties& p, const char* name, T fallback = T{}) {
    auto it = p.find(name);
    if (it == p.end() || !it->second.containsValueOfType<T>()) return fallback;
    return it->second.get<T>();
}

// "usb:v045Ep0267d0001" (or "bluetooth:...") as the ids of a device path; empty when the
// text is not of that form.
std::string IdsOfModalias(const std::string& modalias) {
    unsigned vendor = 0, product = 0, revision = 0;
    char source[16] = {};
    if (std::sscanf(modalias.c_str(), "%15[a-z]:v%4xp%4xd%4x", source, &vendor, &product,
                    &revision) != 4)
        return {};
    const std::string from = source;
    const unsigned sourceId = from == "usb" ? 0x02 : from == "bluetooth" ? 0x01 : 0x00;
    if (sourceId == 0) return {};
    char ids[64];
    std::snprintf(ids, sizeof ids, "VID&%02X%04X_PID&%04X_REV&%04X_", sourceId, vendor, product,
                  revision);
    return ids;
}

std::string CompactAddress(const std::string& address) {
    std::string out;
    for (char c : address)
        if (c != ':') out.push_back(c);
    return UpperCase(out);
}

bool HasAdapter(const ManagedObjects& objects) {
    return std::any_of(objects.begin(), objects.end(),
                       [](const auto& o) { return o.second.contains(kAdapter); });
}

// The device at `path`, whose Device1 properties are `p`.
GattDevice DeviceOf(const std::string& path, const Properties& p) {
    GattDevice d;
    d.id = path;
    d.address = CompactAddress(Get<std::string>(p, "Address"));
    d.identifier = "BTHLE#DEV_" + IdsOfModalias(Get<std::string>(p, "Modalias")) + d.address;
    return d;
}

bool IsUnder(const std::string& path, const std::string& parent) {
    return path == parent ||
           (path.size() > parent.size() && path.compare(0, parent.size(), parent) == 0 &&
            path[parent.size()] == '/');
}

// What the signal handlers of a subscription reach. They run on the bus's own thread; the
// sinks are emptied under the lock before the subscription ends, so none runs after that.
struct Watch {
    std::mutex mutex;
    std::string device;
    GattClient::ValueSink sink;
    std::function<void()> lost;

    void Deliver(std::vector<std::uint8_t> value) {
        std::lock_guard lock(mutex);
        if (sink) sink(std::move(value));
    }
    void Lose(const std::string& path) {
        std::function<void()> once;
        {
            std::lock_guard lock(mutex);
            if (device.empty() || !IsUnder(path, device)) return;
            once = std::move(lost);
            lost = nullptr;
            sink = nullptr;
            if (once) once();
        }
    }
    void Clear() {
        std::lock_guard lock(mutex);
        device.clear();
        sink = nullptr;
        lost = nullptr;
    }
};

class BluezGattClient final : public GattClient {
  public:
    BluezGattClient() : watch_(std::make_shared<Watch>()) {}

    ~BluezGattClient() override {
        Unsubscribe();
        // No other call runs now: the bus's thread ends, then its proxy, then the connection.
        if (connection_) connection_->leaveEventLoop();
        root_.reset();
        connection_.reset();
    }

    std::vector<GattDevice> PresentDevices() override {
        std::vector<GattDevice> found;
        ManagedObjects objects;
        if (!Objects(objects)) return found;
        if (!HasAdapter(objects)) {
            Unavailable("no Bluetooth adapter");
            return found;
        }
        for (const auto& [path, interfaces] : objects) {
            auto device = interfaces.find(kDevice);
            if (device == interfaces.end()) continue;
            const Properties& p = device->second;
            if (!Get<bool>(p, "Connected") || !Get<bool>(p, "ServicesResolved")) continue;
            found.push_back(DeviceOf(path, p));
        }
        return found;
    }

    GattSurvey Survey() override {
        GattSurvey survey;
        if (Connect().root == nullptr) return survey;
        survey.stack = GattSurvey::Stack::kNoService;
        ManagedObjects objects;
        if (!Objects(objects)) return survey;
        survey.stack =
            HasAdapter(objects) ? GattSurvey::Stack::kReady : GattSurvey::Stack::kNoAdapter;
        if (survey.stack != GattSurvey::Stack::kReady) return survey;
        std::map<std::string, std::size_t> devices;  // path -> index in survey.devices
        for (const auto& [path, interfaces] : objects) {
            auto device = interfaces.find(kDevice);
            if (device == interfaces.end()) continue;
            const Properties& p = device->second;
            GattDeviceSurvey d;
            d.device = DeviceOf(path, p);
            d.connected = Get<bool>(p, "Connected");
            d.servicesResolved = Get<bool>(p, "ServicesResolved");
            devices[path] = survey.devices.size();
            survey.devices.push_back(std::move(d));
        }
        for (const auto& [path, interfaces] : objects) {
            auto c = interfaces.find(kCharacteristic);
            if (c == interfaces.end()) continue;
            const Properties& p = c->second;
            auto s = objects.find(Get<sdbus::ObjectPath>(p, "Service"));
            if (s == objects.end() || !s->second.contains(kGattService)) continue;
            auto d = devices.find(Get<sdbus::ObjectPath>(s->second.at(kGattService), "Device"));
            if (d == devices.end()) continue;
            survey.devices[d->second].characteristics.push_back(
                {LowerCase(Get<std::string>(p, "UUID")),
                 Get<std::vector<std::string>>(p, "Flags")});
        }
        return survey;
    }

    bool Write(const std::string& device, std::uint16_t uuid16,
               std::span<const std::uint8_t> value) override {
        const std::string path = Characteristic(device, uuid16, "write");
        if (path.empty()) return false;
        sdbus::IConnection* connection = Connect().connection;
        if (connection == nullptr) return false;
        // "request": a write with response, so that the result says the device took it.
        const Properties options{{"type", sdbus::Variant(std::string("request"))}};
        const std::vector<std::uint8_t> bytes(value.begin(), value.end());
        for (int attempt = 1;; ++attempt) {
            try {
                auto proxy = sdbus::createProxy(*connection, kService, path);
                proxy->callMethod("WriteValue")
                    .onInterface(kCharacteristic)
                    .withTimeout(kCallTimeout)
                    .withArguments(bytes, options);
                return true;
            } catch (const sdbus::Error& e) {
                // Another request to the device is still pending (another program writing to
                // the mouse): it is over soon, and the write goes then.
                if (e.getName() == kInProgress && attempt < kInProgressTries) {
                    ProcessClock().SleepMs(kInProgressWaitMs);
                    continue;
                }
                Trace("GATT write %s: %s\n", path.c_str(), e.getName().c_str());
                std::lock_guard lock(mutex_);
                paths_.erase(Key(device, uuid16, "write"));
                return false;
            }
        }
    }

    bool Subscribe(const std::string& device, std::uint16_t uuid16, ValueSink sink,
                   std::function<void()> lost) override {
        std::lock_guard serial(subscriptionMutex_);
        UnsubscribeSerial();
        const std::string path = Characteristic(device, uuid16, "notify");
        if (path.empty()) return false;
        sdbus::IConnection* connection = Connect().connection;
        if (connection == nullptr) return false;
        try {
            auto characteristic = sdbus::createProxy(*connection, kService, path);
            auto watched = sdbus::createProxy(*connection, kService, device);
            std::shared_ptr<Watch> watch = watch_;
            {
                std::lock_guard w(watch->mutex);
                watch->device = device;
                watch->sink = std::move(sink);
                watch->lost = std::move(lost);
            }
            characteristic->uponSignal("PropertiesChanged")
                .onInterface(kProperties)
                .call([watch](const std::string& interface, const Properties& changed,
                              const std::vector<std::string>&) {
                    if (interface != kCharacteristic) return;
                    auto v = changed.find("Value");
                    if (v == changed.end() ||
                        !v->second.containsValueOfType<std::vector<std::uint8_t>>())
                        return;
                    watch->Deliver(v->second.get<std::vector<std::uint8_t>>());
                });
            characteristic->finishRegistration();
            watched->uponSignal("PropertiesChanged")
                .onInterface(kProperties)
                .call([watch, device](const std::string& interface, const Properties& changed,
                                      const std::vector<std::string>&) {
                    if (interface != kDevice) return;
                    auto c = changed.find("Connected");
                    if (c != changed.end() && c->second.containsValueOfType<bool>() &&
                        !c->second.get<bool>())
                        watch->Lose(device);
                });
            watched->finishRegistration();
            characteristic->callMethod("StartNotify")
                .onInterface(kCharacteristic)
                .withTimeout(kCallTimeout);
            characteristic_ = std::move(characteristic);
            watched_ = std::move(watched);
            return true;
        } catch (const sdbus::Error& e) {
            Trace("GATT subscribe %s: %s\n", path.c_str(), e.getName().c_str());
            watch_->Clear();
            return false;
        }
    }

    bool Unsubscribe() override {
        std::lock_guard serial(subscriptionMutex_);
        return UnsubscribeSerial();
    }

  private:
    struct Bus {
        sdbus::IConnection* connection = nullptr;
        sdbus::IProxy* root = nullptr;
    };

    static std::string Key(const std::string& device, std::uint16_t uuid16, const char* flag) {
        return device + '|' + std::to_string(uuid16) + '|' + flag;
    }

    // Traced once: a machine without Bluetooth says so once, not at every look.
    void Unavailable(const std::string& why) {
        {
            std::lock_guard lock(mutex_);
            if (unavailableTraced_) return;
            unavailableTraced_ = true;
        }
        Trace("Bluetooth unavailable: %s\n", why.c_str());
    }

    // The connection and its root proxy, made at the first call that needs them and kept for
    // the client's life; empty when the bus cannot be reached. Made without the lock, as its
    // handshake is an exchange with the bus; of two threads that make one at once, the second
    // lets its own go.
    Bus Connect() {
        {
            std::lock_guard lock(mutex_);
            if (root_) return {connection_.get(), root_.get()};
        }
        std::unique_ptr<sdbus::IConnection> connection;
        std::unique_ptr<sdbus::IProxy> root;
        try {
            connection = sdbus::createSystemBusConnection();
            root = sdbus::createProxy(*connection, kService, "/");
            std::shared_ptr<Watch> watch = watch_;
            root->uponSignal("InterfacesRemoved")
                .onInterface(kObjectManager)
                .call([watch](const sdbus::ObjectPath& path, const std::vector<std::string>&) {
                    watch->Lose(path);
                });
            root->finishRegistration();
            connection->enterEventLoopAsync();
        } catch (const sdbus::Error& e) {
            root.reset();
            connection.reset();
            Unavailable("no system bus (" + e.getName() + ")");
            return {};
        }
        Bus bus;
        {
            std::lock_guard lock(mutex_);
            if (!root_) {
                connection_ = std::move(connection);
                root_ = std::move(root);
            }
            bus = {connection_.get(), root_.get()};
        }
        root.reset();
        if (connection) connection->leaveEventLoop();
        return bus;
    }

    bool Objects(ManagedObjects& objects) {
        sdbus::IProxy* root = Connect().root;
        if (root == nullptr) return false;
        try {
            root->callMethod("GetManagedObjects")
                .onInterface(kObjectManager)
                .withTimeout(kCallTimeout)
                .storeResultsTo(objects);
            return true;
        } catch (const sdbus::Error& e) {
            Unavailable("no Bluetooth service (" + e.getName() + ")");
            return false;
        }
    }

    // The path of the characteristic `uuid16` with `flag` among the services of `device`;
    // empty when there is none.
    std::string Characteristic(const std::string& device, std::uint16_t uuid16, const char* flag) {
        const std::string key = Key(device, uuid16, flag);
        {
            std::lock_guard lock(mutex_);
            if (auto cached = paths_.find(key); cached != paths_.end()) return cached->second;
        }
        ManagedObjects objects;
        if (device.empty() || !Objects(objects)) return {};
        const std::string uuid = BluetoothUuid(uuid16);
        for (const auto& [path, interfaces] : objects) {
            auto c = interfaces.find(kCharacteristic);
            if (c == interfaces.end()) continue;
            const Properties& p = c->second;
            if (LowerCase(Get<std::string>(p, "UUID")) != uuid) continue;
            const std::string service = Get<sdbus::ObjectPath>(p, "Service");
            auto s = objects.find(sdbus::ObjectPath(service));
            if (s == objects.end() || !s->second.contains(kGattService)) continue;
            if (Get<sdbus::ObjectPath>(s->second.at(kGattService), "Device") != device) continue;
            const auto flags = Get<std::vector<std::string>>(p, "Flags");
            if (std::find(flags.begin(), flags.end(), flag) == flags.end()) continue;
            std::lock_guard lock(mutex_);
            paths_[key] = path;
            return path;
        }
        return {};
    }

    // Unsubscribe, with the subscription's lock held.
    bool UnsubscribeSerial() {
        watch_->Clear();
        if (!characteristic_) return false;
        bool stopped = true;
        try {
            characteristic_->callMethod("StopNotify")
                .onInterface(kCharacteristic)
                .withTimeout(kCallTimeout);
        } catch (const sdbus::Error&) {
            // A device that is gone has ended the subscription with it.
            stopped = false;
        }
        characteristic_.reset();
        watched_.reset();
        std::lock_guard lock(mutex_);
        paths_.clear();
        return stopped;
    }

    static std::string LowerCase(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }

    // Guards what calls share, and is never held across an exchange with the bus, so that a
    // write that waits seconds for the device holds up no other call: the connection and its
    // root proxy (set once), the characteristics found and the trace flag.
    std::mutex mutex_;
    std::unique_ptr<sdbus::IConnection> connection_;
    std::unique_ptr<sdbus::IProxy> root_;
    std::map<std::string, std::string> paths_;
    bool unavailableTraced_ = false;
    // Orders Subscribe and Unsubscribe, which only the UI thread (and the end) makes; held
    // across their exchanges with the bus, as the subscription is one at a time.
    std::mutex subscriptionMutex_;
    std::unique_ptr<sdbus::IProxy> characteristic_;
    std::unique_ptr<sdbus::IProxy> watched_;
    std::shared_ptr<Watch> watch_;
};

}  // namespace

std::unique_ptr<GattClient> MakeBluezGattClient() {
    return std::make_unique<BluezGattClient>();
}

std::string BluetoothUuid(std::uint16_t uuid16) {
    char text[40];
    std::snprintf(text, sizeof text, "0000%04x-0000-1000-8000-00805f9b34fb",
                  static_cast<unsigned>(uuid16));
    return text;
}

}  // namespace os
