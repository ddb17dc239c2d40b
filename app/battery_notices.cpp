// SPDX-License-Identifier: MIT
#include "app/battery_notices.h"

namespace app {

BatteryNotices::Notice BatteryNotices::OnReport(device::BatteryReport report, int level) {
    switch (report) {
        case device::BatteryReport::kCharging:
            charging_ = true;
            lowArmed_ = criticalArmed_ = true;
            return Notice::kNone;
        case device::BatteryReport::kFull:
            lowArmed_ = criticalArmed_ = true;
            // A mouse that is full at the start, or stays full on its cable, is no news.
            if (!charging_) return Notice::kNone;
            charging_ = false;
            return Notice::kFull;
        case device::BatteryReport::kDischarging:
            break;
    }
    charging_ = false;
    // A level that rose above a mark (the mouse charged while nobody heard it) arms it again.
    if (level > kBatteryLowLevel) lowArmed_ = true;
    if (level > kBatteryCriticalLevel) criticalArmed_ = true;
    if (level <= kBatteryCriticalLevel && criticalArmed_) {
        // Past both marks at once: one notice, the graver one.
        criticalArmed_ = lowArmed_ = false;
        return Notice::kCritical;
    }
    if (level <= kBatteryLowLevel && lowArmed_) {
        lowArmed_ = false;
        return Notice::kLow;
    }
    return Notice::kNone;
}

}  // namespace app
