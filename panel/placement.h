// SPDX-License-Identifier: MIT
// Where the demo's panel goes on the screen: beside the program's window, which centres itself
// on the work area. Without a window manager neither window can be moved once shown, so the
// panel must not start over the program. No Qt: a plain function of the sizes.
//
// Threads: any; no I/O.
#pragma once

namespace panel {

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Position {
    int x = 0;
    int y = 0;

    bool operator==(const Position&) const = default;
};

// The panel's top-left corner: right of a window of `programWidth` x `programHeight` centred
// on `work` as the program centres its own, its top level with the window's; where the panel
// does not fit there, against the work area's right edge, over the right of the window and
// away from its profiles on the left. Always on the work area as far as the panel fits.
Position PlaceBeside(const Area& work, int programWidth, int programHeight, int panelWidth,
                     int panelHeight);

}  // namespace panel
