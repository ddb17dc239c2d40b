// SPDX-License-Identifier: MIT
#include "app/battery_notices.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using device::BatteryReport;
using Notice = app::BatteryNotices::Notice;

// One battery report fed to the notices and the notice it must return. A step's answer depends on
// the steps before it in its case, so the order of a case's rows is part of what it checks.
struct Step {
    BatteryReport report;
    // Charging and full rows pass 0 here and still expect no low or critical notice.
    int level;
    Notice expected;
};

constexpr BatteryReport kDown = BatteryReport::kDischarging;
constexpr BatteryReport kCharging = BatteryReport::kCharging;
constexpr BatteryReport kFull = BatteryReport::kFull;

TEST(BatteryNoticesTest, EachMarkIsToldOncePerDischargeAndAFullBatteryAtTheEndOfACharge) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The rows pin the low mark at its edge: 15 tells kLow, and after a notice 15 stays silent
    // until 16 has been seen. A drop from 30 to 4 tells kCritical alone, and the following 12 is
    // silent because the low notice counts as told too.
    const Case cases[] = {
        {"down past both marks, each once",
         {{kDown, 40, Notice::kNone},
          {kDown, 15, Notice::kLow},
          {kDown, 14, Notice::kNone},
          {kDown, 15, Notice::kNone},
          {kDown, 5, Notice::kCritical},
          {kDown, 3, Notice::kNone}}},
        {"low at the start is told", {{kDown, 10, Notice::kLow}, {kDown, 10, Notice::kNone}}},
        {"past both at once: the graver only",
         {{kDown, 30, Notice::kNone}, {kDown, 4, Notice::kCritical}, {kDown, 12, Notice::kNone}}},
        {"a level above the mark arms it again",
         {{kDown, 12, Notice::kLow}, {kDown, 16, Notice::kNone}, {kDown, 15, Notice::kLow}}},
        {"charging arms both again",
         {{kDown, 4, Notice::kCritical},
          {kCharging, 0, Notice::kNone},
          {kDown, 4, Notice::kCritical}}},
        {"full at the end of a charge, once",
         {{kDown, 50, Notice::kNone},
          {kCharging, 0, Notice::kNone},
          {kFull, 0, Notice::kFull},
          {kFull, 0, Notice::kNone},
          {kDown, 99, Notice::kNone},
          {kFull, 0, Notice::kNone}}},
        {"full without a charge seen is no news", {{kFull, 0, Notice::kNone}}},
        {"a charge cut short by a discharge tells no full battery later",
         {{kCharging, 0, Notice::kNone}, {kDown, 60, Notice::kNone}, {kFull, 0, Notice::kNone}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, since what was already told or armed would otherwise carry over
        // into the next one.
        app::BatteryNotices notices;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            // EXPECT lets the remaining steps run after a mismatch; the printed step counts from
            // 0.
            EXPECT_EQ(notices.OnReport(s.report, s.level), s.expected) << "step " << i;
        }
    }
}

}  // namespace
