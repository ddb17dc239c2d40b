// SPDX-License-Identifier: MIT
// Decoders of the mouse's replies to the read-back queries and of its Bluetooth answer. The
// payload of a reply begins at byte 3 and mirrors bytes 3 onward of the matching write
// report. Pure functions; a reply shorter than its layout reads as if zero-filled, and no
// byte past the given span is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/profile_settings.h"

namespace device {

inline constexpr std::size_t kReplyPayloadOffset = 3;
inline constexpr std::size_t kDpiPayloadSize = 49;
inline constexpr std::size_t kLightingPayloadSize = 8;
inline constexpr std::uint8_t kBleAnswerId = 0xA0;  // byte 0 of the read-back answer

// Sensor options, enabled stages, stage values, current stage and colours. A current stage
// outside the eight stages leaves `dpiStage` as it was.
void ParseDpiPayload(std::span<const std::uint8_t> payload, model::ProfileSettings& profile);
// Effect, speed, brightness, sleep and lights-off timers, colour and debounce.
void ParseLightingPayload(std::span<const std::uint8_t> payload, model::ProfileSettings& profile);
// The report-rate reply (whole reply, from byte 0): byte 3 holds the choice in its low
// nibble and the high-speed choice in its high nibble.
void ParseReportRateReply(std::span<const std::uint8_t> reply, model::ProfileSettings& profile);
// The Bluetooth answer to a read-back: byte 0 is 0xA0, then the report rate, the DPI payload
// from byte 3 and the lighting payload from byte 53. False (nothing changed) when byte 0 is
// not 0xA0.
bool ParseBleAnswer(std::span<const std::uint8_t> answer, model::ProfileSettings& profile);

}  // namespace device
