// SPDX-License-Identifier: MIT
// Decoders of the mouse's replies to the read-back queries and of its Bluetooth answer. The
// payload of a reply begins at byte 3 and mirrors bytes 3 onward of the matching write
// report. Pure functions; a reply shorter than its layout reads as if zero-filled, and no
// byte past the given span is read. The Bluetooth answer is the exception: a block that it
// does not hold whole is no answer at all (see BleAnswerBlocks).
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

// The blocks of a read-back: the report rate; the DPI stages with the sensor options; the
// lighting with the sleep and lights-off timers and the debounce.
enum class ReadBackBlock { kReportRate, kDpi, kLighting };
inline constexpr ReadBackBlock kReadBackBlocks[] = {ReadBackBlock::kReportRate, ReadBackBlock::kDpi,
                                                    ReadBackBlock::kLighting};

// The blocks of a read-back that the mouse answered. An unanswered block leaves its fields as
// they were, in the profile and in the device copy.
struct ReadBackBlocks {
    bool reportRate = false;
    bool dpi = false;
    bool lighting = false;

    int Count() const { return int{reportRate} + int{dpi} + int{lighting}; }
    bool All() const { return reportRate && dpi && lighting; }
    bool Has(ReadBackBlock block) const;
    void Set(ReadBackBlock block);
};

// Sensor options, enabled stages, stage values, current stage and colours. A current stage
// outside the eight stages leaves `dpiStage` as it was.
void ParseDpiPayload(std::span<const std::uint8_t> payload, model::ProfileSettings& profile);
// Effect, speed, brightness, sleep and lights-off timers, colour and debounce.
void ParseLightingPayload(std::span<const std::uint8_t> payload, model::ProfileSettings& profile);
// The report-rate reply (whole reply, from byte 0): byte 3 holds the choice in its low
// nibble and the high-speed choice in its high nibble.
void ParseReportRateReply(std::span<const std::uint8_t> reply, model::ProfileSettings& profile);
// The Bluetooth answer to a read-back: byte 0 is 0xA0, then the report rate in byte 1, the DPI
// payload in bytes 3-51 and the lighting payload in bytes 53-62. The blocks it holds whole;
// none when byte 0 is not 0xA0. A link notifies at most its MTU less 3 bytes at once (20 at
// the default MTU of 23): the blocks it cut off were not answered, and zeros in their place
// would be taken for the mouse's settings.
ReadBackBlocks BleAnswerBlocks(std::span<const std::uint8_t> answer);
// One block of the Bluetooth answer into `profile`; nothing when the answer does not hold it
// whole.
void ParseBleAnswerBlock(std::span<const std::uint8_t> answer, ReadBackBlock block,
                         model::ProfileSettings& profile);

}  // namespace device
