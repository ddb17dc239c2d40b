// SPDX-License-Identifier: MIT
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
// The device whose arrival means that the 4K receiver's listeners are to be opened again; a
// 4K receiver that arrives under the mouse's own vendor id alone opens nothing.
inline constexpr std::uint16_t kReceiver4kArrivalVendorId = 0x331A;
inline constexpr std::uint16_t kReceiver4kArrivalProductId = 0x5043;

}  // namespace device
