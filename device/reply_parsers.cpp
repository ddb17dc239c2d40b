// SPDX-License-Identifier: MIT
#include "device/reply_parsers.h"

#include <algorithm>
#include <array>

namespace device {

namespace {

// A zero-filled copy of at most N bytes of `from`, so that short replies parse like the
// zero-filled reply buffer the channel reads into.
template <std::size_t N>
std::array<std::uint8_t, N> Padded(std::span<const std::uint8_t> from) {
    std::array<std::uint8_t, N> out{};
    std::copy_n(from.begin(), std::min(N, from.size()), out.begin());
    return out;
}

constexpr int High(std::uint8_t b) {
    return b >> 4;
}
constexpr int Low(std::uint8_t b) {
    return b & 0x0F;
}

// Three bytes red, green, blue, as the settings reports write them.
template <std::size_t N>
model::Colour GetRgb(const std::array<std::uint8_t, N>& b, std::size_t at) {
    return static_cast<model::Colour>(b[at]) | (static_cast<model::Colour>(b[at + 1]) << 8) |
           (static_cast<model::Colour>(b[at + 2]) << 16);
}

// Stages whose flag is set report values above 300 steps shifted down by 300.
constexpr int kFlaggedShiftThreshold = 30000;
constexpr int kFlaggedShift = 300;

namespace dpi_payload {
constexpr std::size_t kSensorA = 0, kSensorB = 1, kEnabled = 2, kFlags = 3, kLow = 5, kHigh = 13,
                      kStage = 21, kColours = 22;
static_assert(kColours + 3 * model::kDpiStageCount <= kDpiPayloadSize);
}  // namespace dpi_payload

// Where a block of the Bluetooth answer lies: [at, at + size).
struct BleExtent {
    std::size_t at;
    std::size_t size;
};

// Each block: its flag among the answered ones, and where the Bluetooth answer holds it.
struct BlockLayout {
    bool ReadBackBlocks::*answered;
    BleExtent ble;
};

constexpr BlockLayout LayoutOf(ReadBackBlock block) {
    switch (block) {
        case ReadBackBlock::kReportRate:
            return {&ReadBackBlocks::reportRate, {1, 1}};
        case ReadBackBlock::kDpi:
            return {&ReadBackBlocks::dpi, {3, kDpiPayloadSize}};
        case ReadBackBlock::kLighting:
            break;
    }
    return {&ReadBackBlocks::lighting, {53, 10}};
}
static_assert(LayoutOf(ReadBackBlock::kDpi).ble.at + kDpiPayloadSize <
              LayoutOf(ReadBackBlock::kLighting).ble.at);
static_assert(kLightingPayloadSize <= LayoutOf(ReadBackBlock::kLighting).ble.size);

bool IsBleAnswer(std::span<const std::uint8_t> answer) {
    return !answer.empty() && answer[0] == kBleAnswerId;
}

}  // namespace

void ParseDpiPayload(std::span<const std::uint8_t> payload, model::ProfileSettings& p) {
    using namespace dpi_payload;
    const auto P = Padded<kDpiPayloadSize>(payload);
    p.liftOffDistance = High(P[kSensorA]);
    p.rippleControl = Low(P[kSensorA]);
    p.angleSnap = High(P[kSensorB]);
    p.motionSync = Low(P[kSensorB]);
    for (std::size_t i = 0; i < model::kDpiStageCount; ++i) {
        const int value = P[kHigh + i] * 256 + P[kLow + i] + 1;
        p.dpiStageEnabled[i] = (P[kEnabled] >> i) & 1;
        p.dpiY[i] = value;
        const bool flagged = (P[kFlags] >> i) & 1;
        p.dpiX[i] = flagged && value * 100 > kFlaggedShiftThreshold ? value + kFlaggedShift : value;
        p.dpiColor[i] = GetRgb(P, kColours + 3 * i);
    }
    const int stage = P[kStage] - 1;
    if (stage >= 0 && stage < static_cast<int>(model::kDpiStageCount)) p.dpiStage = stage;
}

void ParseLightingPayload(std::span<const std::uint8_t> payload, model::ProfileSettings& p) {
    const auto P = Padded<kLightingPayloadSize>(payload);
    p.lightMode = High(P[0]);
    p.lightSpeed = 9 - Low(P[1]);
    p.lightBrightness = Low(P[2]);
    p.sleepTimer = High(P[1]) * 16 + High(P[2]);
    p.lightColor = GetRgb(P, 3);
    p.lightOffTimer = P[6];
    p.keyDebounce = P[7];
}

void ParseReportRateReply(std::span<const std::uint8_t> reply, model::ProfileSettings& p) {
    const auto R = Padded<kReplyPayloadOffset + 1>(reply);
    p.reportRate = Low(R[kReplyPayloadOffset]);
    p.reportRateHs = High(R[kReplyPayloadOffset]);
}

bool ReadBackBlocks::Has(ReadBackBlock block) const {
    return this->*LayoutOf(block).answered;
}

void ReadBackBlocks::Set(ReadBackBlock block) {
    this->*LayoutOf(block).answered = true;
}

ReadBackBlocks BleAnswerBlocks(std::span<const std::uint8_t> answer) {
    ReadBackBlocks held;
    if (!IsBleAnswer(answer)) return held;
    for (ReadBackBlock block : kReadBackBlocks) {
        const BleExtent e = LayoutOf(block).ble;
        if (answer.size() >= e.at + e.size) held.Set(block);
    }
    return held;
}

void ParseBleAnswerBlock(std::span<const std::uint8_t> answer, ReadBackBlock block,
                         model::ProfileSettings& p) {
    if (!BleAnswerBlocks(answer).Has(block)) return;
    const auto from = answer.subspan(LayoutOf(block).ble.at);
    switch (block) {
        case ReadBackBlock::kReportRate: {
            const std::uint8_t rate = from[0];
            p.reportRate = rate == 1 ? 3 : rate == 2 ? 2 : rate == 4 ? 1 : 0;
            break;
        }
        case ReadBackBlock::kDpi:
            ParseDpiPayload(from, p);
            break;
        case ReadBackBlock::kLighting:
            ParseLightingPayload(from, p);
            break;
    }
}

}  // namespace device
