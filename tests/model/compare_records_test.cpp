// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>

#include "model/compare_records.h"

namespace {

using model::ProfileSettings;
using model::SectionMarks;

struct Case {
    const char* what;
    std::function<void(ProfileSettings&)> change;
    SectionMarks expected;
};

SectionMarks Marks(bool dpi, bool rate, bool light, bool buttons, int macroOf = -1) {
    SectionMarks m{dpi, rate, light, buttons, {}};
    if (macroOf >= 0) m.macroDirty[static_cast<std::size_t>(macroOf)] = true;
    return m;
}

TEST(CompareRecords, MarksExactlyTheSectionsThatDiffer) {
    const Case cases[] = {
        {"nothing", [](ProfileSettings&) {}, Marks(false, false, false, false)},
        {"name", [](ProfileSettings& p) { p.SetName(u"other"); },
         Marks(false, false, false, false)},
        {"moveMode", [](ProfileSettings& p) { p.moveMode = 1; }, Marks(false, false, false, false)},
        {"spare value", [](ProfileSettings& p) { p.spareValueA = 1; },
         Marks(false, false, false, false)},
        {"dpi colour", [](ProfileSettings& p) { p.dpiColor[3] = 0x123456; },
         Marks(true, false, false, false)},
        {"dpiY", [](ProfileSettings& p) { p.dpiY[7] = 5; }, Marks(true, false, false, false)},
        {"sensor spare", [](ProfileSettings& p) { p.sensorSpareB = 5; },
         Marks(true, false, false, false)},
        {"motion sync", [](ProfileSettings& p) { p.motionSync = 0; },
         Marks(true, false, false, false)},
        {"high-speed rate", [](ProfileSettings& p) { p.reportRateHs = 6; },
         Marks(false, true, false, false)},
        {"debounce", [](ProfileSettings& p) { p.keyDebounce = 9; },
         Marks(false, false, true, false)},
        {"lights-off", [](ProfileSettings& p) { p.lightOffTimer = 9; },
         Marks(false, false, true, false)},
        {"function only", [](ProfileSettings& p) { p.buttons[4].function = 9; },
         Marks(false, false, false, true)},
        {"reserved slot", [](ProfileSettings& p) { p.buttons[23].reserved70[3] = 1; },
         Marks(false, false, false, true)},
        {"macro bound",
         [](ProfileSettings& p) {
             p.buttons[2].function = model::kFunctionMacro;
             p.buttons[2].macroActions[0].code = 4;
             p.buttons[2].macroActionCount = 1;
         },
         Marks(false, false, false, true, 2)},
        {"loop count", [](ProfileSettings& p) { p.buttons[17].macroLoopCount = 3; },
         Marks(false, false, false, true, 17)},
        {"byte after macroSpare", [](ProfileSettings& p) { p.buttons[1].reserved1087 = 1; },
         Marks(false, false, false, true, 1)},
        {"action count alone", [](ProfileSettings& p) { p.buttons[5].macroActionCount = 7; },
         Marks(false, false, false, true)},
    };
    ProfileSettings base;
    base.ResetToFactory();
    for (const Case& c : cases) {
        ProfileSettings changed = base;
        c.change(changed);
        EXPECT_EQ(model::CompareRecords(changed, base), c.expected) << c.what;
        EXPECT_EQ(model::CompareRecords(base, changed), c.expected) << c.what;
    }
}

}  // namespace
