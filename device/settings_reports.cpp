// SPDX-License-Identifier: MIT
#include "device/settings_reports.h"

#include <algorithm>

#include "model/lighting_effects.h"
#include "os/byte_order.h"

namespace device {

namespace {

// Fixed bytes of the frame.
constexpr std::uint8_t kSectionMark = 0x01;  // byte 2 of every section report
constexpr std::uint8_t kDpiTrailer = 0x03;   // byte 49 of the DPI report
// The brightness nibble of an effect that has no brightness.
constexpr std::uint8_t kNoBrightness = 0x08;

namespace dpi {
// The DPI of a stage is split over two arrays: low bytes at 8-15, high bytes at 16-23. The colours
// follow at 25-48, three bytes a stage.
constexpr std::size_t kSensorA = 3, kSensorB = 4, kStageMask = 5, kLow = 8, kHigh = 16, kStage = 24,
                      kColours = 25, kTrailer = 49, kChecksum = 50;
static_assert(kColours + 3 * model::kDpiStageCount == kTrailer);
// Two checksum bytes, then four that stay zero: 56 bytes in all.
static_assert(kChecksum + 2 + 4 == kDpiLength);
}  // namespace dpi

namespace lighting {
constexpr std::size_t kMode = 3, kTimerSpeed = 4, kTimerBrightness = 5, kColour = 6, kLightOff = 9,
                      kDebounce = 10, kChecksum = 11;
static_assert(kChecksum + 2 + 2 == kLightingLength);
}  // namespace lighting

namespace buttons {
constexpr std::size_t kFirst = 3, kChecksum = 57;
// Eighteen slots of three bytes fill 3-56, right up to the checksum.
static_assert(kFirst + 3 * model::kButtonCount == kChecksum);
static_assert(kChecksum + 2 == kButtonsLength);
}  // namespace buttons

namespace macro_block {
constexpr std::size_t kLoopMode = 3, kSpare = 4, kLoopCount = 7, kWords = 28, kStream = 29,
                      kChecksum = 129;
constexpr std::size_t kStreamCapacity = kChecksum - kStream;  // 100 bytes
// An action that leaves the stream longer than this does not fit: the two bytes left are
// for the continuation mark.
constexpr std::size_t kStreamFill = 98;
constexpr std::uint8_t kContinuation = 0xFE;
constexpr std::uint8_t kLongDelayTag = 0x03;
// Free for this use because AppendAction keeps the delay itself at 127 or less.
constexpr std::uint8_t kReleaseBit = 0x80;
// The long-delay word holds delay / 100 in one byte: longer delays are capped to the most
// it can say rather than wrapped into a short one.
constexpr std::uint16_t kMaxDelay = 255 * 100 + 99;
static_assert(kStreamCapacity == 100);
static_assert(kChecksum + 2 == kMacroLength);
}  // namespace macro_block

// The numbers step by four, which leaves three for continuation blocks before the next button's
// first: button 0 starts at 1, button 1 at 5.
constexpr std::array<std::uint8_t, model::kButtonCount> kFirstBlockNumbers = {
    1, 5, 9, 13, 17, 21, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

struct FunctionRow {
    std::uint8_t code;
    std::array<std::uint8_t, 3> bytes;
};

// The firmware's byte triple for each function code. Rows beginning with 0x11 are ready-made
// shortcuts: a modifier mask (bit 0 Ctrl, 1 Shift, 2 Alt, 3 Windows key) and a HID usage.
constexpr FunctionRow kFunctionTable[] = {
    {0, {0x01, 0x00, 0x00}},   {1, {0x02, 0x00, 0x00}},  {2, {0x03, 0x00, 0x00}},
    {3, {0x04, 0x00, 0x00}},   {4, {0x06, 0x00, 0x00}},  {5, {0x05, 0x00, 0x00}},
    {9, {0x07, 0x00, 0x00}},   {10, {0x08, 0x00, 0x00}}, {11, {0x09, 0x00, 0x00}},
    {12, {0x0A, 0x00, 0x00}},  {13, {0x0B, 0x00, 0x00}}, {14, {0x0C, 0x00, 0x00}},
    {6, {0x0D, 0x00, 0x00}},   {7, {0x0E, 0x00, 0x00}},  {8, {0x0F, 0x00, 0x00}},
    {16, {0x11, 0x00, 0x00}},  {17, {0x12, 0x00, 0x00}}, {19, {0x13, 0x00, 0x00}},
    {115, {0x14, 0x00, 0x00}}, {21, {0x2B, 0x00, 0x00}}, {22, {0x10, 0x00, 0x03}},
    {23, {0x29, 0x00, 0x03}},  {54, {0x34, 0x00, 0x00}}, {55, {0x35, 0x00, 0x00}},
    {56, {0x36, 0x00, 0x00}},  {52, {0x3C, 0x00, 0x00}}, {64, {0x15, 0x00, 0x00}},
    {67, {0x16, 0x00, 0x00}},  {68, {0x17, 0x00, 0x00}}, {65, {0x18, 0x00, 0x00}},
    {66, {0x19, 0x00, 0x00}},  {71, {0x1A, 0x00, 0x00}}, {69, {0x1B, 0x00, 0x00}},
    {70, {0x1C, 0x00, 0x00}},  {88, {0x1D, 0x00, 0x00}}, {87, {0x1E, 0x00, 0x00}},
    {81, {0x11, 0x03, 0x12}},  {82, {0x20, 0x00, 0x00}}, {83, {0x21, 0x00, 0x00}},
    {84, {0x22, 0x00, 0x00}},  {89, {0x23, 0x00, 0x00}}, {85, {0x24, 0x00, 0x00}},
    {80, {0x25, 0x00, 0x00}},  {86, {0x26, 0x00, 0x00}}, {32, {0x11, 0x01, 0x1B}},
    {33, {0x11, 0x01, 0x06}},  {34, {0x11, 0x01, 0x19}}, {35, {0x11, 0x01, 0x12}},
    {47, {0x11, 0x01, 0x11}},  {36, {0x11, 0x01, 0x16}}, {41, {0x11, 0x01, 0x13}},
    {37, {0x11, 0x01, 0x09}},  {38, {0x11, 0x01, 0x1C}}, {39, {0x11, 0x01, 0x1D}},
    {48, {0x11, 0x01, 0x2E}},  {49, {0x11, 0x01, 0x2D}}, {40, {0x11, 0x01, 0x04}},
    {43, {0x11, 0x04, 0x2B}},  {44, {0x11, 0x08, 0x07}}, {42, {0x11, 0x04, 0x3D}},
    {45, {0x11, 0x08, 0x15}},  {46, {0x11, 0x08, 0x0F}}, {50, {0x11, 0x0A, 0x16}},
};
// Stops the build when a row is added or lost without this count being changed on purpose.
static_assert(std::size(kFunctionTable) == 63);

// The report starts zeroed, so a byte that a builder does not set goes out as 0. The length must
// fit the one byte that holds it.
Report Frame(std::uint8_t command, std::size_t length) {
    Report r(length, 0);
    r[0] = command;
    r[1] = static_cast<std::uint8_t>(length);
    r[2] = kSectionMark;
    return r;
}

// Sums from byte 3, leaving out the three header bytes, up to but not including `at`, and stores
// the sum high byte first. Call it once every byte before `at` is final; a later change would
// leave the sum stale.
void PutChecksum(Report& r, std::size_t at) {
    os::PutBe16(r, at, ReportChecksum(r, 3, at));
}

// Lowest byte first: 0x030201 is written as 01 02 03.
void PutRgb(Report& r, std::size_t at, model::Colour c) {
    r[at] = static_cast<std::uint8_t>(c);
    r[at + 1] = static_cast<std::uint8_t>(c >> 8);
    r[at + 2] = static_cast<std::uint8_t>(c >> 16);
}

// Record fields come from files and replies and may hold any int: each is bounded to what its
// byte or nibble can say before it is packed, so that no value spills into its neighbour or
// wraps into a small one.
std::uint8_t Byte(std::int32_t v) {
    // 300 becomes 255 and -1 becomes 0, where a bare cast would give 44 and 255.
    return static_cast<std::uint8_t>(std::clamp(v, 0, 0xFF));
}

std::uint8_t Nibble(std::int32_t v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 0x0F));
}

// Each half is bounded on its own: (1, 20) gives 0x1F, not a carry into the high half.
std::uint8_t Nibbles(std::int32_t high, std::int32_t low) {
    return static_cast<std::uint8_t>(Nibble(high) << 4 | Nibble(low));
}

// Appends one action to a macro stream: the delay byte (release bit for key actions), the
// code or the move, and the long-delay word when the delay needs it.
void AppendAction(std::vector<std::uint8_t>& out, const macro::MacroAction& a) {
    using namespace macro_block;
    const std::uint16_t d = std::min(a.delay, kMaxDelay);
    // Up to 127 the delay fits beside the release bit. Above that it is split: 250 puts 50 in the
    // delay byte and 2 in the long-delay word.
    const bool longDelay = d > 127;
    std::uint8_t delayByte = static_cast<std::uint8_t>(longDelay ? d % 100 : d);
    // The delay byte is never 0: a delay of 0 goes out as 1, and 200 as 1 with 2 in the long-delay
    // word.
    if (delayByte == 0) delayByte = 1;
    if (a.kind == macro::kKindMove) {
        // The casts keep the two's complement bits of a negative move, and the high byte goes
        // first: -2 is sent as FF FE.
        const auto x = static_cast<std::uint16_t>(a.x);
        const auto y = static_cast<std::uint16_t>(a.y);
        out.insert(out.end(), {delayByte, macro::kMoveCode, static_cast<std::uint8_t>(x >> 8),
                               static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y >> 8),
                               static_cast<std::uint8_t>(y)});
    } else {
        // Any kind other than a move or a press counts as a release. A release after 50 turns 0x32
        // into 0xB2.
        if (a.kind != macro::kKindPress) delayByte |= kReleaseBit;
        out.insert(out.end(), {delayByte, a.code});
    }
    // The cap above keeps the quotient within a byte: 25599 / 100 is 255. An action thus adds 2,
    // 4, 6 or 8 bytes, an even number, which the word count in BuildMacroBlock relies on.
    if (longDelay) out.insert(out.end(), {static_cast<std::uint8_t>(d / 100), kLongDelayTag});
}

}  // namespace

// A plain sum of bytes modulo 65536 over [from, to). A range that runs past the end of the report
// is cut there instead of read beyond it.
std::uint16_t ReportChecksum(const Report& report, std::size_t from, std::size_t to) {
    std::uint16_t sum = 0;
    for (std::size_t i = from; i < to && i < report.size(); ++i) {
        sum = static_cast<std::uint16_t>(sum + report[i]);
    }
    return sum;
}

// Depends on no setting and has no checksum step; ApplySectionReports puts it ahead of the
// sections.
Report BuildStartReport() {
    return Report{kCmdStart, static_cast<std::uint8_t>(kStartLength),
                  0x01,      0xFE,
                  0x01,      0xFE,
                  0x00,      0x00,
                  0x00,      0x00};
}

Report BuildDpiReport(const model::ProfileSettings& p) {
    Report r = Frame(kCmdDpi, kDpiLength);
    r[dpi::kSensorA] = Nibbles(p.liftOffDistance, p.rippleControl);
    r[dpi::kSensorB] = Nibbles(p.angleSnap, p.motionSync);
    std::uint8_t mask = 0;
    for (std::size_t i = 0; i < model::kDpiStageCount; ++i) {
        // Bit i stands for stage i: stages 0 and 2 enabled give 0x05.
        if (p.dpiStageEnabled[i] == 1) mask |= static_cast<std::uint8_t>(1u << i);
        // Capped to what two bytes can hold. A DPI of 800 is 0x0320, so 0x20 goes to the low array
        // and 0x03 to the high one; a result of 0 or less leaves both bytes zero.
        const int value = std::min(model::DpiFromStep(p.dpiX[i]), 0xFFFF);
        if (value > 0) {
            r[dpi::kLow + i] = static_cast<std::uint8_t>(value);
            r[dpi::kHigh + i] = static_cast<std::uint8_t>(value >> 8);
        }
        PutRgb(r, dpi::kColours + 3 * i, p.dpiColor[i]);
    }
    r[dpi::kStageMask] = mask;
    // The record counts stages from 0 and the report from 1: stage 0 is sent as 1, and anything
    // above 7 as 8.
    r[dpi::kStage] =
        Byte(std::clamp(p.dpiStage, 0, static_cast<int>(model::kDpiStageCount) - 1) + 1);
    r[dpi::kTrailer] = kDpiTrailer;
    // Comes last because the sum covers the trailer byte too.
    PutChecksum(r, dpi::kChecksum);
    return r;
}

// The timers as the lighting report sends them, after bounding: a sleep timer of 300 in the record
// is 255 here. BuildLightingReport takes its bytes from this function, so the two cannot differ.
TimerBytes SentTimerBytes(const model::ProfileSettings& p) {
    return {Byte(p.sleepTimer), Byte(p.lightOffTimer), Byte(p.keyDebounce)};
}

Report BuildLightingReport(const model::ProfileSettings& p) {
    Report r = Frame(kCmdLighting, kLightingLength);
    const TimerBytes timers = SentTimerBytes(p);
    const std::uint8_t sleep = timers.sleep;
    const std::uint8_t brightness =
        model::LightingEffectOf(p.lightMode).brightness ? Nibble(p.lightBrightness) : kNoBrightness;
    r[lighting::kMode] = Nibbles(p.lightMode, 0);
    // The sleep byte is split across two bytes: its high nibble here, its low nibble above the
    // brightness in the next. Speed is inverted, 9 being sent as 0. Sleep 30 (0x1E), speed 7 and
    // brightness 15 give 0x12 and 0xEF.
    r[lighting::kTimerSpeed] =
        static_cast<std::uint8_t>((sleep & 0xF0) | (9 - std::clamp(p.lightSpeed, 0, 9)));
    r[lighting::kTimerBrightness] = static_cast<std::uint8_t>(((sleep & 0x0F) << 4) | brightness);
    PutRgb(r, lighting::kColour, p.lightColor);
    r[lighting::kLightOff] = timers.lightOff;
    r[lighting::kDebounce] = timers.debounce;
    PutChecksum(r, lighting::kChecksum);
    return r;
}

Report BuildReportRateReport(const model::ProfileSettings& p) {
    Report r = Frame(kCmdReportRate, kReportRateLength);
    // The code equals 1000 divided by the rate in Hz: 8 for 125, 4 for 250, 2 for 500. Option 3
    // and any value out of range keep this 1, for 1000 Hz.
    std::uint8_t c = 0x01;
    switch (p.reportRate) {
        case 0:
            c = 0x08;
            break;
        case 1:
            c = 0x04;
            break;
        case 2:
            c = 0x02;
            break;
        default:
            break;
    }
    r[3] = c;
    // The complement of the code, where other reports have a checksum: 0x08 is followed by 0xF7.
    // The cast drops the upper bits that ~ sets after promotion to int.
    r[4] = static_cast<std::uint8_t>(~c);
    return r;
}

std::array<std::uint8_t, 3> FunctionBytes(std::uint8_t function) {
    // A code without a row keeps these three zeros.
    std::array<std::uint8_t, 3> bytes{};
    for (const FunctionRow& row : kFunctionTable) {
        if (row.code == function) bytes = row.bytes;  // the last matching row wins
    }
    return bytes;
}

// An index past the table gives 0, the same as a button whose entry holds no block number.
std::uint8_t FirstMacroBlockNumber(std::size_t button) {
    return button < kFirstBlockNumbers.size() ? kFirstBlockNumbers[button] : 0;
}

Report BuildButtonReport(const model::ProfileSettings& p) {
    Report r = Frame(kCmdButtons, kButtonsLength);
    for (std::size_t k = 0; k < model::kButtonCount; ++k) {
        const model::ButtonSlot& slot = p.buttons[k];
        // The table's triple stands unless the slot is a key combination or a macro, whose bytes
        // come from the slot or the button's position. A combination of modifier 1 and usage 6
        // gives 11 01 06, the same bytes as the table's code 33.
        std::array<std::uint8_t, 3> bytes = FunctionBytes(slot.function);
        if (slot.function == model::kFunctionKeyCombo) {
            bytes = {0x11, slot.keyModifiers, static_cast<std::uint8_t>(slot.keyCode)};
        } else if (slot.function == model::kFunctionMacro) {
            bytes = {0x12, 0x00, FirstMacroBlockNumber(k)};
        }
        std::copy(bytes.begin(), bytes.end(),
                  r.begin() + static_cast<std::ptrdiff_t>(buttons::kFirst + 3 * k));
    }
    PutChecksum(r, buttons::kChecksum);
    return r;
}

// Packs actions from `firstAction` on until the next one would not fit. The result tells the
// caller where to resume and whether to build another block; a macro without valid actions still
// gives one block, with a word count of 0.
MacroBlock BuildMacroBlock(const model::ButtonSlot& slot, std::uint8_t blockNumber,
                           std::size_t firstAction) {
    using namespace macro_block;
    // Not built with Frame, because byte 2 carries the block number here instead of the section
    // mark.
    Report r(kMacroLength, 0);
    r[0] = kCmdMacro;
    r[1] = static_cast<std::uint8_t>(kMacroLength);
    r[2] = blockNumber;
    // The loop settings go into the first block only; continuation blocks leave these bytes zero.
    if (firstAction == 0) {
        r[kLoopMode] = Byte(slot.macroLoopMode);
        std::copy(slot.macroSpare.begin(), slot.macroSpare.end(), r.begin() + kSpare);
        // A count of 0 or less is sent as 1, and one above 255 as 255.
        r[kLoopCount] = slot.macroLoopCount <= 0 ? 1 : Byte(slot.macroLoopCount);
    }

    const std::size_t count = slot.ValidActionCount();
    std::vector<std::uint8_t> stream;
    // An action takes at most 8 bytes, six for a move and two for a long delay, so the one that
    // overshoots the limit still fits the reserve before it is taken back.
    stream.reserve(kStreamCapacity + 8);
    std::size_t next = firstAction;
    bool more = false;
    for (; next < count; ++next) {
        const std::size_t before = stream.size();
        AppendAction(stream, slot.macroActions[next]);
        // Of two-byte actions 49 fill the 98 bytes; the fiftieth is taken back whole, and the mark
        // that replaces it names the next block and brings the stream to 100. As an action is far
        // shorter than 98 bytes, each block takes at least one and the caller's loop moves
        // forward.
        if (stream.size() > kStreamFill) {
            stream.resize(before);
            stream.insert(stream.end(),
                          {static_cast<std::uint8_t>(blockNumber + 1), kContinuation});
            more = true;
            break;
        }
    }
    // Counted in two-byte words, the continuation mark included: a full stream of 100 bytes gives
    // 50.
    r[kWords] = static_cast<std::uint8_t>(stream.size() / 2);
    std::copy(stream.begin(), stream.end(), r.begin() + kStream);
    PutChecksum(r, kChecksum);
    return MacroBlock{std::move(r), next, more};
}

// Pairs each report with the section it writes, so that a caller can tell from a report which
// section it concerns. The start report comes first, then the marked sections, then the macro
// blocks.
std::vector<SectionReport> ApplySectionReports(const model::ProfileSettings& p,
                                               const model::SectionMarks& marks) {
    std::vector<SectionReport> out;
    auto add = [&out](Report r, void (*mark)(model::SectionMarks&)) {
        model::SectionMarks section;
        mark(section);
        out.push_back(SectionReport{std::move(r), section});
    };
    // The start report bears all the marks, as it belongs to every section that follows. It is
    // there even when no section is marked.
    out.push_back(SectionReport{BuildStartReport(), marks});
    if (marks.dpiDirty) add(BuildDpiReport(p), [](model::SectionMarks& m) { m.dpiDirty = true; });
    if (marks.lightDirty) {
        add(BuildLightingReport(p), [](model::SectionMarks& m) { m.lightDirty = true; });
    }
    if (marks.rateDirty) {
        add(BuildReportRateReport(p), [](model::SectionMarks& m) { m.rateDirty = true; });
    }
    if (marks.buttonsDirty) {
        add(BuildButtonReport(p), [](model::SectionMarks& m) { m.buttonsDirty = true; });
    }
    for (std::size_t k = 0; k < model::kButtonCount; ++k) {
        const model::ButtonSlot& slot = p.buttons[k];
        // Macro blocks need both the mark and a slot set to the macro function; a marked slot that
        // now does something else sends none.
        if (slot.function != model::kFunctionMacro || !marks.macroDirty[k]) continue;
        model::SectionMarks section;
        section.macroDirty[k] = true;
        std::uint8_t block = FirstMacroBlockNumber(k);
        std::size_t first = 0;
        // Sixty two-byte actions on button 0 take two blocks: block 1 holds 49 and names 2 in its
        // mark, then block 2 starts at action 49 and holds the other 11.
        for (;;) {
            MacroBlock b = BuildMacroBlock(slot, block, first);
            out.push_back(SectionReport{std::move(b.report), section});
            if (!b.more) break;
            first = b.nextAction;
            // Has to step by one, to match the number that the block just built announced in its
            // continuation mark.
            ++block;
        }
    }
    return out;
}

std::vector<Report> ApplyReports(const model::ProfileSettings& p,
                                 const model::SectionMarks& marks) {
    std::vector<Report> out;
    // The temporary vector lives until the loop ends, so its reports can be moved out rather than
    // copied; their order is kept.
    for (SectionReport& r : ApplySectionReports(p, marks)) out.push_back(std::move(r.report));
    return out;
}

}  // namespace device
