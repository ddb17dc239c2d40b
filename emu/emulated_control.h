// SPDX-License-Identifier: MIT
// The emulated mouse's control API as plain C functions, for a program that does not link the
// emulator but runs with it preloaded: look each up with
// dlsym(RTLD_DEFAULT, name); when the lookup fails, no emulated mouse is there. All may be
// called from any thread. Another process reaches the same mouse through its control socket
// (emu/control_server.h).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Transports: 0 cable, 1 2.4 GHz receiver, 2 4K receiver, 3 Bluetooth. An unknown number is
// ignored.
void varok_emu_plug(int transport);
void varok_emu_unplug(int transport);
int varok_emu_is_plugged(int transport);
// The mouse's own events.
void varok_emu_press_dpi_button(void);
void varok_emu_set_battery(int level, int charging);
void varok_emu_change_report_rate(int code);
void varok_emu_change_light_mode(int mode);
// Battery reports every `period_ms` on every plugged transport; 0 stops them.
void varok_emu_set_heartbeat(unsigned period_ms);

#ifdef __cplusplus
}
#endif
