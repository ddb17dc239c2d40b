// SPDX-License-Identifier: MIT
#include "panel/placement.h"

#include <gtest/gtest.h>

namespace {

// The program's window is 800 x 572, centred on the work area; the panel 460 x 560.
TEST(PanelPlacement, ThePanelStartsBesideTheCentredWindowOrAtTheRightEdge) {
    const struct {
        const char* what;
        panel::Area work;
        panel::Position expected;
    } cases[] = {
        // The window spans 560-1360: the panel 8 pixels to its right, level with its top.
        {"room to the right", {0, 0, 1920, 1080}, {1368, 254}},
        // A top bar of 32 pixels and an odd width move the window, and the panel with it.
        {"an offset work area", {0, 32, 1921, 1048}, {1368, 270}},
        // 1040 + 8 + 460 > 1280: against the right edge, over the DPI column, not the profiles.
        {"too narrow", {0, 0, 1280, 1024}, {820, 226}},
        // Shorter than the panel: its top on the work area's top.
        {"too low", {0, 24, 1920, 500}, {1368, 24}},
        // Narrower than the panel itself: its left edge on the work area's.
        {"tiny", {10, 0, 400, 300}, {10, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const panel::Position at = panel::PlaceBeside(c.work, 800, 572, 460, 560);
        EXPECT_EQ(at, c.expected) << at.x << "," << at.y;
    }
}

}  // namespace
