// SPDX-License-Identifier: MIT
#include "os/keyboard_layout.h"

#include <gtest/gtest.h>

#include <set>

#include "os/virtual_keys.h"

namespace {

using os::KeyboardLayout;
namespace vk = os::vk;

// Every key of the main block that types a character.
constexpr std::uint32_t kCharScans[] = {
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x10, 0x11, 0x12, 0x13,
    0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x56};

class KeyboardLayoutTest : public ::testing::TestWithParam<const char*> {};

TEST_P(KeyboardLayoutTest, EveryKeyHasItsOwnVirtualKeyAndBack) {
    const auto layout = KeyboardLayout::FromNames(GetParam());
    ASSERT_EQ(layout->Name(), GetParam()) << "the XKB data must be installed";
    std::set<std::uint32_t> seen;
    for (const std::uint32_t scan : kCharScans) {
        const std::uint32_t key = layout->ScanCodeToVirtualKey(scan);
        EXPECT_NE(key, 0u) << std::hex << scan;
        EXPECT_TRUE(seen.insert(key).second) << "two keys share VK " << std::hex << key;
        EXPECT_EQ(layout->VirtualKeyToScanCode(key), scan) << std::hex << scan;
    }
    // Letters and digits are all there, whatever their places.
    for (std::uint32_t key = 'A'; key <= 'Z'; ++key) EXPECT_TRUE(seen.count(key)) << char(key);
    for (std::uint32_t key = '0'; key <= '9'; ++key) EXPECT_TRUE(seen.count(key)) << char(key);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeyboardLayoutTest, ::testing::Values("us", "fr", "de", "ru"));

struct KeyCase {
    const char* layout;
    std::uint32_t vk;
    std::uint32_t scan;
    const char16_t* text;
};

TEST(KeyboardLayoutCasesTest, VirtualKeysScanCodesAndTextsFollowTheLayout) {
    const KeyCase cases[] = {
        {"us", 'A', 0x1E, u"A"},
        {"us", 'Q', 0x10, u"Q"},
        {"us", '1', 0x02, u"1"},
        {"us", vk::kOem2, 0x35, u"/"},
        {"us", vk::kOem3, 0x29, u"`"},
        {"us", vk::kSpace, 0x39, u" "},
        {"fr", 'A', 0x10, u"A"},
        {"fr", 'Q', 0x1E, u"Q"},
        {"fr", 'Z', 0x11, u"Z"},
        {"fr", 'W', 0x2C, u"W"},
        {"fr", 'M', 0x27, u"M"},
        {"fr", '2', 0x03, u"\u00C9"},  // é, upper-cased
        {"fr", '1', 0x02, u"&"},
        {"fr", vk::kOemComma, 0x32, u","},
        {"fr", vk::kOem1, 0x33, u";"},
        {"de", 'Z', 0x15, u"Z"},
        {"de", 'Y', 0x2C, u"Y"},
        {"de", vk::kOemMinus, 0x35, u"-"},
        {"de", vk::kOemComma, 0x33, u","},
        {"de", vk::kOem2, 0x0C, u"\u00DF"},  // sharp s has no capital of its own here
        {"ru", 'F', 0x21, u"\u0410"},        // Cyrillic keys keep their US virtual keys
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " vk " + std::to_string(c.vk));
        const auto layout = KeyboardLayout::FromNames(c.layout);
        EXPECT_EQ(layout->VirtualKeyToScanCode(c.vk), c.scan);
        EXPECT_EQ(layout->ScanCodeToVirtualKey(c.scan), c.vk);
        EXPECT_EQ(layout->VirtualKeyText(c.vk), c.text);
    }
}

TEST(KeyboardLayoutCasesTest, DeadKeysGiveTheirAccent) {
    const auto fr = KeyboardLayout::FromNames("fr");
    EXPECT_EQ(fr->VirtualKeyText(fr->ScanCodeToVirtualKey(0x1A)), u"^");
    const auto de = KeyboardLayout::FromNames("de");
    EXPECT_EQ(de->VirtualKeyText(de->ScanCodeToVirtualKey(0x29)), u"^");
    EXPECT_EQ(de->VirtualKeyText(de->ScanCodeToVirtualKey(0x0D)), u"\u00B4");
}

TEST(KeyboardLayoutCasesTest, KeysOutsideTheMainBlockAreTheSameOnEveryLayout) {
    for (const char* name : {"us", "fr"}) {
        const auto layout = KeyboardLayout::FromNames(name);
        EXPECT_EQ(layout->VirtualKeyToScanCode(vk::kReturn), 0x1Cu);
        EXPECT_EQ(layout->VirtualKeyToScanCode(vk::kF1 + 11), 0x58u);
        EXPECT_EQ(layout->VirtualKeyToScanCode(vk::kShift), 0x2Au);
        EXPECT_EQ(layout->VirtualKeyToScanCode(vk::kLeft), 0x4Bu) << "without the E0 prefix";
        EXPECT_EQ(layout->ScanCodeToVirtualKey(0xE04B), vk::kLeft);
        EXPECT_EQ(layout->ScanCodeToVirtualKey(0x1D), vk::kLControl);
        EXPECT_EQ(layout->ScanCodeToVirtualKey(0xE01D), vk::kRControl);
        EXPECT_EQ(layout->VirtualKeyToScanCode(vk::kVolumeMute), 0u);
        EXPECT_EQ(layout->VirtualKeyText(vk::kVolumeMute), u"");
        EXPECT_EQ(layout->VirtualKeyText(vk::kF1), u"");
    }
}

TEST(KeyboardLayoutCasesTest, ScanCodesAndEvdevCodes) {
    EXPECT_EQ(KeyboardLayout::ScanCodeToEvdev(0x10), 16u);
    EXPECT_EQ(KeyboardLayout::ScanCodeToEvdev(0xE048), 103u);
    EXPECT_EQ(KeyboardLayout::EvdevToScanCode(103), 0xE048u);
    EXPECT_EQ(KeyboardLayout::EvdevToScanCode(30), 0x1Eu);
    EXPECT_EQ(KeyboardLayout::EvdevToScanCode(0), 0u);
    EXPECT_EQ(KeyboardLayout::EvdevToScanCode(240), 0u);
}

TEST(KeyboardLayoutCasesTest, TheCurrentLayoutIsTheOneSet) {
    KeyboardLayout::SetCurrent(KeyboardLayout::FromNames("fr"));
    EXPECT_EQ(KeyboardLayout::Current()->Name(), "fr");
    EXPECT_EQ(KeyboardLayout::Current()->VirtualKeyToScanCode('A'), 0x10u);
    KeyboardLayout::SetCurrent(nullptr);
    EXPECT_NE(KeyboardLayout::Current(), nullptr);
}

}  // namespace
