// SPDX-License-Identifier: MIT
#include "emu/firmware.h"

#include <algorithm>

namespace emu {

namespace {

// Report heads: command (byte 0) and total length (byte 1).
constexpr std::uint8_t kStart = 0x0C, kDpi = 0x04, kLighting = 0x05, kRate = 0x06, kButtons = 0x08,
                       kMacro = 0x09, kQuery = 0xA0;
// Total lengths, head included. WriteWhole compares them with byte 1 and lets the buffer itself be
// longer, so padding after a report does no harm.
constexpr std::size_t kStartLen = 10, kDpiLen = 56, kLightingLen = 15, kRateLen = 9,
                      kButtonsLen = 59, kQueryLen = 8;
constexpr std::array<std::uint8_t, kStartLen> kStartBytes = {0x0C, 0x0A, 0x01, 0xFE, 0x01,
                                                             0xFE, 0x00, 0x00, 0x00, 0x00};

// Checksummed layouts: the sum of bytes 3 up to the checksum, stored high byte first.
constexpr std::size_t kDpiSumAt = 50, kLightingSumAt = 11, kButtonsSumAt = 57, kMacroSumAt = 129;

// DPI report fields.
constexpr std::size_t kDpiSensorA = 3, kDpiSensorB = 4, kDpiMask = 5, kDpiLow = 8, kDpiHigh = 16,
                      kDpiStageAt = 24, kDpiColours = 25, kDpiTrailerAt = 49;
// Lighting report fields.
constexpr std::size_t kLightModeAt = 3, kLightSpeedAt = 4, kLightBrightAt = 5, kLightRgb = 6,
                      kLightOffAt = 9, kDebounceAt = 10;
// Macro block fields.
constexpr std::size_t kMacroLoopModeAt = 3, kMacroSpareAt = 4, kMacroLoopCountAt = 7,
                      kMacroWordsAt = 28, kMacroStreamAt = 29, kMacroStreamMax = 100;
// Each of these is recognised in the second byte of a pair in the macro stream: a link to the next
// block, a long delay for the step before, and a pointer move, which takes six bytes instead of
// two.
constexpr std::uint8_t kMarkByte = 0xFE, kLongDelayByte = 0x03, kMoveCode = 0xF6;
constexpr std::uint8_t kMacroButtonHead = 0x12;
// A long report arrives over the cable and the 2.4 GHz receiver as three chunks.
constexpr std::uint8_t kChunkFull = 0x40, kChunkLast = 0x0C;
// 60 + 60 + 8 = 128 bytes, which is a long report without its three head bytes.
constexpr std::size_t kChunkPayload = 60, kLongPayload = 128;
// The 4K receiver's wrapped query.
constexpr std::uint8_t kWrapId = 0x04, kWrapLen = 0x0C;
// This sum covers bytes 0 to 9, head included, whereas the other reports are summed from byte 3.
constexpr std::size_t kWrapSumAt = 10;

// Holds only for eight stages: 25 + 3 * 8 = 49. The checks below tie the other offsets to their
// lengths in the same way, for example 18 buttons in 3 + 3 * 18 = 57. A changed count or offset
// stops the build instead of shifting fields.
static_assert(kDpiColours + 3 * kStageCount == kDpiTrailerAt);
static_assert(kDpiTrailerAt + 1 == kDpiSumAt && kDpiSumAt + 2 + 4 == kDpiLen);
static_assert(kDebounceAt + 1 == kLightingSumAt && kLightingSumAt + 4 == kLightingLen);
static_assert(3 + 3 * kButtonCount == kButtonsSumAt && kButtonsSumAt + 2 == kButtonsLen);
static_assert(kMacroStreamAt + kMacroStreamMax == kMacroSumAt &&
              kMacroSumAt + 2 == kLongReportLength);
static_assert(kLongPayload == kLongReportLength - 3);
static_assert(2 * kChunkPayload + (kLongPayload - 2 * kChunkPayload) == kLongPayload &&
              kLongPayload - 2 * kChunkPayload + 4 == kChunkLast);

// Adds the bytes from `from` up to, but not including, `to`. The longest range, the 126 bytes of a
// macro block, gives at most 32130, so 16 bits hold it.
std::uint16_t Sum(std::span<const std::uint8_t> b, std::size_t from, std::size_t to) {
    unsigned sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += b[i];
    return static_cast<std::uint16_t>(sum);
}

// The emulated mouse reads and writes its bytes itself rather than through the program's
// os/byte_order.h: a fault there then shows as a mismatch with the firmware instead of being
// shared by both ends.
std::uint16_t StoredSum(std::span<const std::uint8_t> b, std::size_t sumAt) {
    // The bytes 0x01 0x2C are read as 300.
    return static_cast<std::uint16_t>((b[sumAt] << 8) | b[sumAt + 1]);
}

// Command, length and byte 2 lie outside the sum, so a change in them does not show here.
bool SumMatches(std::span<const std::uint8_t> b, std::size_t sumAt) {
    return StoredSum(b, sumAt) == Sum(b, 3, sumAt);
}

// Must come after all fields are filled in, since the sum is taken from the bytes as they stand.
void PutSum(std::span<std::uint8_t> b, std::size_t sumAt) {
    const std::uint16_t sum = Sum(b, 3, sumAt);
    b[sumAt] = static_cast<std::uint8_t>(sum >> 8);
    b[sumAt + 1] = static_cast<std::uint8_t>(sum);
}

// Only the low four bits of each argument count, so callers may pass a whole byte: Nibbles(0x25,
// 4) gives 0x54.
std::uint8_t Nibbles(unsigned high, unsigned low) {
    return static_cast<std::uint8_t>(((high & 0x0F) << 4) | (low & 0x0F));
}

bool KnownRateCode(std::uint8_t c) {
    return c == 0x08 || c == 0x04 || c == 0x02 || c == 0x01;
}

}  // namespace

Firmware::Firmware() = default;

// The checks in WriteWhole come before any change of state_, so a rejected report leaves the
// settings as they were and only adds to this count.
Firmware::Outcome Firmware::Reject() {
    ++rejected_;
    return Outcome::kRejected;
}

Firmware::Outcome Firmware::Write(std::span<const std::uint8_t> report) {
    // Three bytes are the least that lets the code below read the command, byte 1 and byte 2
    // without further checks.
    if (report.size() < 3) return Reject();
    // A whole macro report has 131 in byte 1, so it cannot be taken for a chunk, which has 0x40 or
    // 0x0C there.
    if (report[0] == kMacro && report.size() == kChunkLength &&
        (report[1] == kChunkFull || report[1] == kChunkLast)) {
        return WriteChunk(report);
    }
    return WriteWhole(report);
}

// Collects a macro block from chunks 0, 1 and 2, each with a four-byte head: command, length,
// block number, index. The third chunk completes the block and hands it to WriteWhole, which
// checks the sum.
Firmware::Outcome Firmware::WriteChunk(std::span<const std::uint8_t> chunk) {
    const std::uint8_t index = chunk[3];
    const std::uint8_t wantLen = index == 2 ? kChunkLast : kChunkFull;
    // Only chunk 2 may carry the short length. A wrong length or index also drops what was
    // collected so far.
    if (index > 2 || chunk[1] != wantLen) {
        assembly_.active = false;
        return Reject();
    }
    if (index == 0) {
        // Chunk 0 starts afresh at any time, so a sender can abandon a half-sent block and begin
        // again.
        assembly_ = Assembly{};
        assembly_.active = true;
        assembly_.block = chunk[2];
    } else if (!assembly_.active || assembly_.nextChunk != index || assembly_.block != chunk[2]) {
        // A gap, a repeat or another block number ends the assembly. After chunks 0 and 2, for
        // instance, chunk 1 is refused as well, and the sender has to go back to chunk 0.
        assembly_.active = false;
        return Reject();
    }
    // Chunk 1 fills staging bytes 60 to 119 and chunk 2 bytes 120 to 179. The last chunk is copied
    // with its padding so that the padding can be checked below.
    std::copy_n(chunk.begin() + 4, kChunkPayload,
                assembly_.staging.begin() + kChunkPayload * index);
    assembly_.nextChunk = static_cast<std::uint8_t>(index + 1);
    // A pending chunk counts neither as accepted nor as rejected; the block is counted once, when
    // it is complete.
    if (index < 2) return Outcome::kPending;

    assembly_.active = false;
    // The last chunk carries 8 meaningful bytes; the sender pads it with zeros.
    if (std::any_of(assembly_.staging.begin() + kLongPayload, assembly_.staging.end(),
                    [](std::uint8_t b) { return b != 0; })) {
        // Staging bytes 128 to 179 must be zero; otherwise the block is refused before its
        // checksum is looked at.
        return Reject();
    }
    // Rebuilds the report as it would look in one piece, so both ways in share the same checks.
    // The checksum came as the last two payload bytes and lands at 129 and 130.
    std::array<std::uint8_t, kLongReportLength> whole{};
    whole[0] = kMacro;
    whole[1] = static_cast<std::uint8_t>(kLongReportLength);
    whole[2] = assembly_.block;
    std::copy_n(assembly_.staging.begin(), kLongPayload, whole.begin() + 3);
    return WriteWhole(whole);
}

// Each case tests the whole report first and stores it afterwards, so settings never change by
// halves. Callers guarantee at least three bytes.
Firmware::Outcome Firmware::WriteWhole(std::span<const std::uint8_t> r) {
    const std::uint8_t command = r[0];
    auto lengthIs = [&](std::size_t n) { return r.size() >= n && r[1] == n; };

    switch (command) {
        case kQuery: {
            if (r.size() < kQueryLen) return Reject();
            // Kept for Reply, which repeats these values when the query report is read back. A
            // query for an unknown section is accepted too; the reply then says so in its byte 1.
            lastQuery_ = {true, r[1], r[2], r[4]};
            ++accepted_;
            return Outcome::kAccepted;
        }
        case kStart:
            // Only the exact byte sequence passes. It changes no setting and just counts as
            // accepted.
            if (r.size() < kStartLen ||
                !std::equal(kStartBytes.begin(), kStartBytes.end(), r.begin()))
                return Reject();
            break;
        case kDpi: {
            if (!lengthIs(kDpiLen) || r[2] != 0x01 || !SumMatches(r, kDpiSumAt) ||
                r[kDpiStageAt] == 0 || r[kDpiStageAt] > kStageCount)
                return Reject();
            FirmwareState& s = state_;
            // Two settings share a byte: 0x21 means lift-off 2 and ripple control 1. Byte 4 is
            // split the same way.
            s.liftOffDistance = r[kDpiSensorA] >> 4;
            s.rippleControl = r[kDpiSensorA] & 0x0F;
            s.angleSnap = r[kDpiSensorB] >> 4;
            s.motionSync = r[kDpiSensorB] & 0x0F;
            s.stageMask = r[kDpiMask];
            for (std::size_t i = 0; i < kStageCount; ++i) {
                // The low bytes of all eight stages come first, then the high bytes. 1600 DPI is
                // 0x0640, so stage i has 0x40 at 8 + i and 0x06 at 16 + i.
                s.stageDpi[i] = static_cast<std::uint16_t>(r[kDpiLow + i] | (r[kDpiHigh + i] << 8));
                for (std::size_t c = 0; c < 3; ++c)
                    s.stageColour[i][c] = r[kDpiColours + 3 * i + c];
            }
            // The wire counts stages from 1, the state from 0. The range check above rules out 0,
            // which would wrap to 255 here.
            s.currentStage = static_cast<std::uint8_t>(r[kDpiStageAt] - 1);
            s.dpiTrailer = r[kDpiTrailerAt];
            break;
        }
        case kLighting: {
            if (!lengthIs(kLightingLen) || r[2] != 0x01 || !SumMatches(r, kLightingSumAt))
                return Reject();
            FirmwareState& s = state_;
            s.lightMode = r[kLightModeAt] >> 4;
            // The sleep timer is spread over the high nibbles of two bytes. With 0x23 and 0x54 the
            // timer is 0x25, or 37; the low nibbles give speed 9 - 3 = 6 and brightness 4.
            s.sleepTimer = Nibbles(r[kLightSpeedAt] >> 4, r[kLightBrightAt] >> 4);
            // The wire value falls as the speed rises. LightingReply turns it back with the same
            // subtraction.
            s.lightSpeed = static_cast<std::uint8_t>(9 - (r[kLightSpeedAt] & 0x0F));
            s.lightBrightness = r[kLightBrightAt] & 0x0F;
            for (std::size_t c = 0; c < 3; ++c) s.lightColour[c] = r[kLightRgb + c];
            s.lightOffTimer = r[kLightOffAt];
            s.keyDebounce = r[kDebounceAt];
            break;
        }
        case kRate:
            // This report has no sum; byte 4 must be the complement of the code instead, such as
            // 0xF7 for 0x08. The cast matters because ~ works on an int and would leave higher
            // bits set, so the two would never be equal.
            if (!lengthIs(kRateLen) || r[2] != 0x01 || !KnownRateCode(r[3]) ||
                r[4] != static_cast<std::uint8_t>(~r[3]))
                return Reject();
            // Only the wire code is stored. The high-speed choice that RateReply also reports is
            // not changed by this report.
            state_.reportRateCode = r[3];
            break;
        case kButtons:
            if (!lengthIs(kButtonsLen) || r[2] != 0x01 || !SumMatches(r, kButtonsSumAt))
                return Reject();
            // Three bytes per button from byte 3 on, so button 2 (counting from 0) sits at bytes 9
            // to 11. They are stored without looking at their meaning.
            for (std::size_t k = 0; k < kButtonCount; ++k)
                for (std::size_t b = 0; b < 3; ++b) state_.buttons[k][b] = r[3 + 3 * k + b];
            break;
        case kMacro: {
            // Byte 28 counts two-byte words, so at most 50 fit into the 100-byte stream. The block
            // number in byte 2 may take any value.
            if (!lengthIs(kLongReportLength) || !SumMatches(r, kMacroSumAt) ||
                r[kMacroWordsAt] * 2u > kMacroStreamMax)
                return Reject();
            std::array<std::uint8_t, kLongReportLength> block{};
            // The block is kept whole, head and checksum included, so MacroOfButton can use the
            // report's own offsets. A block sent again under the same number replaces the old one.
            std::copy_n(r.begin(), kLongReportLength, block.begin());
            state_.macroBlocks[r[2]] = block;
            break;
        }
        default:
            return Reject();
    }
    // Cases that leave the switch by `break` are counted here; the query returned earlier and
    // counted itself.
    ++accepted_;
    return Outcome::kAccepted;
}

// Builds the DPI section from the stored state in the layout of a DPI write, apart from the stage
// values, which are converted below.
std::vector<std::uint8_t> Firmware::DpiReply() const {
    std::vector<std::uint8_t> r(kDpiLen, 0);
    const FirmwareState& s = state_;
    r[0] = kDpi;
    r[1] = kDpiLen;
    r[2] = 0x01;
    r[kDpiSensorA] = Nibbles(s.liftOffDistance, s.rippleControl);
    r[kDpiSensorB] = Nibbles(s.angleSnap, s.motionSync);
    r[kDpiMask] = s.stageMask;
    for (std::size_t i = 0; i < kStageCount; ++i) {
        // Writes carry DPI numbers; replies carry the firmware's stage value, one less than the
        // step (50 DPI steps up to 10000, 100 DPI steps above), and nothing for an empty stage.
        const int dpi = s.stageDpi[i];
        // 1600 DPI is step 32 and is sent as 31; 12000 is step 120 + 100 = 220 and is sent as 219.
        // The 100 added above 10000 makes the two scales meet: 10000 is step 200 and 10100 step
        // 201.
        const int step = dpi == 0 ? 0 : dpi <= 10000 ? dpi / 50 : dpi / 100 + 100;
        // The test keeps an empty stage from becoming -1. A stage of 50 DPI, step 1, is sent as 0
        // as well.
        const auto value = static_cast<std::uint16_t>(step > 0 ? step - 1 : 0);
        r[kDpiLow + i] = static_cast<std::uint8_t>(value);
        r[kDpiHigh + i] = static_cast<std::uint8_t>(value >> 8);
        for (std::size_t c = 0; c < 3; ++c) r[kDpiColours + 3 * i + c] = s.stageColour[i][c];
    }
    r[kDpiStageAt] = static_cast<std::uint8_t>(s.currentStage + 1);
    r[kDpiTrailerAt] = s.dpiTrailer;
    PutSum(r, kDpiSumAt);
    return r;
}

std::vector<std::uint8_t> Firmware::LightingReply() const {
    std::vector<std::uint8_t> r(kLightingLen, 0);
    const FirmwareState& s = state_;
    r[0] = kLighting;
    r[1] = kLightingLen;
    r[2] = 0x01;
    r[kLightModeAt] = static_cast<std::uint8_t>(s.lightMode << 4);
    // Undoes the split made in WriteWhole: timer 37 (0x25) with speed 6 gives 0x23 here, and with
    // brightness 4 it gives 0x54 in the next byte.
    r[kLightSpeedAt] = Nibbles(s.sleepTimer >> 4, 9 - s.lightSpeed);
    r[kLightBrightAt] = Nibbles(s.sleepTimer, s.lightBrightness);
    for (std::size_t c = 0; c < 3; ++c) r[kLightRgb + c] = s.lightColour[c];
    r[kLightOffAt] = s.lightOffTimer;
    r[kDebounceAt] = s.keyDebounce;
    PutSum(r, kLightingSumAt);
    return r;
}

std::vector<std::uint8_t> Firmware::RateReply() const {
    // The reply names the choices rather than the wire code: the report-rate choice in the low
    // nibble, the high-speed choice in the high nibble.
    std::uint8_t choice = 3;
    // Wire codes 0x08, 0x04, 0x02 and 0x01 become choices 0 to 3. The last is the preset value, so
    // any other code reads as 3 as well.
    switch (state_.reportRateCode) {
        case 0x08:
            choice = 0;
            break;
        case 0x04:
            choice = 1;
            break;
        case 0x02:
            choice = 2;
            break;
        default:
            break;
    }
    // High-speed choice 2 with wire code 0x02 gives 0x22, followed by its complement 0xDD.
    const auto b = static_cast<std::uint8_t>((state_.reportRateHs << 4) | choice);
    return {kRate, kRateLen, 0x01, b, static_cast<std::uint8_t>(~b), 0, 0, 0, 0};
}

// Returns the report for an id as it would be read back, always from the current state. An id that
// cannot be read gives an empty vector, which AnswerWrappedQuery relies on.
std::vector<std::uint8_t> Firmware::Reply(std::uint8_t reportId) const {
    switch (reportId) {
        case kQuery: {
            // Byte 1 of the reply is 1 only after a query for one of the three sections that can
            // be read back. Before the first query, `valid` keeps it at 0.
            const bool known = lastQuery_.valid &&
                               (lastQuery_.command == kDpi || lastQuery_.command == kLighting ||
                                lastQuery_.command == kRate);
            return {kQuery,
                    static_cast<std::uint8_t>(known ? 1 : 0),
                    lastQuery_.command,
                    lastQuery_.length,
                    lastQuery_.value,
                    0,
                    0,
                    0};
        }
        case kDpi:
            return DpiReply();
        case kLighting:
            return LightingReply();
        case kRate:
            return RateReply();
        default:
            return {};
    }
}

std::optional<std::vector<std::uint8_t>> Firmware::AnswerWrappedQuery(
    std::span<const std::uint8_t> out) {
    // The size is tested first because the later tests index into the buffer. Twelve bytes are
    // needed, as the sum occupies bytes 10 and 11.
    if (out.size() < kWrapSumAt + 2 || out[0] != kWrapId || out[1] != kWrapLen || out[2] != kQuery)
        return std::nullopt;
    if (StoredSum(out, kWrapSumAt) != Sum(out, 0, kWrapSumAt)) return std::nullopt;
    // Recorded before the reply is built, so a wrapped query for the query report itself describes
    // this very query. It stays recorded even if no reply follows, and the accepted and rejected
    // counts do not change.
    lastQuery_ = {true, out[3], out[4], out[5]};
    std::vector<std::uint8_t> reply = Reply(out[3]);
    if (reply.empty()) return std::nullopt;
    // The answer is brought to the receiver's fixed report length, with zeros after the section.
    reply.resize(kChunkLength, 0);
    return reply;
}

// Packs the rate, DPI and lighting sections into one 64-byte answer. Byte 1 carries the rate's
// wire code, not the choice number that RateReply sends.
std::vector<std::uint8_t> Firmware::BleAnswer() const {
    constexpr std::size_t kAnswerLength = 64, kDpiAt = 3, kDpiBytes = 49, kLightAt = 53,
                          kLightBytes = 10;
    // The DPI part fills bytes 3 to 51, byte 52 stays zero, and lighting fills 53 to 62, which
    // leaves the last byte zero.
    static_assert(kDpiAt + kDpiBytes + 1 == kLightAt && kLightAt + kLightBytes < kAnswerLength);
    std::vector<std::uint8_t> a(kAnswerLength, 0);
    a[0] = kQuery;
    a[1] = state_.reportRateCode;
    const std::vector<std::uint8_t> dpi = DpiReply();
    const std::vector<std::uint8_t> light = LightingReply();
    // Each section is copied without its three head bytes but with its checksum: 47 + 2 bytes for
    // DPI, 8 + 2 for lighting.
    std::copy_n(dpi.begin() + 3, kDpiBytes, a.begin() + kDpiAt);
    std::copy_n(light.begin() + 3, kLightBytes, a.begin() + kLightAt);
    return a;
}

// Follows the chain of blocks behind a button and decodes it into steps. Every early return hands
// back what was read up to then, without setting `complete`, so a caller can tell a broken chain
// from a whole macro.
StoredMacro Firmware::MacroOfButton(std::size_t k) const {
    StoredMacro m;
    if (k >= kButtonCount || state_.buttons[k][0] != kMacroButtonHead) return m;
    std::uint8_t number = state_.buttons[k][2];
    // Block numbers wrap from 255 to 0, so a chain in which every block links on would go round
    // for ever. There are 256 numbers, and no block is read twice.
    for (std::size_t guard = 0; guard < 256; ++guard) {
        auto it = state_.macroBlocks.find(number);
        if (it == state_.macroBlocks.end()) return m;
        const auto& b = it->second;
        // Loop mode, spare bytes and loop count are taken from the first block only; later blocks
        // add nothing but steps.
        if (m.blocks.empty()) {
            m.loopMode = b[kMacroLoopModeAt];
            std::copy_n(b.begin() + kMacroSpareAt, 3, m.spare.begin());
            m.loopCount = b[kMacroLoopCountAt];
        }
        m.blocks.push_back(number);
        const std::size_t len = std::min<std::size_t>(b[kMacroWordsAt] * 2u, kMacroStreamMax);
        const std::uint8_t* s = b.data() + kMacroStreamAt;
        bool continued = false;
        std::size_t pos = 0;
        while (pos + 2 <= len) {
            // The mark counts only in the last pair of a stream; 0xFE in an earlier pair is an
            // ordinary step code. The byte before it must name the following block: block 5 has to
            // end in 0x06 0xFE.
            if (pos + 2 == len && s[pos + 1] == kMarkByte) {
                if (s[pos] != static_cast<std::uint8_t>(number + 1)) return m;
                continued = true;
                break;
            }
            MacroStep step;
            step.code = s[pos + 1];
            if (step.code == kMoveCode) {
                // A move has to lie within one block. If fewer than six bytes are left, decoding
                // stops here, before reading past the stream.
                if (pos + 6 > len) return m;
                step.delayByte = s[pos] & 0x7F;
                // Signed, high byte first: 0xFF 0xF6 is -10.
                step.x = static_cast<std::int16_t>((s[pos + 2] << 8) | s[pos + 3]);
                step.y = static_cast<std::int16_t>((s[pos + 4] << 8) | s[pos + 5]);
                pos += 6;
            } else {
                // The top bit tells release from press and the other seven are the delay: 0x85
                // 0x04 is a release of code 0x04 with delay byte 5.
                step.release = (s[pos] & 0x80) != 0;
                step.delayByte = s[pos] & 0x7F;
                pos += 2;
            }
            // Tested only right after a step, to which the long delay belongs: 0x0A 0x03 sets it
            // to 10. At the start of a block the same pair is read as a step.
            if (pos + 2 <= len && s[pos + 1] == kLongDelayByte) {
                step.longDelay = s[pos];
                pos += 2;
            }
            m.steps.push_back(step);
        }
        if (!continued) {
            // No link was found, so this is the last block; the macro is whole if the stream was
            // used up exactly.
            m.complete = pos == len;
            return m;
        }
        number = static_cast<std::uint8_t>(number + 1);
    }
    return m;
}

namespace {

constexpr std::uint8_t kQueryEverySection = 0x08;

const char* SectionName(std::uint8_t command) {
    switch (command) {
        case kDpi:
            return "DPI";
        case kLighting:
            return "lighting";
        case kRate:
            return "report rate";
        default:
            return "unknown section";
    }
}

// Unlike RateReply, this gives the rate in Hz. Code 0x01 falls to the default, as does any unknown
// code.
int RateHz(std::uint8_t code) {
    switch (code) {
        case 0x08:
            return 125;
        case 0x04:
            return 250;
        case 0x02:
            return 500;
        default:
            return 1000;
    }
}

// The braces build a string of two characters: 10 gives "0a". Bits above the low eight are
// dropped.
std::string Hex2(unsigned v) {
    static const char kHex[] = "0123456789abcdef";
    return {kHex[(v >> 4) & 0x0F], kHex[v & 0x0F]};
}

std::string Colour(const Rgb& c) {
    return "#" + Hex2(c[0]) + Hex2(c[1]) + Hex2(c[2]);
}

}  // namespace

// Puts a report into words. For accepted settings the text is read from the stored state, not from
// `r`, so it fits only if called right after Write, with that call's outcome.
std::string Firmware::Describe(std::span<const std::uint8_t> r, Outcome outcome,
                               bool wrapped) const {
    if (r.empty()) return "empty report";
    if (wrapped) {
        // More than ten bytes are required, which covers the section byte read below.
        if (r.size() <= kWrapSumAt || r[0] != kWrapId || r[2] != kQuery)
            return "not a wrapped query: ignored";
        return std::string("query of ") + SectionName(r[3]) + " (wrapped)";
    }
    const std::uint8_t command = r[0];
    if (outcome == Outcome::kRejected) {
        switch (command) {
            case kDpi:
            case kLighting:
            case kRate:
            case kButtons:
            case kMacro:
            case kStart:
            case kQuery:
                return "rejected: bad length, block, mark or checksum";
            default:
                return "rejected: unknown report " + Hex2(command);
        }
    }
    const FirmwareState& s = state_;
    std::string out;
    switch (command) {
        case kStart:
            return "start of an apply";
        case kQuery:
            // Over Bluetooth one query asks for every section at once.
            if (r.size() > 1 && r[1] == kQueryEverySection) return "query of every section";
            // An accepted query has at least eight bytes, so byte 1 can be read here.
            return std::string("query of ") + SectionName(r[1]);
        case kDpi: {
            out = "DPI stages";
            // Bit 0 of the mask stands for the first stage: 0x05 lists the first and the third.
            for (std::size_t i = 0; i < kStageCount; ++i)
                if (s.stageMask & (1u << i)) out += " " + std::to_string(s.stageDpi[i]);
            out += ", current stage " + std::to_string(s.currentStage + 1);
            out += ", lift-off " + std::to_string(s.liftOffDistance);
            return out;
        }
        case kLighting:
            return "lighting effect " + std::to_string(s.lightMode) + ", speed " +
                   std::to_string(s.lightSpeed) + ", brightness " +
                   std::to_string(s.lightBrightness) + ", colour " + Colour(s.lightColour) +
                   ", sleep " + std::to_string(s.sleepTimer) + ", lights off " +
                   std::to_string(s.lightOffTimer) + ", debounce " + std::to_string(s.keyDebounce);
        case kRate:
            return "report rate " + std::to_string(RateHz(s.reportRateCode)) + " Hz";
        case kButtons: {
            out = "buttons";
            for (std::size_t k = 0; k < kButtonCount; ++k)
                out += " " + Hex2(s.buttons[k][0]) + Hex2(s.buttons[k][1]) + Hex2(s.buttons[k][2]);
            return out;
        }
        case kMacro: {
            // Here `r` is a chunk, with the block number in byte 2 and the index in byte 3, so
            // index 1 reads "part 2 of 3".
            if (outcome == Outcome::kPending)
                return "macro block " + std::to_string(r[2]) + ", part " +
                       std::to_string(r[3] + 1) + " of 3";
            // The block number sits in byte 2 of both a chunk and a whole report, so this also
            // works for the chunk that completed a block.
            auto block = s.macroBlocks.find(r[2]);
            const int words = block == s.macroBlocks.end() ? 0 : block->second[kMacroWordsAt];
            return "macro block " + std::to_string(r[2]) + ", " + std::to_string(words) + " words";
        }
        default:
            return "unknown report " + Hex2(command);
    }
}

}  // namespace emu
