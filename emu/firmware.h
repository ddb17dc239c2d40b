// SPDX-License-Identifier: MIT
// The emulated mouse's firmware: what the mouse stores, the reports it takes and the replies it
// gives. Its decoder is written from the report byte tables on its own; it never calls the
// program's encoders, so a test that compares the two catches a fault in either.
//
// Not thread-safe; EmulatedMouse serialises every call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace emu {

inline constexpr std::size_t kStageCount = 8;
inline constexpr std::size_t kButtonCount = 18;
inline constexpr std::size_t kLongReportLength = 131;
inline constexpr std::size_t kChunkLength = 64;

using Rgb = std::array<std::uint8_t, 3>;  // red, green, blue

// One macro step as the firmware holds it: the bytes of the action stream, not a guess at the
// program's record.
struct MacroStep {
    std::uint8_t code = 0;       // key usage, button code or 0xF6 for a move
    bool release = false;        // bit 7 of the delay byte of a key or button step
    std::uint8_t delayByte = 0;  // low 7 bits of the delay byte
    std::uint8_t longDelay = 0;  // hundreds of a long-delay word; 0 when there is none
    std::int16_t x = 0;          // moves only
    std::int16_t y = 0;

    // The delay the step stands for: hundreds from the long-delay word plus the delay byte.
    int DelayMs() const { return longDelay * 100 + delayByte; }
    bool operator==(const MacroStep&) const = default;
};

struct StoredMacro {
    bool complete = false;  // every block of the chain is present and well formed
    std::uint8_t loopMode = 0;
    std::array<std::uint8_t, 3> spare{};
    std::uint8_t loopCount = 0;
    std::vector<std::uint8_t> blocks;  // block numbers in chain order
    std::vector<MacroStep> steps;
};

// What the mouse keeps. Values are in the firmware's terms (DPI numbers, wire codes).
struct FirmwareState {
    std::uint8_t liftOffDistance = 0;
    std::uint8_t rippleControl = 1;
    std::uint8_t angleSnap = 0;
    std::uint8_t motionSync = 1;
    std::uint8_t stageMask = 0x3F;
    std::array<std::uint16_t, kStageCount> stageDpi{800, 1600, 2400, 3200, 6400, 22000, 0, 0};
    std::uint8_t currentStage = 1;  // 0-based
    std::array<Rgb, kStageCount> stageColour{{{255, 0, 0},
                                              {0, 255, 0},
                                              {0, 0, 255},
                                              {0, 255, 255},
                                              {255, 255, 0},
                                              {255, 0, 255},
                                              {255, 64, 0},
                                              {255, 255, 255}}};
    std::uint8_t dpiTrailer = 0x03;  // byte 49 of the DPI report

    std::uint8_t lightMode = 0;
    std::uint8_t lightSpeed = 6;  // as the user sees it (the wire carries 9 - speed)
    std::uint8_t lightBrightness = 8;
    std::uint8_t sleepTimer = 10;
    std::uint8_t lightOffTimer = 1;
    std::uint8_t keyDebounce = 4;
    Rgb lightColour{0, 255, 0};

    std::uint8_t reportRateCode = 0x01;  // 0x08, 0x04, 0x02 or 0x01
    std::uint8_t reportRateHs = 3;       // the 4K receiver's high-speed choice

    std::array<std::array<std::uint8_t, 3>, kButtonCount> buttons{};
    std::map<std::uint8_t, std::array<std::uint8_t, kLongReportLength>> macroBlocks;

    int batteryLevel = 80;  // 1-100
    bool charging = false;
};

class Firmware {
  public:
    enum class Outcome {
        kAccepted,  // a whole report was taken and stored (the mouse acknowledges it)
        kPending,   // a chunk of a long report was taken; the report is not complete
        kRejected,  // wrong length, block, mark or checksum; nothing changed
    };

    Firmware();

    // One report as it arrives: a settings report, a query (0xA0) or one 64-byte chunk of a
    // long report. `report` holds exactly the bytes sent.
    Outcome Write(std::span<const std::uint8_t> report);

    // The reply a feature-report read with `reportId` in byte 0 gets: 0xA0 (the status of the
    // last query), 4, 5 or 6 (the stored section, in the layout of its write report). Empty
    // for other ids.
    std::vector<std::uint8_t> Reply(std::uint8_t reportId) const;

    // The 64-byte input report by which the 4K receiver answers a wrapped query
    // [04 0C A0 command length value 0 0 0 0 sumHi sumLo]; nullopt when the wrap is malformed.
    std::optional<std::vector<std::uint8_t>> AnswerWrappedQuery(std::span<const std::uint8_t> out);

    // The notification by which the mouse answers the Bluetooth read-back query A0 08:
    // [A0, report-rate code, 0, DPI reply bytes 3-51, 0, lighting reply bytes 3-12, 0].
    std::vector<std::uint8_t> BleAnswer() const;

    // The macro that button k's bytes point at (12 00 block), decoded along its chain; an
    // empty, incomplete macro when the button holds no macro.
    StoredMacro MacroOfButton(std::size_t k) const;

    // What a report that just came in set, in words, read back from what this firmware made of
    // it: the section and its values as now stored when it was taken (`outcome` as Write gave
    // it), or why it was refused. `wrapped`: an output report of the 4K receiver, which carries
    // only wrapped queries. One line, no newline.
    std::string Describe(std::span<const std::uint8_t> report, Outcome outcome,
                         bool wrapped = false) const;

    const FirmwareState& State() const { return state_; }
    FirmwareState& MutableState() { return state_; }

    std::size_t AcceptedCount() const { return accepted_; }
    std::size_t RejectedCount() const { return rejected_; }

  private:
    Outcome WriteWhole(std::span<const std::uint8_t> report);
    Outcome WriteChunk(std::span<const std::uint8_t> chunk);
    Outcome Reject();
    std::vector<std::uint8_t> DpiReply() const;
    std::vector<std::uint8_t> LightingReply() const;
    std::vector<std::uint8_t> RateReply() const;

    FirmwareState state_;
    struct Assembly {
        bool active = false;
        std::uint8_t block = 0;
        std::uint8_t nextChunk = 0;
        std::array<std::uint8_t, 3 * 60> staging{};
    } assembly_;
    struct Query {
        bool valid = false;
        std::uint8_t command = 0;
        std::uint8_t length = 0;
        std::uint8_t value = 0;
    } lastQuery_;
    std::size_t accepted_ = 0;
    std::size_t rejected_ = 0;
};

}  // namespace emu
