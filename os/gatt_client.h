// SPDX-License-Identifier: MIT
// A GATT client of the system's Bluetooth stack: the connected Bluetooth LE devices, one
// characteristic write by 16-bit UUID, and the notifications of one characteristic.
//
// Threads: every call may be made from any thread, also at the same time, and none waits for
// another's exchange with the stack (a write that waits seconds for the device holds up no
// look at the devices), except that Subscribe and Unsubscribe wait for each other. The sinks
// of Subscribe run on the stack's own thread: they copy what they are given and hand it on.
// The stack is reached at the first call that needs it, never before, so that a program that
// meets no Bluetooth device never opens the system bus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace os {

struct GattDevice {
    // The stack's own name of the device (on BlueZ its D-Bus object path), for the calls below.
    std::string id;
    // What identifies the device, upper case, in the form of a Bluetooth LE device path:
    //   BTHLE#DEV_VID&02045E_PID&0267_REV&0001_AABBCCDDEEFF
    // (the vendor id with its source, 02 for USB-assigned, 01 for Bluetooth-assigned); only the
    // address part when the device does not say its ids.
    std::string identifier;
    std::string address;  // upper case, without separators: "AABBCCDDEEFF"
};

// What the stack knows of one device, connected or not, for telling why a device is not usable.
struct GattDeviceSurvey {
    GattDevice device;
    bool connected = false;
    bool servicesResolved = false;
    struct Characteristic {
        std::string uuid;                // the 128-bit form, lower case (see BluetoothUuid)
        std::vector<std::string> flags;  // as the stack says them: "write", "notify", ...
    };
    std::vector<Characteristic> characteristics;  // of all its services, as resolved so far
};

struct GattSurvey {
    enum class Stack {
        kNoBus,      // the system bus cannot be reached
        kNoService,  // the bus has no Bluetooth service, or it does not answer
        kNoAdapter,  // the service has no adapter
        kReady,
    };
    Stack stack = Stack::kNoBus;
    std::vector<GattDeviceSurvey> devices;  // every device the stack knows, when kReady
};

class GattClient {
  public:
    virtual ~GattClient() = default;

    // What the stack knows of every device, read in one look and changing nothing: for a
    // diagnosis, never for the route itself. The default: no stack to ask.
    virtual GattSurvey Survey() { return {}; }

    // The devices that are connected and whose services are resolved. Empty when the stack
    // cannot be reached (no system bus, no Bluetooth service, no adapter); the first such
    // failure is traced, once per client.
    virtual std::vector<GattDevice> PresentDevices() = 0;

    // Writes `value` whole, as one write with response, to the writable characteristic with
    // the 16-bit UUID `uuid16` of a service of `device`. True when the device took it; false
    // when there is no such characteristic, the write was refused, or no answer came within a
    // few seconds. A write refused while another request to the device is pending is tried
    // again, a few times within half a second of the process clock.
    virtual bool Write(const std::string& device, std::uint16_t uuid16,
                       std::span<const std::uint8_t> value) = 0;

    // Subscribes to the notifications of the notifiable characteristic `uuid16` of `device`,
    // replacing an earlier subscription. `sink` receives each new value (possibly empty);
    // `lost` is called once when the device goes away or disconnects while subscribed. Both
    // run on the stack's thread. True when subscribed.
    using ValueSink = std::function<void(std::vector<std::uint8_t> value)>;
    virtual bool Subscribe(const std::string& device, std::uint16_t uuid16, ValueSink sink,
                           std::function<void()> lost) = 0;
    // Ends the subscription; neither sink is called once this returns. True when there was one
    // and the stack confirmed its end.
    virtual bool Unsubscribe() = 0;
};

// The client on BlueZ over the system bus (DBUS_SYSTEM_BUS_ADDRESS names another bus).
std::unique_ptr<GattClient> MakeBluezGattClient();

// The 128-bit form of a 16-bit Bluetooth UUID, lower case: 0xFEE3 is
// "0000fee3-0000-1000-8000-00805f9b34fb".
std::string BluetoothUuid(std::uint16_t uuid16);

}  // namespace os
