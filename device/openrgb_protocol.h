// SPDX-License-Identifier: MIT
// The OpenRGB SDK protocol as this program serves it: one controller, the mouse, with a
// "Logo" zone of one LED (the lighting colour) and a "DPI stages" zone of eight LEDs (the
// stage colours), and the lighting effects as its modes.
//
// Every packet is a header of 16 bytes, little-endian: the magic "ORGB", the controller index,
// the packet id and the size of the data after the header (32 bits each). The controller data
// is laid out for the protocol version a client asks for, 0 up to kOpenRgbVersion; a client
// sees the colours as 32-bit values with red in the low byte, the record's own order.
//
// What a client sends becomes setting changes of the current profile (device::SettingChange),
// bounded as the page bounds them by whoever carries them out. A packet that is malformed,
// larger than kOpenRgbMaxPayload, of an id the protocol does not define, or aimed at a
// controller, zone or LED that does not exist is refused, and its sender is not served further.
//
// Threads: any; no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "device/setting_change.h"
#include "model/profile_settings.h"

namespace device {

// The highest protocol version served: controller flags and zone flags, no unique ids.
inline constexpr std::uint32_t kOpenRgbVersion = 5;
inline constexpr std::size_t kOpenRgbHeaderSize = 16;
// Far above the largest request served (a mode with a long name), far below what would let a
// client make the program hold much memory for it.
inline constexpr std::uint32_t kOpenRgbMaxPayload = 4096;
// LED 0 is the logo, LEDs 1-8 the DPI stages.
inline constexpr std::size_t kOpenRgbLedCount = 1 + model::kDpiStageCount;

enum class OpenRgbPacket : std::uint32_t {
    kControllerCount = 0,
    kControllerData = 1,
    kProtocolVersion = 40,
    kClientName = 50,
    kDeviceListUpdated = 100,
    kRescanDevices = 140,
    kProfileList = 150,
    kSaveProfile = 151,
    kLoadProfile = 152,
    kDeleteProfile = 153,
    kPluginList = 200,
    kPluginSpecific = 201,
    kResizeZone = 1000,
    kClearSegments = 1001,
    kAddSegment = 1002,
    kUpdateLeds = 1050,
    kUpdateZoneLeds = 1051,
    kUpdateSingleLed = 1052,
    kSetCustomMode = 1100,
    kUpdateMode = 1101,
    kSaveMode = 1102,
};

struct OpenRgbHeader {
    std::uint32_t controller = 0;
    std::uint32_t id = 0;
    std::uint32_t size = 0;
};

struct OpenRgbRequest {
    enum class Kind {
        kControllerCount,  // answer: the count, 1
        kControllerData,   // answer: ControllerData for `version`
        kProtocolVersion,  // `version`: the client's highest; answer: kOpenRgbVersion
        kIgnored,          // defined, but nothing this program serves (profiles, plugins...)
        kChanges,          // `changes` to the current profile, in order
    };
    Kind kind = Kind::kIgnored;
    std::uint32_t version = 0;
    std::vector<SettingChange> changes;
};

class OpenRgbProtocol {
  public:
    enum class HeaderCheck { kOk, kBadMagic, kTooLarge, kUndefinedId };

    // Reads the header in `bytes` (at least kOpenRgbHeaderSize of them).
    static HeaderCheck ParseHeader(std::span<const std::uint8_t> bytes, OpenRgbHeader& header);

    // Reads the data of a packet whose header ParseHeader took; `version` is the one agreed
    // with the client (it decides a mode's layout). False when the data does not hold what the
    // id defines or names a controller, zone, LED or mode that does not exist.
    static bool ParseRequest(const OpenRgbHeader& header, std::span<const std::uint8_t> data,
                             std::uint32_t version, OpenRgbRequest& request);

    // A whole packet: the header for controller 0 and `id`, then `data`.
    static std::vector<std::uint8_t> Packet(OpenRgbPacket id, std::span<const std::uint8_t> data);

    // The controller data of the mouse named `name` with the settings of `profile`, laid out
    // for `version` (above kOpenRgbVersion: kOpenRgbVersion's layout).
    static std::vector<std::uint8_t> ControllerData(const model::ProfileSettings& profile,
                                                    std::string_view name, std::uint32_t version);

    // The version both sides speak once the client said `clientVersion`.
    static std::uint32_t AgreedVersion(std::uint32_t clientVersion);
};

}  // namespace device
