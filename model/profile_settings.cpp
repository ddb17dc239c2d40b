// SPDX-License-Identifier: MIT
#include "model/profile_settings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "model/button_functions.h"
#include "os/byte_order.h"

namespace model {

namespace {

using Bytes = std::span<const std::uint8_t>;
using MutBytes = std::span<std::uint8_t>;

template <std::size_t N>
void GetText(Bytes b, std::size_t at, std::array<char16_t, N>& out) {
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<char16_t>(os::GetLe16(b, at + 2 * i));
}
template <std::size_t N>
void PutText(MutBytes b, std::size_t at, const std::array<char16_t, N>& in) {
    for (std::size_t i = 0; i < N; ++i)
        os::PutLe16(b, at + 2 * i, static_cast<std::uint16_t>(in[i]));
}
template <std::size_t N>
void GetRaw(Bytes b, std::size_t at, std::array<std::uint8_t, N>& out) {
    std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), N, out.begin());
}
template <std::size_t N>
void PutRaw(MutBytes b, std::size_t at, const std::array<std::uint8_t, N>& in) {
    std::copy(in.begin(), in.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}
template <typename T, std::size_t N>
void GetInts(Bytes b, std::size_t at, std::array<T, N>& out) {
    for (std::size_t i = 0; i < N; ++i) out[i] = static_cast<T>(os::GetLe32(b, at + 4 * i));
}
template <typename T, std::size_t N>
void PutInts(MutBytes b, std::size_t at, const std::array<T, N>& in) {
    for (std::size_t i = 0; i < N; ++i)
        os::PutLe32(b, at + 4 * i, static_cast<std::uint32_t>(in[i]));
}
void PutInt(MutBytes b, std::size_t at, std::int32_t v) {
    os::PutLe32(b, at, static_cast<std::uint32_t>(v));
}

constexpr std::array<std::int32_t, kDpiStageCount> kFactoryDpi = {16, 32, 48, 64, 128, 320, 0, 0};
constexpr std::array<std::int32_t, kDpiStageCount> kFactoryEnabled = {1, 1, 1, 1, 1, 1, 0, 0};
constexpr std::array<Colour, kDpiStageCount> kFactoryDpiColors = {
    0x0000FF, 0x00FF00, 0xFF0000, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x0040FF, 0xFFFFFF};
constexpr std::array<Colour, kDpiStageCount> kFactorySpareColors = {
    0x0000FF, 0x00FF00, 0xFF0000, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0xFFFFFF, 0x0080FF};
constexpr std::int16_t kFactorySlotTag = 562;

}  // namespace

std::size_t ButtonSlot::ValidActionCount() const {
    return std::min<std::size_t>(macroActionCount, kMaxMacroActions);
}

ButtonSlot ButtonSlot::FromBytes(Bytes b) {
    using namespace slot_offset;
    ButtonSlot s;
    s.buttonIndex = b[kButtonIndex];
    s.function = b[kFunction];
    s.functionParam = b[kFunctionParam];
    s.keyCode = os::GetLe32(b, kKeyCode);
    s.keyModifiers = b[kKeyModifiers];
    s.slotTag = static_cast<std::int16_t>(os::GetLe16(b, kSlotTag));
    GetRaw(b, kReserved10, s.reserved10);
    s.macroLoopMode = os::GetLe32s(b, kMacroLoopMode);
    GetText(b, kMacroName, s.macroName);
    s.macroLoopCount = os::GetLe32s(b, kMacroLoopCount);
    s.macroActionCount = os::GetLe16(b, kMacroActionCount);
    GetRaw(b, kReserved70, s.reserved70);
    s.macroIndex = os::GetLe32s(b, kMacroIndex);
    s.slotSpare = os::GetLe32s(b, kSlotSpare);
    GetRaw(b, kReserved1080, s.reserved1080);
    GetRaw(b, kMacroSpare, s.macroSpare);
    s.reserved1087 = b[kReserved1087];
    for (std::size_t i = 0; i < kMaxMacroActions; ++i) {
        s.macroActions[i] = macro::MacroAction::FromBytes(
            b.subspan(kMacroActions + i * macro::kMacroActionSize, macro::kMacroActionSize));
    }
    return s;
}

void ButtonSlot::ToBytes(MutBytes b) const {
    using namespace slot_offset;
    b[kButtonIndex] = buttonIndex;
    b[kFunction] = function;
    b[kFunctionParam] = functionParam;
    os::PutLe32(b, kKeyCode, keyCode);
    b[kKeyModifiers] = keyModifiers;
    os::PutLe16(b, kSlotTag, static_cast<std::uint16_t>(slotTag));
    PutRaw(b, kReserved10, reserved10);
    PutInt(b, kMacroLoopMode, macroLoopMode);
    PutText(b, kMacroName, macroName);
    PutInt(b, kMacroLoopCount, macroLoopCount);
    os::PutLe16(b, kMacroActionCount, macroActionCount);
    PutRaw(b, kReserved70, reserved70);
    PutInt(b, kMacroIndex, macroIndex);
    PutInt(b, kSlotSpare, slotSpare);
    PutRaw(b, kReserved1080, reserved1080);
    PutRaw(b, kMacroSpare, macroSpare);
    b[kReserved1087] = reserved1087;
    for (std::size_t i = 0; i < kMaxMacroActions; ++i) {
        macroActions[i].ToBytes(
            b.subspan(kMacroActions + i * macro::kMacroActionSize, macro::kMacroActionSize));
    }
}

ProfileSettings ProfileSettings::FromBytes(Bytes b) {
    using namespace record_offset;
    ProfileSettings p;
    GetText(b, kName, p.name);
    GetText(b, kSpareTextA, p.spareTextA);
    GetText(b, kSpareTextB, p.spareTextB);
    p.spareValueA = os::GetLe32s(b, kSpareValueA);
    p.spareValueB = os::GetLe32s(b, kSpareValueB);
    p.spareFlag = b[kSpareFlag];
    GetRaw(b, kReserved2209, p.reserved2209);
    p.spareValueC = os::GetLe32s(b, kSpareValueC);
    GetRaw(b, kReserved2216, p.reserved2216);
    p.sensorSpareA = os::GetLe32s(b, kSensorSpareA);
    p.liftOffDistance = os::GetLe32s(b, kLiftOffDistance);
    p.sensorSpareB = os::GetLe32s(b, kSensorSpareB);
    GetRaw(b, kReserved2236, p.reserved2236);
    GetInts(b, kDpiX, p.dpiX);
    GetInts(b, kDpiY, p.dpiY);
    GetInts(b, kDpiStageEnabled, p.dpiStageEnabled);
    p.lightBrightness = os::GetLe32s(b, kLightBrightness);
    p.lightSpeed = os::GetLe32s(b, kLightSpeed);
    p.sleepTimer = os::GetLe32s(b, kSleepTimer);
    p.lightOffTimer = os::GetLe32s(b, kLightOffTimer);
    p.dpiStage = os::GetLe32s(b, kDpiStage);
    p.reportRate = os::GetLe32s(b, kReportRate);
    p.reportRateHs = os::GetLe32s(b, kReportRateHs);
    p.moveMode = os::GetLe32s(b, kMoveMode);
    p.rippleControl = os::GetLe32s(b, kRippleControl);
    p.angleSnap = os::GetLe32s(b, kAngleSnap);
    p.motionSync = os::GetLe32s(b, kMotionSync);
    p.lightMode = os::GetLe32s(b, kLightMode);
    p.lightSpare = os::GetLe32s(b, kLightSpare);
    p.lightSpareFlag = b[kLightSpareFlag];
    GetRaw(b, kReserved2393, p.reserved2393);
    p.keyDebounce = os::GetLe32s(b, kKeyDebounce);
    p.lightColor = os::GetLe32(b, kLightColor);
    GetInts(b, kDpiColor, p.dpiColor);
    GetInts(b, kSpareColors, p.spareColors);
    for (std::size_t k = 0; k < kSlotCount; ++k) {
        p.buttons[k] = ButtonSlot::FromBytes(b.subspan(kButtons + k * kSlotSize, kSlotSize));
    }
    return p;
}

void ProfileSettings::ToBytes(MutBytes b) const {
    using namespace record_offset;
    PutText(b, kName, name);
    PutText(b, kSpareTextA, spareTextA);
    PutText(b, kSpareTextB, spareTextB);
    PutInt(b, kSpareValueA, spareValueA);
    PutInt(b, kSpareValueB, spareValueB);
    b[kSpareFlag] = spareFlag;
    PutRaw(b, kReserved2209, reserved2209);
    PutInt(b, kSpareValueC, spareValueC);
    PutRaw(b, kReserved2216, reserved2216);
    PutInt(b, kSensorSpareA, sensorSpareA);
    PutInt(b, kLiftOffDistance, liftOffDistance);
    PutInt(b, kSensorSpareB, sensorSpareB);
    PutRaw(b, kReserved2236, reserved2236);
    PutInts(b, kDpiX, dpiX);
    PutInts(b, kDpiY, dpiY);
    PutInts(b, kDpiStageEnabled, dpiStageEnabled);
    PutInt(b, kLightBrightness, lightBrightness);
    PutInt(b, kLightSpeed, lightSpeed);
    PutInt(b, kSleepTimer, sleepTimer);
    PutInt(b, kLightOffTimer, lightOffTimer);
    PutInt(b, kDpiStage, dpiStage);
    PutInt(b, kReportRate, reportRate);
    PutInt(b, kReportRateHs, reportRateHs);
    PutInt(b, kMoveMode, moveMode);
    PutInt(b, kRippleControl, rippleControl);
    PutInt(b, kAngleSnap, angleSnap);
    PutInt(b, kMotionSync, motionSync);
    PutInt(b, kLightMode, lightMode);
    PutInt(b, kLightSpare, lightSpare);
    b[kLightSpareFlag] = lightSpareFlag;
    PutRaw(b, kReserved2393, reserved2393);
    PutInt(b, kKeyDebounce, keyDebounce);
    os::PutLe32(b, kLightColor, lightColor);
    PutInts(b, kDpiColor, dpiColor);
    PutInts(b, kSpareColors, spareColors);
    for (std::size_t k = 0; k < kSlotCount; ++k) {
        buttons[k].ToBytes(b.subspan(kButtons + k * kSlotSize, kSlotSize));
    }
}

std::array<std::uint8_t, kProfileSize> ProfileSettings::ToBytes() const {
    std::array<std::uint8_t, kProfileSize> bytes{};
    ToBytes(std::span<std::uint8_t>(bytes));
    return bytes;
}

std::u16string ProfileSettings::Name() const {
    return FixedText(name);
}

void ProfileSettings::SetName(std::u16string_view text) {
    SetFixedText(name, text);
}

namespace {

// The first problem a record check finds; later checks leave it as it is.
class Findings {
  public:
    void Range(const std::string& field, std::int64_t value, FieldRange range) {
        if (range.Holds(value)) return;
        Say("%s: %lld is outside %d-%d", field.c_str(), static_cast<long long>(value), range.low,
            range.high);
    }
    void Say(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (!first_.empty()) return;
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        first_ = text;
    }
    bool Found() const { return !first_.empty(); }
    const std::string& First() const { return first_; }

  private:
    std::string first_;
};

// "stage 3: DPI step", "button 5: key": a field of a numbered stage or button.
std::string Of(const char* what, int number, const char* field) {
    return std::string(what) + " " + std::to_string(number) + ": " + field;
}

void CheckSlot(Findings& f, const ButtonSlot& slot, int button) {
    namespace r = field_range;
    if (ButtonFunctionOf(slot.function) == nullptr) {
        f.Say("button %d: function %u is not one of the catalogue", button,
              static_cast<unsigned>(slot.function));
        return;
    }
    f.Range(Of("button", button, "macro step count"), slot.macroActionCount, r::kMacroActionCount);
    if (slot.function == kFunctionKeyCombo) {
        f.Range(Of("button", button, "key"), slot.keyCode, r::kKeyUsage);
        f.Range(Of("button", button, "key modifiers"), slot.keyModifiers, r::kKeyModifiers);
        if (slot.keyCode == 0 && slot.keyModifiers == 0)
            f.Say("button %d: a key combination of neither a key nor a modifier", button);
    } else if (slot.function == kFunctionMacro) {
        f.Range(Of("button", button, "macro loop mode"), slot.macroLoopMode, r::kMacroLoopMode);
        f.Range(Of("button", button, "macro loop count"), slot.macroLoopCount, r::kMacroLoopCount);
        const std::string steps = macro::StepsProblem(slot.macroActions, slot.macroActionCount);
        if (!steps.empty()) f.Say("button %d: macro %s", button, steps.c_str());
    }
}

}  // namespace

std::string ProfileSettings::Problem() const {
    namespace r = field_range;
    Findings f;
    for (std::size_t i = 0; i < kDpiStageCount; ++i) {
        const int stage = static_cast<int>(i) + 1;
        f.Range(Of("stage", stage, "DPI step"), dpiX[i], r::kDpiStep);
        f.Range(Of("stage", stage, "in use"), dpiStageEnabled[i], r::kSwitch);
        f.Range(Of("stage", stage, "colour"), dpiColor[i], r::kColour);
    }
    f.Range("current stage (0-based)", dpiStage, r::kDpiStage);
    f.Range("lift-off distance", liftOffDistance, r::kSwitch);
    f.Range("ripple control", rippleControl, r::kSwitch);
    f.Range("angle snapping", angleSnap, r::kSwitch);
    f.Range("motion sync", motionSync, r::kSwitch);
    f.Range("move mode", moveMode, r::kSwitch);
    f.Range("report rate", reportRate, r::kReportRate);
    f.Range("high-speed report rate", reportRateHs, r::kReportRateHs);
    f.Range("lighting effect", lightMode, r::kLightMode);
    f.Range("brightness", lightBrightness, r::kLightBrightness);
    f.Range("effect speed", lightSpeed, r::kLightSpeed);
    f.Range("lighting colour", lightColor, r::kColour);
    f.Range("sleep timer", sleepTimer, r::kSleepTimer);
    f.Range("lights-off timer", lightOffTimer, r::kLightOffTimer);
    f.Range("key debounce", keyDebounce, r::kKeyDebounce);
    for (std::size_t k = 0; k < kButtonCount && !f.Found(); ++k)
        CheckSlot(f, buttons[k], static_cast<int>(k) + 1);
    // As every assignment is checked: the mouse must keep a left click.
    if (!KeepsLeftClick(*this, 0, buttons[0].function))
        f.Say("none of buttons 1-%zu is a left click", kLeftClickRuleSlots);
    return f.First();
}

void ProfileSettings::ResetToFactory() {
    spareTextA.fill(0);
    spareTextB.fill(0);
    spareValueA = 420;
    spareValueB = 3;
    spareFlag = 0;
    spareValueC = 6;
    sensorSpareA = 0;
    liftOffDistance = 0;
    sensorSpareB = 0;
    ResetDpiSection();
    lightBrightness = 8;
    lightSpeed = 6;
    sleepTimer = 10;
    lightOffTimer = 1;
    reportRate = 3;
    reportRateHs = 3;
    rippleControl = 1;
    angleSnap = 0;
    motionSync = 1;
    lightMode = 0;
    lightSpare = 0;
    lightSpareFlag = 1;
    keyDebounce = 4;
    lightColor = 0x00FF00;
    spareColors = kFactorySpareColors;
    buttons.fill(ButtonSlot{});
    for (std::size_t k = 0; k < kButtonCount; ++k) {
        ButtonSlot& s = buttons[k];
        s.buttonIndex = static_cast<std::uint8_t>(k);
        s.function = kDefaultFunctions[k];
        s.slotTag = kFactorySlotTag;
        s.macroIndex = -1;
        s.slotSpare = -1;
    }
}

void ProfileSettings::ResetDpiSection() {
    dpiStage = 1;
    dpiX = kFactoryDpi;
    dpiY = kFactoryDpi;
    dpiStageEnabled = kFactoryEnabled;
    dpiColor = kFactoryDpiColors;
}

int DpiFromStep(int step) {
    // Steps come from files and replies: a hostile one saturates rather than overflowing.
    const long long dpi = step <= 200 ? 50LL * step : 100LL * (step - 100LL);
    return static_cast<int>(std::clamp<long long>(dpi, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

int StepFromDpi(int dpi) {
    if (dpi <= 50) return 1;
    if (dpi > 10000) return 200 + (dpi - 10000) / 100;
    return dpi / 50;
}

std::u16string FixedText(std::span<const char16_t> field) {
    const auto end = std::find(field.begin(), field.end(), u'\0');
    return std::u16string(field.begin(), end);
}

void SetFixedText(std::span<char16_t> field, std::u16string_view text) {
    if (field.empty()) return;
    const std::size_t n = std::min(text.size(), field.size() - 1);
    std::fill(field.begin(), field.end(), u'\0');
    std::copy_n(text.begin(), n, field.begin());
}

}  // namespace model
