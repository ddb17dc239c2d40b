// SPDX-License-Identifier: MIT
#include "emu/emulated_control.h"

#include <optional>

#include "emu/emulated_mouse.h"

namespace {

// Gives C callers a handle on the one emulated mouse of the process: a transport number becomes a
// Transport, other integers become a byte or a bool, and the call goes on to
// EmulatedMouse::Instance(). For a number that TransportOf does not know, plug and unplug do
// nothing and the plugged query answers 0.
std::optional<emu::Transport> TransportOf(int number) {
    switch (number) {
        case 0:
            return emu::Transport::kCable;
        case 1:
            return emu::Transport::kReceiver;
        case 2:
            return emu::Transport::kReceiver4k;
        case 3:
            return emu::Transport::kBluetooth;
        default:
            return std::nullopt;
    }
}

emu::EmulatedMouse& Mouse() {
    return emu::EmulatedMouse::Instance();
}

}  // namespace

extern "C" {

void varok_emu_plug(int transport) {
    if (auto t = TransportOf(transport)) Mouse().Plug(*t);
}

void varok_emu_unplug(int transport) {
    if (auto t = TransportOf(transport)) Mouse().Unplug(*t);
}

int varok_emu_is_plugged(int transport) {
    auto t = TransportOf(transport);
    return t && Mouse().IsPlugged(*t) ? 1 : 0;
}

void varok_emu_press_dpi_button(void) {
    Mouse().PressDpiButton();
}

void varok_emu_set_battery(int level, int charging) {
    Mouse().SetBattery(level, charging != 0);
}

void varok_emu_change_report_rate(int code) {
    // The cast keeps the low eight bits, so 0x108 reaches the mouse as 0x08.
    Mouse().ChangeReportRate(static_cast<std::uint8_t>(code));
}

void varok_emu_change_light_mode(int mode) {
    Mouse().ChangeLightMode(static_cast<std::uint8_t>(mode));
}

void varok_emu_set_heartbeat(unsigned period_ms) {
    Mouse().SetHeartbeat(period_ms);
}

}  // extern "C"
