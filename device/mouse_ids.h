// The USB and Bluetooth identities by which the program finds the mouse: its cable device,
// the 2.4 GHz receiver, the 4K receiver (all of one vendor), and the Bluetooth LE device.
#pragma once

#include <cstdint>

namespace device {

inline constexpr std::uint16_t kMouseVendorId = 0x1D57;
inline constexpr std::uint16_t kCableProductId = 0x2267;
inline constexpr std::uint16_t kReceiverProductId = 0xFA60;
inline constexpr std::uint16_t kReceiver4kProductId = 0xFA65;
inline constexpr std::uint16_t kBleVendorId = 0x045E;
inline constexpr std::uint16_t kBleProductId = 0x0267;

}  // namespace device
