// SPDX-License-Identifier: MIT
// The profile record: one complete set of device settings. Its byte image (101540 bytes,
// little-endian, no header) is also the format of pro.data records and .pro files, so every
// offset below is binding and reserved bytes are carried through a read and a write.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "macro/macro_action.h"
#include "macro/macro_record.h"
#include "model/lighting_effects.h"

namespace model {

inline constexpr std::size_t kProfileSize = 101540;
inline constexpr std::size_t kSlotSize = 4128;
inline constexpr std::size_t kSlotCount = 24;    // slots 18-23 are reserved and stay zero
inline constexpr std::size_t kButtonCount = 18;  // live slots
inline constexpr std::size_t kDpiStageCount = 8;
inline constexpr std::size_t kMaxMacroActions = 190;
inline constexpr std::size_t kNameUnits = 100;  // 99 characters and the NUL
inline constexpr std::size_t kSpareTextUnits = 500;
inline constexpr std::size_t kMacroNameUnits = 24;  // 23 characters and the NUL

inline constexpr std::uint8_t kFunctionKeyCombo = 16;
inline constexpr std::uint8_t kFunctionMacro = 17;

// A colour 0x00BBGGRR: red in the low byte.
using Colour = std::uint32_t;

// The same colour as 0x00RRGGBB, the order of the window library and of printed colours.
constexpr std::uint32_t RgbOf(Colour c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// The inverse of RgbOf: 0x00RRGGBB (any alpha byte is dropped) as a stored colour.
constexpr Colour ColourOf(std::uint32_t rgb) {
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}
static_assert(RgbOf(0x000000FF) == 0x00FF0000 && ColourOf(0xFF1EB40A) == 0x000AB41E);

// Offsets of the record's fields.
namespace record_offset {
inline constexpr std::size_t kName = 0;
inline constexpr std::size_t kSpareTextA = 200;
inline constexpr std::size_t kSpareTextB = 1200;
inline constexpr std::size_t kSpareValueA = 2200;
inline constexpr std::size_t kSpareValueB = 2204;
inline constexpr std::size_t kSpareFlag = 2208;
inline constexpr std::size_t kReserved2209 = 2209;  // 3 bytes
inline constexpr std::size_t kSpareValueC = 2212;
inline constexpr std::size_t kReserved2216 = 2216;  // 8 bytes
inline constexpr std::size_t kSensorSpareA = 2224;
inline constexpr std::size_t kLiftOffDistance = 2228;
inline constexpr std::size_t kSensorSpareB = 2232;
inline constexpr std::size_t kReserved2236 = 2236;  // 8 bytes
inline constexpr std::size_t kDpiX = 2244;
inline constexpr std::size_t kDpiY = 2276;
inline constexpr std::size_t kDpiStageEnabled = 2308;
inline constexpr std::size_t kLightBrightness = 2340;
inline constexpr std::size_t kLightSpeed = 2344;
inline constexpr std::size_t kSleepTimer = 2348;
inline constexpr std::size_t kLightOffTimer = 2352;
inline constexpr std::size_t kDpiStage = 2356;
inline constexpr std::size_t kReportRate = 2360;
inline constexpr std::size_t kReportRateHs = 2364;
inline constexpr std::size_t kMoveMode = 2368;
inline constexpr std::size_t kRippleControl = 2372;
inline constexpr std::size_t kAngleSnap = 2376;
inline constexpr std::size_t kMotionSync = 2380;
inline constexpr std::size_t kLightMode = 2384;
inline constexpr std::size_t kLightSpare = 2388;
inline constexpr std::size_t kLightSpareFlag = 2392;
inline constexpr std::size_t kReserved2393 = 2393;  // 3 bytes
inline constexpr std::size_t kKeyDebounce = 2396;
inline constexpr std::size_t kLightColor = 2400;
inline constexpr std::size_t kDpiColor = 2404;
inline constexpr std::size_t kSpareColors = 2436;
inline constexpr std::size_t kButtons = 2468;

static_assert(kSpareTextA == kName + 2 * kNameUnits);
static_assert(kSpareTextB == kSpareTextA + 2 * kSpareTextUnits);
static_assert(kSpareValueA == kSpareTextB + 2 * kSpareTextUnits);
static_assert(kSpareValueB == kSpareValueA + 4 && kSpareFlag == kSpareValueB + 4);
static_assert(kReserved2209 == kSpareFlag + 1 && kSpareValueC == kReserved2209 + 3);
static_assert(kReserved2216 == kSpareValueC + 4 && kSensorSpareA == kReserved2216 + 8);
static_assert(kLiftOffDistance == kSensorSpareA + 4 && kSensorSpareB == kLiftOffDistance + 4);
static_assert(kReserved2236 == kSensorSpareB + 4 && kDpiX == kReserved2236 + 8);
static_assert(kDpiY == kDpiX + 4 * kDpiStageCount);
static_assert(kDpiStageEnabled == kDpiY + 4 * kDpiStageCount);
static_assert(kLightBrightness == kDpiStageEnabled + 4 * kDpiStageCount);
static_assert(kLightSpeed == kLightBrightness + 4 && kSleepTimer == kLightSpeed + 4);
static_assert(kLightOffTimer == kSleepTimer + 4 && kDpiStage == kLightOffTimer + 4);
static_assert(kReportRate == kDpiStage + 4 && kReportRateHs == kReportRate + 4);
static_assert(kMoveMode == kReportRateHs + 4 && kRippleControl == kMoveMode + 4);
static_assert(kAngleSnap == kRippleControl + 4 && kMotionSync == kAngleSnap + 4);
static_assert(kLightMode == kMotionSync + 4 && kLightSpare == kLightMode + 4);
static_assert(kLightSpareFlag == kLightSpare + 4 && kReserved2393 == kLightSpareFlag + 1);
static_assert(kKeyDebounce == kReserved2393 + 3 && kLightColor == kKeyDebounce + 4);
static_assert(kDpiColor == kLightColor + 4);
static_assert(kSpareColors == kDpiColor + 4 * kDpiStageCount);
static_assert(kButtons == kSpareColors + 4 * kDpiStageCount);
static_assert(kButtons + kSlotSize * kSlotCount == kProfileSize);
}  // namespace record_offset

// Offsets inside one button slot.
namespace slot_offset {
inline constexpr std::size_t kButtonIndex = 0;
inline constexpr std::size_t kFunction = 1;
inline constexpr std::size_t kFunctionParam = 2;
inline constexpr std::size_t kKeyCode = 3;
inline constexpr std::size_t kKeyModifiers = 7;
inline constexpr std::size_t kSlotTag = 8;
inline constexpr std::size_t kReserved10 = 10;  // 2 bytes
inline constexpr std::size_t kMacroLoopMode = 12;
inline constexpr std::size_t kMacroName = 16;
inline constexpr std::size_t kMacroLoopCount = 64;
inline constexpr std::size_t kMacroActionCount = 68;
inline constexpr std::size_t kReserved70 = 70;  // 1002 bytes
inline constexpr std::size_t kMacroIndex = 1072;
inline constexpr std::size_t kSlotSpare = 1076;
inline constexpr std::size_t kReserved1080 = 1080;  // 4 bytes
inline constexpr std::size_t kMacroSpare = 1084;    // 3 bytes
inline constexpr std::size_t kReserved1087 = 1087;  // 1 byte
inline constexpr std::size_t kMacroActions = 1088;

static_assert(kKeyModifiers == kKeyCode + 4 && kSlotTag == kKeyModifiers + 1);
static_assert(kReserved10 == kSlotTag + 2 && kMacroLoopMode == kReserved10 + 2);
static_assert(kMacroName == kMacroLoopMode + 4);
static_assert(kMacroLoopCount == kMacroName + 2 * kMacroNameUnits);
static_assert(kMacroActionCount == kMacroLoopCount + 4 && kReserved70 == kMacroActionCount + 2);
static_assert(kMacroIndex == kReserved70 + 1002 && kSlotSpare == kMacroIndex + 4);
static_assert(kReserved1080 == kSlotSpare + 4 && kMacroSpare == kReserved1080 + 4);
static_assert(kReserved1087 == kMacroSpare + 3 && kMacroActions == kReserved1087 + 1);
static_assert(kMacroActions + macro::kMacroActionSize * kMaxMacroActions == kSlotSize);
}  // namespace slot_offset

// The values an edit can give a field (the page's controls and varokctl set bound them the
// same way), and so the most a record taken from outside may hold.
struct FieldRange {
    std::int32_t low;
    std::int32_t high;
    constexpr bool Holds(std::int64_t v) const { return v >= low && v <= high; }
};
namespace field_range {
// 50 DPI up to 26000; 0 marks a stage without a DPI, as stages 7 and 8 of the factory settings.
inline constexpr FieldRange kDpiStep{0, 360};
inline constexpr FieldRange kDpiStage{0, static_cast<std::int32_t>(kDpiStageCount) - 1};
inline constexpr FieldRange kSwitch{0, 1};  // a check box, an option pair, a stage in use
inline constexpr FieldRange kColour{0, 0xFFFFFF};
inline constexpr FieldRange kLightMode{0, static_cast<std::int32_t>(kLightingEffects.size()) - 1};
inline constexpr FieldRange kLightBrightness{0, 15};
inline constexpr FieldRange kLightSpeed{0, 9};
inline constexpr FieldRange kReportRate{0, 3};
inline constexpr FieldRange kReportRateHs{0, 6};
inline constexpr FieldRange kSleepTimer{1, 60};
inline constexpr FieldRange kLightOffTimer{1, 40};
inline constexpr FieldRange kKeyDebounce{0, 16};
inline constexpr FieldRange kKeyUsage{0, 0xFF};      // the key of a combination: one byte
inline constexpr FieldRange kKeyModifiers{0, 0x0F};  // Ctrl, Shift, Alt, Windows key
inline constexpr FieldRange kMacroLoopMode{0, macro::kLoopModes - 1};
// The picker gives 1-255; a 0, as a slot made elsewhere may hold, goes to the mouse as 1.
inline constexpr FieldRange kMacroLoopCount{0, macro::kMaxLoopCount};
inline constexpr FieldRange kMacroActionCount{0, static_cast<std::int32_t>(kMaxMacroActions)};
}  // namespace field_range

// One button's assignment: function code, key combination and a copy of a bound macro.
struct ButtonSlot {
    std::uint8_t buttonIndex = 0;
    std::uint8_t function = 0;  // ButtonFunction code
    std::uint8_t functionParam = 0;
    std::uint32_t keyCode = 0;      // code 16: HID usage in the low byte
    std::uint8_t keyModifiers = 0;  // code 16: bit 0 Ctrl, 1 Shift, 2 Alt, 3 Windows key
    std::int16_t slotTag = 0;
    std::array<std::uint8_t, 2> reserved10{};
    std::int32_t macroLoopMode = 0;  // code 17 from here on
    std::array<char16_t, kMacroNameUnits> macroName{};
    std::int32_t macroLoopCount = 0;
    std::uint16_t macroActionCount = 0;  // valid entries of macroActions, 0-190
    std::array<std::uint8_t, 1002> reserved70{};
    std::int32_t macroIndex = 0;  // index in the macro list, -1 none
    std::int32_t slotSpare = 0;
    std::array<std::uint8_t, 4> reserved1080{};
    std::array<std::uint8_t, 3> macroSpare{};
    std::uint8_t reserved1087 = 0;
    std::array<macro::MacroAction, kMaxMacroActions> macroActions{};

    bool operator==(const ButtonSlot&) const = default;

    // The actions a reader may use: macroActionCount bounded by the array, whatever a
    // damaged file says.
    std::size_t ValidActionCount() const;

    // `bytes` holds at least kSlotSize bytes.
    static ButtonSlot FromBytes(std::span<const std::uint8_t> bytes);
    void ToBytes(std::span<std::uint8_t> bytes) const;
};

// One profile. Field names, widths and meanings follow the record layout above.
struct ProfileSettings {
    std::array<char16_t, kNameUnits> name{};
    std::array<char16_t, kSpareTextUnits> spareTextA{};
    std::array<char16_t, kSpareTextUnits> spareTextB{};
    std::int32_t spareValueA = 0;
    std::int32_t spareValueB = 0;
    std::uint8_t spareFlag = 0;
    std::array<std::uint8_t, 3> reserved2209{};
    std::int32_t spareValueC = 0;
    std::array<std::uint8_t, 8> reserved2216{};
    std::int32_t sensorSpareA = 0;
    std::int32_t liftOffDistance = 0;  // option index 0 or 1
    std::int32_t sensorSpareB = 0;
    std::array<std::uint8_t, 8> reserved2236{};
    std::array<std::int32_t, kDpiStageCount> dpiX{};  // DPI steps
    std::array<std::int32_t, kDpiStageCount> dpiY{};  // never sent
    std::array<std::int32_t, kDpiStageCount> dpiStageEnabled{};
    std::int32_t lightBrightness = 0;  // 0-15
    std::int32_t lightSpeed = 0;       // 0-9
    std::int32_t sleepTimer = 0;       // slider value 0-255
    std::int32_t lightOffTimer = 0;    // slider value 0-255, shown x 15
    std::int32_t dpiStage = 0;         // 0-based
    std::int32_t reportRate = 0;       // 0-3
    std::int32_t reportRateHs = 0;     // 0-6, carried by no report
    std::int32_t moveMode = 0;         // stored only
    std::int32_t rippleControl = 0;
    std::int32_t angleSnap = 0;
    std::int32_t motionSync = 0;
    std::int32_t lightMode = 0;  // a code of kLightingEffects
    std::int32_t lightSpare = 0;
    std::uint8_t lightSpareFlag = 0;
    std::array<std::uint8_t, 3> reserved2393{};
    std::int32_t keyDebounce = 0;  // units of 2 ms
    Colour lightColor = 0;
    std::array<Colour, kDpiStageCount> dpiColor{};
    std::array<Colour, kDpiStageCount> spareColors{};
    std::array<ButtonSlot, kSlotCount> buttons{};

    bool operator==(const ProfileSettings&) const = default;

    // `bytes` holds exactly kProfileSize bytes.
    static ProfileSettings FromBytes(std::span<const std::uint8_t> bytes);
    void ToBytes(std::span<std::uint8_t> bytes) const;
    std::array<std::uint8_t, kProfileSize> ToBytes() const;

    // The name up to its NUL.
    std::u16string Name() const;
    // Stores at most 99 characters and the NUL; the rest of the field is zeroed.
    void SetName(std::u16string_view text);

    // Why the record cannot be taken from outside (a profile file, a client of the program),
    // in English for traces and varokctl; empty when it can. It must pass what an edit must:
    // every value within its FieldRange, every live button (slots 0-17) a function of the
    // catalogue, with a key combination's key and modifiers or a macro's loop and steps
    // (macro::StepsProblem) in range, and one left click among buttons 1-16. The name, the
    // spare and reserved fields, dpiY and slots 18-23 are not looked at and stay as they came;
    // nor is a macro's size in report words.
    std::string Problem() const;

    // Factory settings. The name, moveMode and the reserved gaps stay as they are.
    void ResetToFactory();
    // Factory DPI stages: dpiStage, dpiX, dpiY, dpiStageEnabled and dpiColor.
    void ResetDpiSection();
};

// Factory function codes of the eighteen buttons, slot 0 first.
inline constexpr std::array<std::uint8_t, kButtonCount> kDefaultFunctions = {
    1, 2, 3, 5, 4, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 11, 12};

// The DPI a step stands for: 50 x v up to step 200, 100 x (v - 100) above; 0 means no DPI.
// Any step is accepted: a result beyond the range of int is the nearest int.
int DpiFromStep(int step);
// The step of a DPI number: 1 up to 50 DPI, n / 50 up to 10000, 200 + (n - 10000) / 100
// above, truncating. Upper bounds are the caller's.
int StepFromDpi(int dpi);

// Text helpers for the fixed UTF-16 fields: up to the first NUL, and a bounded copy that
// always leaves a NUL and zeroes the rest.
std::u16string FixedText(std::span<const char16_t> field);
void SetFixedText(std::span<char16_t> field, std::u16string_view text);

}  // namespace model
