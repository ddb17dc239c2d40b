// SPDX-License-Identifier: MIT
// What a client sends on the single-instance socket: the frame reader takes the input in the
// pieces a slow or hostile sender would send (the first byte chooses their size), and a whole
// request goes on to the store requests' parsers, an imported profile to where the program
// uses one, and a later copy's activation to its decoder.
#include <algorithm>
#include <cstdlib>
#include <span>

#include "device/store_request.h"
#include "os/local_frame_reader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 32;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    os::LocalFrameReader reader;
    std::size_t at = 0;
    while (at < bytes.size() && reader.Result() == os::LocalFrameReader::Outcome::kNeedMore) {
        const std::size_t wanted = reader.Wanted();
        const auto chunk = bytes.subspan(at, std::min({piece, wanted, bytes.size() - at}));
        const std::size_t used = reader.Feed(chunk);
        // A reader that takes nothing while it needs more, or more than it asked for, would
        // hang the listener or swallow the next frame.
        if (used == 0 || used > wanted) std::abort();
        at += used;
    }
    if (reader.Result() != os::LocalFrameReader::Outcome::kRequest) return 0;
    const os::LocalRequest request = reader.TakeRequest();
    if (request.payload.size() > os::kMaxRequestPayload) std::abort();
    std::string folder;
    model::ProfileSettings profile;
    if (device::StoreRequest::ParseImport(request, folder, profile)) fuzz::UseProfile(profile);
    std::size_t index = 0;
    device::StoreRequest::ParseSelect(request, folder, index);
    device::SettingChange change;
    if (device::StoreRequest::ParseSetSetting(request, folder, change)) {
        profile.ResetToFactory();
        if (change.FitsIn(profile)) {
            change.ApplyTo(profile);
            fuzz::UseProfile(profile);
        }
    }
    device::StoreRequest::ParseStatusRequest(request, folder);
    os::Activation activation;
    if (os::Activation::Decode(request.payload, activation) &&
        (activation.token.size() > os::kMaxActivationText ||
         activation.startupId.size() > os::kMaxActivationText)) {
        std::abort();
    }
    return 0;
}
