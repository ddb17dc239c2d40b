// SPDX-License-Identifier: MIT
#include "tools/varokctl/cmd_status.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "device/bluetooth_gap.h"
#include "device/mouse_ids.h"
#include "device/mouse_probe.h"
#include "device/store_request.h"
#include "model/profile_store.h"
#include "os/app_folders.h"
#include "os/product.h"
#include "os/single_instance.h"
#include "os/text.h"
#include "tools/varokctl/cli_util.h"
#include "tools/varokctl/commands.h"
#include "tools/varokctl/data_folder_access.h"

namespace varokctl {

namespace {

struct Shown {
    bool program = false;
    const char* cable = "down";
    const char* receiver = "down";
    const char* receiver4k = "down";
    const char* bluetooth = "down";
    int battery = 0;  // 0: unknown
    bool hasProfile = false;
    std::size_t profileIndex = 0;
    std::string profileName;
};

// A device of the mouse that is attached but that this user may not open.
constexpr char kNoAccess[] = "no access";
// The mouse's Bluetooth device is there but the stack offers no route to it.
constexpr char kUnusable[] = "unusable";

const char* UpDown(bool up) {
    return up ? "up" : "down";
}

int Print(const Shown& s, bool json) {
    if (json) {
        std::printf(
            "{\"program\": %s, \"cable\": \"%s\", \"2.4ghz\": \"%s\", \"4k\": \"%s\", "
            "\"bluetooth\": \"%s\", \"battery\": ",
            s.program ? "true" : "false", s.cable, s.receiver, s.receiver4k, s.bluetooth);
        if (s.battery > 0) {
            std::printf("%d", s.battery);
        } else {
            std::printf("null");
        }
        if (s.hasProfile) {
            std::printf(", \"profile\": {\"index\": %zu, \"name\": %s}}\n", s.profileIndex,
                        JsonString(s.profileName).c_str());
        } else {
            std::printf(", \"profile\": null}\n");
        }
    } else {
        std::printf("cable\t%s\n2.4 GHz\t%s\n4K\t%s\nbluetooth\t%s\n", s.cable, s.receiver,
                    s.receiver4k, s.bluetooth);
        if (s.battery > 0) {
            std::printf("battery\t%d%%\n", s.battery);
        } else {
            std::printf("battery\tunknown\n");
        }
        if (s.hasProfile) {
            std::printf("profile\t%zu\t%s\n", s.profileIndex, PlainText(s.profileName).c_str());
        } else {
            std::printf("profile\tnone\n");
        }
    }
    return std::fflush(stdout) == 0 ? kExitOk : kExitFailed;
}

// 1 when the program answered for `data` (`s` filled), 0 when no program that owns it took
// the request, -1 when one did not answer.
int AskProgram(const std::string& data, Shown& s) {
    os::SingleInstance program(os::kProductString);
    os::LocalReply reply;
    switch (
        program.SendRequest(device::StoreRequest::StatusRequest(data), reply, kProgramAnswerMs)) {
        case os::SendResult::kNoProgram:
            return 0;
        case os::SendResult::kNoAnswer:
            return -1;
        case os::SendResult::kAnswered:
            break;
    }
    device::StoreRequest::Status status;
    if (!device::StoreRequest::ParseStatus(reply, status)) return 0;
    s.program = true;
    s.cable = UpDown(status.cable);
    s.receiver = UpDown(status.receiver);
    s.receiver4k = UpDown(status.receiver4k);
    s.bluetooth = UpDown(status.bluetooth);
    s.battery = status.battery;
    s.hasProfile = true;
    s.profileIndex = status.currentIndex;
    s.profileName = status.currentName;
    return 1;
}

// A device that is there but closed to this user carries nothing, whoever looked for it: the
// program runs as the same user. True when there is one.
bool MarkBlocked(Shown& s) {
    bool any = false;
    for (auto [shown, productId] : {std::pair{&s.cable, device::kCableProductId},
                                    std::pair{&s.receiver, device::kReceiverProductId},
                                    std::pair{&s.receiver4k, device::kReceiver4kProductId}}) {
        if (!device::DeviceBlocked(productId)) continue;
        *shown = kNoAccess;
        any = true;
    }
    return any;
}

// The kernel lists the mouse's HID device over Bluetooth whatever BlueZ offers, and the route
// needs BlueZ's device with both characteristics: say what is missing before an apply fails.
void CheckBluetooth(Shown& s) {
    if (std::strcmp(s.bluetooth, UpDown(true)) != 0) return;
    const device::BluetoothGap gap = device::FindBluetoothGap();
    if (gap == device::BluetoothGap::kNone) return;
    s.bluetooth = kUnusable;
    std::fprintf(stderr,
                 "varokctl: the mouse is there over Bluetooth, but %s: nothing reaches it that "
                 "way\n",
                 device::BluetoothGapText(gap));
}

void LookForMyself(const std::string& data, Shown& s) {
    // The cable's device and the Bluetooth device are listed only while they reach the mouse;
    // a receiver is listed whether or not the mouse is linked to it.
    s.cable = UpDown(device::UsbDevicePresent(device::kCableProductId));
    if (device::UsbDevicePresent(device::kReceiverProductId)) s.receiver = "plugged";
    if (device::UsbDevicePresent(device::kReceiver4kProductId)) s.receiver4k = "plugged";
    s.bluetooth = UpDown(device::BluetoothPresent());
    const model::ProfileStore store(data);
    model::ProfileList list;
    model::StoreHeader header;
    if (store.ReadStore(list, header) && !list.empty()) {
        s.hasProfile = true;
        s.profileIndex = header.SelectedIndex(list.size());
        s.profileName = os::Utf16ToUtf8(list[s.profileIndex]->Name());
    }
}

}  // namespace

int PrintStatus(bool json) {
    const std::string data = os::GetDataFolder();
    Shown s;
    switch (AskProgram(data, s)) {
        case 1:
            break;
        case 0:
            LookForMyself(data, s);
            break;
        default:
            std::fprintf(stderr, "varokctl: the running program did not answer\n");
            return kExitFailed;
    }
    // A route that stays down because its node is closed to this user looks like a mouse that
    // is not there; say what opens it, on standard error, so that the listing stays one a
    // script can read.
    if (MarkBlocked(s)) std::fputs(kUdevRuleHint, stderr);
    CheckBluetooth(s);
    return Print(s, json);
}

int CmdStatus(int argc, char** argv) {
    const bool json = argc == 1 && std::strcmp(argv[0], "--json") == 0;
    if (argc > 1 || (argc == 1 && !json)) {
        std::fprintf(stderr, "usage: varokctl status [--json]\n");
        return kExitBadInput;
    }
    return PrintStatus(json);
}

}  // namespace varokctl
