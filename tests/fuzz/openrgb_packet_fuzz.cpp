// SPDX-License-Identifier: MIT
// What an SDK client sends: a stream of packets, each header checked and each packet's data
// read as the version the first byte chooses; the server stops at the first refused packet,
// as it closes that client. Every change a request makes is tried on a profile as the server
// tries it.
#include <span>

#include "device/openrgb_protocol.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint32_t version = data[0] % 8;
    std::span<const std::uint8_t> bytes(data + 1, size - 1);
    model::ProfileSettings profile;
    profile.ResetToFactory();
    while (bytes.size() >= device::kOpenRgbHeaderSize) {
        device::OpenRgbHeader header;
        if (device::OpenRgbProtocol::ParseHeader(bytes, header) !=
            device::OpenRgbProtocol::HeaderCheck::kOk)
            return 0;
        bytes = bytes.subspan(device::kOpenRgbHeaderSize);
        if (header.size > bytes.size()) return 0;
        device::OpenRgbRequest request;
        if (!device::OpenRgbProtocol::ParseRequest(header, bytes.first(header.size), version,
                                                   request))
            return 0;
        bytes = bytes.subspan(header.size);
        for (const device::SettingChange& change : request.changes)
            if (change.FitsIn(profile)) change.ApplyTo(profile);
        if (request.kind == device::OpenRgbRequest::Kind::kControllerData)
            device::OpenRgbProtocol::ControllerData(profile, "x", request.version);
    }
    fuzz::UseProfile(profile);
    return 0;
}
