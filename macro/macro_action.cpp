// SPDX-License-Identifier: MIT
#include "macro/macro_action.h"

#include <cstdio>

#include "os/byte_order.h"

namespace macro {

using namespace action_offset;

// Converts one macro step between its 16-byte image and its fields, and judges whether a step is
// fit to take. FromBytes and ToBytes use the same offsets and carry the reserved bytes along, so
// reading a step and writing it back gives the same 16 bytes. Neither checks the values; that is
// left to Problem.
MacroAction MacroAction::FromBytes(std::span<const std::uint8_t> b) {
    MacroAction a;
    a.reserved0 = b[kReserved0];
    a.code = b[kCode];
    a.kind = b[kKind];
    a.reserved3 = b[kReserved3];
    a.delay = os::GetLe16(b, kDelay);
    a.reserved6 = {b[kReserved6], b[kReserved6 + 1]};
    a.x = os::GetLe32s(b, kX);
    a.y = os::GetLe32s(b, kY);
    return a;
}

void MacroAction::ToBytes(std::span<std::uint8_t> b) const {
    b[kReserved0] = reserved0;
    b[kCode] = code;
    b[kKind] = kind;
    b[kReserved3] = reserved3;
    os::PutLe16(b, kDelay, delay);
    b[kReserved6] = reserved6[0];
    b[kReserved6 + 1] = reserved6[1];
    // The cast keeps the two's complement bits: -1 is written as FF FF FF FF.
    os::PutLe32(b, kX, static_cast<std::uint32_t>(x));
    os::PutLe32(b, kY, static_cast<std::uint32_t>(y));
}

// The tests run in order and the first failure is the one reported. Limits are inclusive: a delay
// of 25000 passes, 25001 does not.
std::string MacroAction::Problem() const {
    char text[96];
    if (kind != kKindMove && kind != kKindPress && kind != kKindRelease) {
        std::snprintf(text, sizeof text, "kind %u is none of move (0), press (1), release (2)",
                      static_cast<unsigned>(kind));
    } else if (delay > kMaxDelay) {
        std::snprintf(text, sizeof text, "delay %u ms is above %u", static_cast<unsigned>(delay),
                      static_cast<unsigned>(kMaxDelay));
    } else if (kind == kKindMove &&
               (x < -kMaxOffset || x > kMaxOffset || y < -kMaxOffset || y > kMaxOffset)) {
        std::snprintf(text, sizeof text, "cursor move %d, %d goes beyond %d", x, y, kMaxOffset);
    } else {
        return {};
    }
    return text;
}

}  // namespace macro
