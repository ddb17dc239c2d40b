// SPDX-License-Identifier: MIT
#include "panel/placement.h"

#include <algorithm>

namespace panel {

namespace {

constexpr int kGap = 8;

// The start of a length `size` centred on [start, start + length), kept on it as far as it fits.
int Centred(int start, int length, int size) {
    return std::max(start, std::min(start + (length - size) / 2, start + length - size));
}

}  // namespace

Position PlaceBeside(const Area& work, int programWidth, int programHeight, int panelWidth,
                     int panelHeight) {
    const int right = work.x + work.width;
    const int bottom = work.y + work.height;
    int x = Centred(work.x, work.width, programWidth) + programWidth + kGap;
    if (x + panelWidth > right) x = right - panelWidth;
    const int y = std::min(Centred(work.y, work.height, programHeight), bottom - panelHeight);
    return {std::max(x, work.x), std::max(y, work.y)};
}

}  // namespace panel
