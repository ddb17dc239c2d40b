// SPDX-License-Identifier: MIT
// The store requests as they arrive on the socket from any process of the user: a request
// is read only when its payload is exactly what its kind carries.
#include <gtest/gtest.h>

#include <tuple>

#include "device/store_request.h"

namespace {

// Messages are built with the writers of StoreRequest and handed to the matching parsers, so both
// sides have to agree on the byte layout. A parser reports acceptance by its return value and
// hands the fields back through its output arguments. Refusals are mostly provoked by altering the
// bytes or the length of a well-formed message. Whether the value of a setting change is in range
// is a separate question, put to FitsIn with a profile.
TEST(StoreRequest, ASelectionIsReadBackAsSent) {
    const os::LocalRequest request = device::StoreRequest::SelectProfile("/home/u/Data/", 7);
    std::string folder;
    std::size_t index = 0;
    ASSERT_TRUE(device::StoreRequest::ParseSelect(request, folder, index));
    EXPECT_EQ(folder, "/home/u/Data/");
    EXPECT_EQ(index, 7u);
}

// Each case departs from one good selection in a single respect or is too short to hold one; the
// first keeps the good payload and changes the kind alone, so the kind itself must be checked.
TEST(StoreRequest, AMalformedSelectionIsRefused) {
    const os::LocalRequest good = device::StoreRequest::SelectProfile("/d/", 1);
    struct Case {
        const char* what;
        std::uint16_t kind;
        std::vector<std::uint8_t> payload;
    };
    std::vector<std::uint8_t> longer = good.payload;
    longer.push_back(0);
    const std::vector<std::uint8_t> shorter(good.payload.begin(), good.payload.end() - 1);
    // A folder length that would reach past the end, and one so large that adding the
    // header to it wraps.
    std::vector<std::uint8_t> pastEnd = good.payload;
    // The length now claims 9 bytes where the folder "/d/" has 3.
    pastEnd[0] = 9;
    std::vector<std::uint8_t> huge = good.payload;
    // All four length bytes set give 0xFFFFFFFF; adding a four-byte header in 32 bits yields 3,
    // which a check made after the addition would take for a small size.
    huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;
    const Case cases[] = {
        {"an import's kind", device::kRequestImportProfile, good.payload},
        {"empty", device::kRequestSelectProfile, {}},
        {"no folder length", device::kRequestSelectProfile, {3, 0}},
        {"a byte more", device::kRequestSelectProfile, longer},
        {"a byte less", device::kRequestSelectProfile, shorter},
        {"folder past the end", device::kRequestSelectProfile, pastEnd},
        {"folder length wraps", device::kRequestSelectProfile, huge},
    };
    for (const Case& c : cases) {
        std::string folder;
        std::size_t index = 0;
        EXPECT_FALSE(device::StoreRequest::ParseSelect({c.kind, c.payload}, folder, index))
            << c.what;
    }
}

TEST(StoreRequest, AStatusIsReadBackAsSentAndABatteryOutOfRangeAsUnknown) {
    device::StoreRequest::Status sent;
    // The flags differ between neighbours, receiver off and receiver4k on, so a mix-up of the two
    // would show in the comparison below.
    sent.receiver4k = true;
    sent.bluetooth = true;
    sent.battery = 57;
    sent.currentIndex = 3;
    sent.currentName = "FPS";
    device::StoreRequest::Status got;
    ASSERT_TRUE(device::StoreRequest::ParseStatus(device::StoreRequest::StatusReply(sent), got));
    EXPECT_EQ(std::tuple(got.cable, got.receiver, got.receiver4k, got.bluetooth, got.battery,
                         got.currentIndex, got.currentName),
              std::tuple(false, false, true, true, 57, std::size_t{3}, std::string("FPS")));
    // An unusable battery level does not cost the whole status: parsing still succeeds and the
    // level reads 0. On the first pass `got` still holds 57, so the parser has to write the 0
    // itself.
    for (int battery : {0, 101, -1}) {
        sent.battery = battery;
        ASSERT_TRUE(
            device::StoreRequest::ParseStatus(device::StoreRequest::StatusReply(sent), got));
        EXPECT_EQ(got.battery, 0) << battery;
    }
    // `sent` still carries battery -1, which was accepted just above, so the refusal comes from
    // the shortened payload.
    os::LocalReply cut = device::StoreRequest::StatusReply(sent);
    cut.payload.resize(11);
    EXPECT_FALSE(device::StoreRequest::ParseStatus(cut, got));
    std::string folder;
    EXPECT_TRUE(device::StoreRequest::ParseStatusRequest(device::StoreRequest::StatusRequest("/d/"),
                                                         folder));
    EXPECT_EQ(folder, "/d/");
}

// A change that arrives on the socket is bounded before it reaches the record: each range's
// ends, one past them, and a stage that is not enabled.
TEST(StoreRequest, ASettingChangeFitsOnlyWithinItsRange) {
    using device::Setting;
    model::ProfileSettings p;
    p.ResetToFactory();
    // Done after the reset, so that factory values cannot overwrite it. Index 6 stays a valid
    // stage number but may not be selected.
    p.dpiStageEnabled[6] = 0;
    struct Case {
        device::SettingChange change;
        bool fits;
    };
    // For kDpi the middle number is the stage, 0 to 7, and the last the value, 1 to 360. For
    // kStage the stage chosen is the last number: 5 fits, 6 is disabled, and 8 lies beyond the
    // last stage.
    const Case cases[] = {
        {{Setting::kDpi, 0, 1}, true},
        {{Setting::kDpi, 7, 360}, true},
        {{Setting::kDpi, 0, 0}, false},
        {{Setting::kDpi, 0, 361}, false},
        {{Setting::kDpi, 8, 100}, false},
        {{Setting::kDpi, -1, 100}, false},
        {{Setting::kStage, 0, 5}, true},
        {{Setting::kStage, 0, 6}, false},
        {{Setting::kStage, 0, 8}, false},
        {{Setting::kStage, 0, -1}, false},
        {{Setting::kStageColour, 9, 0}, false},
        {{Setting::kColour, 0, 0xFFFFFF}, true},
        {{Setting::kColour, 0, 0x1000000}, false},
        {{Setting::kColour, 0, -1}, false},
        {{Setting::kEffect, 0, 12}, false},
        {{Setting::kBrightness, 0, 16}, false},
        {{Setting::kSpeed, 0, 10}, false},
        {{Setting::kReportRate, 0, 4}, false},
        {{Setting::kSleepTimer, 0, 0}, false},
        {{Setting::kLightOffTimer, 0, 41}, false},
        {{Setting::kDebounce, 0, 17}, false},
        {{Setting::kLiftOff, 0, 2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.change.FitsIn(p), c.fits)
            << static_cast<int>(c.change.setting) << " " << c.change.stage << " " << c.change.value;
    }

    // Through the request, unchanged; a setting number beyond the last is refused.
    const device::SettingChange sent{Setting::kColour, 0, 0x123456};
    os::LocalRequest request = device::StoreRequest::SetSetting("/d/", sent);
    std::string folder;
    device::SettingChange got;
    ASSERT_TRUE(device::StoreRequest::ParseSetSetting(request, folder, got));
    EXPECT_EQ(std::tuple(got.setting, got.stage, got.value),
              std::tuple(sent.setting, sent.stage, sent.value));
    // The setting number is the first of the payload's last six bytes, with stage and value after
    // it; counting from the end keeps the position independent of the folder's length.
    request.payload[request.payload.size() - 6] = device::kSettingCount;
    EXPECT_FALSE(device::StoreRequest::ParseSetSetting(request, folder, got));
}

}  // namespace
