// SPDX-License-Identifier: MIT
#include "model/compare_records.h"

#include <algorithm>
#include <array>

namespace model {

namespace {

using SlotImage = std::array<std::uint8_t, kSlotSize>;

SlotImage SlotBytes(const ButtonSlot& slot) {
    SlotImage b{};
    slot.ToBytes(b);
    return b;
}

bool SameRange(const SlotImage& a, const SlotImage& b, std::size_t from, std::size_t size) {
    return std::equal(a.begin() + from, a.begin() + from + size, b.begin() + from);
}

}  // namespace

SectionMarks CompareRecords(const ProfileSettings& c, const ProfileSettings& d) {
    SectionMarks m;
    m.rateDirty = c.reportRate != d.reportRate || c.reportRateHs != d.reportRateHs;
    m.dpiDirty = c.dpiStage != d.dpiStage || c.sensorSpareA != d.sensorSpareA ||
                 c.liftOffDistance != d.liftOffDistance || c.sensorSpareB != d.sensorSpareB ||
                 c.rippleControl != d.rippleControl || c.angleSnap != d.angleSnap ||
                 c.motionSync != d.motionSync || c.dpiX != d.dpiX || c.dpiY != d.dpiY ||
                 c.dpiStageEnabled != d.dpiStageEnabled || c.dpiColor != d.dpiColor;
    m.lightDirty = c.lightMode != d.lightMode || c.lightSpare != d.lightSpare ||
                   c.lightSpeed != d.lightSpeed || c.lightBrightness != d.lightBrightness ||
                   c.keyDebounce != d.keyDebounce || c.lightColor != d.lightColor ||
                   c.sleepTimer != d.sleepTimer || c.lightOffTimer != d.lightOffTimer;

    // The slot images, so that the buttons area compares byte for byte, reserved bytes too.
    for (std::size_t k = 0; k < kSlotCount; ++k) {
        const SlotImage a = SlotBytes(c.buttons[k]);
        const SlotImage b = SlotBytes(d.buttons[k]);
        if (a != b) m.buttonsDirty = true;
        if (k >= kButtonCount) continue;
        namespace o = slot_offset;
        m.macroDirty[k] =
            !SameRange(a, b, o::kMacroLoopMode, 4) || !SameRange(a, b, o::kMacroLoopCount, 4) ||
            !SameRange(a, b, o::kMacroSpare, 4) ||  // with the reserved byte after it
            !SameRange(a, b, o::kMacroActions, kMaxMacroActions * macro::kMacroActionSize);
    }
    return m;
}

}  // namespace model
