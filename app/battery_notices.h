// SPDX-License-Identifier: MIT
// When the desktop is told of the mouse's battery: low at 15 % and again at 5 %, each once per
// discharge (told again only after the mouse charged or its level rose above that mark), and
// full at the end of a charge seen by this run. The decision only; the main window words and
// sends the notice, or not, as the user chose.
//
// Threads: UI thread only.
#pragma once

#include "device/link_state.h"

namespace app {

inline constexpr int kBatteryLowLevel = 15;
inline constexpr int kBatteryCriticalLevel = 5;

class BatteryNotices {
  public:
    enum class Notice { kNone, kLow, kCritical, kFull };

    // One report of the mouse (device::BatteryHook): the notice it calls for.
    Notice OnReport(device::BatteryReport report, int level);

  private:
    bool lowArmed_ = true;
    bool criticalArmed_ = true;
    bool charging_ = false;  // a charge was seen that has not ended in a full battery yet
};

}  // namespace app
