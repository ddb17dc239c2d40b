// SPDX-License-Identifier: MIT
// The mouse's replies to the read-back: the DPI and lighting payloads, the report-rate reply
// and the Bluetooth answer, each parsed into a record that is then used as any other.
#include <span>

#include "device/reply_parsers.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    model::ProfileSettings profile;
    profile.ResetToFactory();
    device::ParseDpiPayload(bytes, profile);
    device::ParseLightingPayload(bytes, profile);
    device::ParseReportRateReply(bytes, profile);
    fuzz::UseProfile(profile);
    model::ProfileSettings ble;
    ble.ResetToFactory();
    for (device::ReadBackBlock block : device::kReadBackBlocks)
        device::ParseBleAnswerBlock(bytes, block, ble);
    if (device::BleAnswerBlocks(bytes).Count() > 0) fuzz::UseProfile(ble);
    return 0;
}
