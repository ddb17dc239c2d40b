// SPDX-License-Identifier: MIT
// Explicit little- and big-endian reads and writes on byte buffers. Every record and report
// layout is encoded through these, never by overlaying a struct on the bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace os {

inline std::uint16_t GetLe16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t GetLe32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::int32_t GetLe32s(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int32_t>(GetLe32(b, at));
}
inline void PutLe16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutLe32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutBe16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
inline void PutBe32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    PutBe16(b, at, static_cast<std::uint16_t>(v >> 16));
    PutBe16(b, at + 2, static_cast<std::uint16_t>(v));
}

}  // namespace os
