// SPDX-License-Identifier: MIT
// One macro step, the 16-byte unit shared by macros, button slots and .macro files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace macro {

inline constexpr std::size_t kMacroActionSize = 16;
inline constexpr std::uint8_t kMoveCode = 0xF6;  // code of a cursor move
// What the editor lets a step hold: waits of at most 25 s, cursor offsets of at most 999.
inline constexpr std::uint16_t kMaxDelay = 25000;
inline constexpr int kMaxOffset = 999;

enum ActionKind : std::uint8_t { kKindMove = 0, kKindPress = 1, kKindRelease = 2 };

// Byte layout, little-endian. Bytes 0, 3, 6 and 7 are reserved and kept as read.
namespace action_offset {
inline constexpr std::size_t kReserved0 = 0;
inline constexpr std::size_t kCode = 1;
inline constexpr std::size_t kKind = 2;
inline constexpr std::size_t kReserved3 = 3;
inline constexpr std::size_t kDelay = 4;
inline constexpr std::size_t kReserved6 = 6;
inline constexpr std::size_t kX = 8;
inline constexpr std::size_t kY = 12;
}  // namespace action_offset
static_assert(action_offset::kY + 4 == kMacroActionSize);

struct MacroAction {
    std::uint8_t reserved0 = 0;
    std::uint8_t code = 0;  // key usage or button code; kMoveCode for a cursor move
    std::uint8_t kind = 0;  // ActionKind; any value other than 0 and 1 acts as a release
    std::uint8_t reserved3 = 0;
    std::uint16_t delay = 0;  // milliseconds to wait after the step
    std::array<std::uint8_t, 2> reserved6{};
    std::int32_t x = 0;  // cursor offsets of a move, 0 otherwise
    std::int32_t y = 0;

    bool operator==(const MacroAction&) const = default;

    // `bytes` holds at least kMacroActionSize bytes.
    static MacroAction FromBytes(std::span<const std::uint8_t> bytes);
    void ToBytes(std::span<std::uint8_t> bytes) const;

    // Why the step cannot be taken from a file, in English for traces and varokctl; empty
    // when it can. A step must be a cursor move, a press or a release, wait at most kMaxDelay
    // and, as a move, go at most kMaxOffset each way: what the editor shows and makes.
    // Reserved bytes, and the code and offsets a step does not use, are not looked at.
    std::string Problem() const;
};

}  // namespace macro
