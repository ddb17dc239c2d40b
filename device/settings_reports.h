// SPDX-License-Identifier: MIT
// Encoders of the settings reports: a profile's sections as the exact bytes the mouse takes,
// and the order an apply sends them in. Pure functions; no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/profile_settings.h"
#include "model/section_marks.h"

namespace device {

using Report = std::vector<std::uint8_t>;

// Commands (byte 0) and total lengths (byte 1) of the settings reports.
inline constexpr std::uint8_t kCmdStart = 0x0C;
inline constexpr std::uint8_t kCmdDpi = 0x04;
inline constexpr std::uint8_t kCmdLighting = 0x05;
inline constexpr std::uint8_t kCmdReportRate = 0x06;
inline constexpr std::uint8_t kCmdButtons = 0x08;
inline constexpr std::uint8_t kCmdMacro = 0x09;
inline constexpr std::size_t kStartLength = 10;
inline constexpr std::size_t kDpiLength = 56;
inline constexpr std::size_t kLightingLength = 15;
inline constexpr std::size_t kReportRateLength = 9;
inline constexpr std::size_t kButtonsLength = 59;
inline constexpr std::size_t kMacroLength = 131;  // the one long report

// A record may hold any value in any field (it comes from files and replies): each field is
// clamped to the range of its byte or nibble, a current stage to the eight stages, a DPI to
// 0-65535 and a lighting speed to 0-9, so that one field never spills into another.
Report BuildStartReport();
Report BuildDpiReport(const model::ProfileSettings& profile);
Report BuildLightingReport(const model::ProfileSettings& profile);
Report BuildReportRateReport(const model::ProfileSettings& profile);
Report BuildButtonReport(const model::ProfileSettings& profile);

// The timers and the debounce as the lighting report carries them, one byte each: what the
// mouse works with, and so what the page shows of them.
struct TimerBytes {
    std::uint8_t sleep = 0;
    std::uint8_t lightOff = 0;  // units of 15 s
    std::uint8_t debounce = 0;  // units of 2 ms
};
TimerBytes SentTimerBytes(const model::ProfileSettings& profile);

// The three report bytes of a function code (the catalogue's fixed shortcuts included);
// 00 00 00 for a code the table does not hold. Codes 16 and 17 give their bare head; the
// button report completes them from the slot.
std::array<std::uint8_t, 3> FunctionBytes(std::uint8_t function);

// Number of the first macro block of button k (0-17).
std::uint8_t FirstMacroBlockNumber(std::size_t button);

struct MacroBlock {
    Report report;           // kMacroLength bytes
    std::size_t nextAction;  // first action of the next block
    bool more;               // another block is needed
};
// Block `blockNumber` of a slot's macro, encoding actions from `firstAction`; the loop and
// header bytes are written in the first block only (`firstAction` == 0).
MacroBlock BuildMacroBlock(const model::ButtonSlot& slot, std::uint8_t blockNumber,
                           std::size_t firstAction);

// Every report an apply sends for `profile` with these marks, in sending order: start, DPI,
// lighting, report rate, buttons, then the macro blocks of each marked macro button.
std::vector<Report> ApplyReports(const model::ProfileSettings& profile,
                                 const model::SectionMarks& marks);

// One report of an apply and what the mouse lacks when it was not written: its own section
// (one macro for a macro block), or for the start report every section of the apply.
struct SectionReport {
    Report report;
    model::SectionMarks section;
};
// ApplyReports, each report with its section.
std::vector<SectionReport> ApplySectionReports(const model::ProfileSettings& profile,
                                               const model::SectionMarks& marks);

// 16-bit sum of report[from, to), the checksum of the settings reports.
std::uint16_t ReportChecksum(const Report& report, std::size_t from, std::size_t to);

}  // namespace device
