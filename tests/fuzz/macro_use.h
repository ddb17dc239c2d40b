// SPDX-License-Identifier: MIT
// What the macro targets do with a macro they read: its name, its size in report words, the
// text of each step, and the blocks that a button bound to it sends.
#pragma once

#include <algorithm>

#include "device/settings_reports.h"
#include "macro/key_code_table.h"
#include "macro/macro_record.h"

namespace fuzz {

inline void UseMacro(const macro::MacroRecord& record) {
    volatile std::size_t sink = record.Name().size();
    const std::size_t count = record.ValidActionCount();
    sink = sink + static_cast<std::size_t>(macro::macroUnits(record.actions, count));
    const macro::TextLookup lookup = [](std::string_view key) {
        return std::u16string(key.begin(), key.end());
    };
    for (std::size_t i = 0; i < count; ++i) {
        sink = sink + macro::UsageText(record.actions[i].code, lookup).size();
    }
    model::ButtonSlot slot;
    slot.function = model::kFunctionMacro;
    slot.macroLoopCount = record.loopCount;
    slot.macroActionCount = static_cast<std::uint16_t>(count);
    std::copy_n(record.actions.begin(), std::min(count, slot.macroActions.size()),
                slot.macroActions.begin());
    std::size_t next = 0;
    std::uint8_t block = 1;
    for (bool more = true; more;) {
        const device::MacroBlock b = device::BuildMacroBlock(slot, block++, next);
        sink = sink + b.report.size();
        more = b.more && b.nextAction > next;
        next = b.nextAction;
    }
    (void)sink;
}

}  // namespace fuzz
