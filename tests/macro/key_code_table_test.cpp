// SPDX-License-Identifier: MIT
#include "macro/key_code_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "os/trace.h"
#include "os/virtual_keys.h"

namespace {

namespace vk = os::vk;
using macro::UsageText;
using macro::VirtualKeyToUsage;

// A language that shows each key as "<key>" and records what was asked.
struct FakeLanguage {
    std::vector<std::string> asked;
    // The returned function captures `this`, so it must not outlive the FakeLanguage it came from.
    // It widens each key char by char, which gives correct text for ASCII keys alone.
    macro::TextLookup Lookup() {
        return [this](std::string_view key) {
            asked.emplace_back(key);
            return u"<" + std::u16string(key.begin(), key.end()) + u">";
        };
    }
};

class KeyCodeTableTest : public ::testing::Test {
  protected:
    // The tests hand out raw pointers from `get()`; these members keep the layouts alive until the
    // test ends.
    std::shared_ptr<const os::KeyboardLayout> us = os::KeyboardLayout::FromNames("us");
    std::shared_ptr<const os::KeyboardLayout> fr = os::KeyboardLayout::FromNames("fr");
    std::shared_ptr<const os::KeyboardLayout> de = os::KeyboardLayout::FromNames("de");
    FakeLanguage language;
};

TEST_F(KeyCodeTableTest, OnlyTheMainBlockRowsCarryScanCodes) {
    for (std::size_t i = 0; i < macro::kKeyCodeRows; ++i) {
        // Rows 0 to 65 must have a scan code and the rows after them must have zero. The message
        // counts from one, so index 65 is reported as row 66.
        EXPECT_EQ(macro::KeyCodeTable[i].scanCode != 0, i < 66) << "row " << i + 1;
    }
}

TEST_F(KeyCodeTableTest, VirtualKeysGiveTheirUsagesOnAUsLayout) {
    struct Case {
        std::uint32_t key;
        bool found;
        // Rows with `found` false expect 0 here, so a key without a usage must not leave a stray
        // byte in the result.
        std::uint8_t usage;
    } cases[] = {
        {'A', true, 0x04},
        {'Z', true, 0x1D},
        {'0', true, 0x27},
        {vk::kReturn, true, 0x28},
        {vk::kF1 + 11, true, 0x45},
        {vk::kNumpad0 + 6, true, 0x5E},
        {vk::kNumpad0 + 7, true, 0x5F},
        {vk::kOem8, true, 0x38},
        {vk::kOem2, true, 0x38},
        {vk::kSeparator, true, 0x58},
        {vk::kApps, true, 0x65},
        {vk::kLControl, true, 0xE0},
        {vk::kRWin, true, 0xE7},
        {0xF1, true, 0xF1},
        {0xF8, true, 0xF8},
        {vk::kMediaPlayPause, false, 0},
        {vk::kShift, false, 0},
        {0, false, 0},
    };
    for (const auto& c : cases) {
        const macro::KeyUsage u = VirtualKeyToUsage(c.key, us.get());
        EXPECT_EQ(u.found, c.found) << std::hex << c.key;
        EXPECT_EQ(u.usage, c.usage) << std::hex << c.key;
    }
}

// Goes from virtual key to usage and back to text with the same layout. On the French layout 'A'
// has scan code 0x10, the position of the US Q, so its usage is 0x14; asking for the text of 0x14
// on that layout gives "A" again.
TEST_F(KeyCodeTableTest, KeysAreTranslatedByPositionAndShownAsTheLayoutTypesThem) {
    struct Case {
        const os::KeyboardLayout* layout;
        std::uint32_t key;
        std::uint8_t usage;
        const char16_t* text;
    } cases[] = {
        {us.get(), 'A', 0x04, u"A"},
        {fr.get(), 'A', 0x14, u"A"},  // the AZERTY A sits where QWERTY
                                      // has Q
        {fr.get(), 'Q', 0x04, u"Q"},
        {fr.get(), 'M', 0x33, u"M"},
        {fr.get(), '2', 0x1F, u"\u00C9"},
        {de.get(), 'Z', 0x1C, u"Z"},
        {de.get(), 'Y', 0x1D, u"Y"},
    };
    // Real keymaps compiled by libxkbcommon, not the built-in US fallback.
    ASSERT_EQ(fr->Name(), "fr");
    // These are ASSERTs because the French and German rows below would be compared with the wrong
    // keymap if another layout had been loaded.
    ASSERT_EQ(de->Name(), "de");
    EXPECT_EQ(fr->VirtualKeyToScanCode('A'), 0x10u) << "AZERTY A sits on the QWERTY Q key";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout->Name() + " " + std::to_string(c.key));
        const macro::KeyUsage u = VirtualKeyToUsage(c.key, c.layout);
        EXPECT_EQ(u.usage, c.usage);
        EXPECT_EQ(UsageText(u.usage, language.Lookup(), c.layout), c.text);
    }
    // The same usage 0x04 is "A" on the US layout, so the caption depends on the layout passed and
    // not on the byte alone.
    EXPECT_EQ(UsageText(0x04, language.Lookup(), fr.get()), u"Q");
    EXPECT_EQ(UsageText(0x2F, language.Lookup(), fr.get()), u"^") << "dead key, its accent";
    // Captions of character keys come from the layout; the language is consulted for none of the
    // keys above.
    EXPECT_TRUE(language.asked.empty());
}

// Leaves out the layout argument. 0x14 for 'A' shows that the French layout set here was used,
// since the US layout gives 0x04.
TEST_F(KeyCodeTableTest, TheCurrentLayoutIsUsedWhenNoneIsGiven) {
    os::KeyboardLayout::SetCurrent(fr);
    EXPECT_EQ(VirtualKeyToUsage('A').usage, 0x14);
    EXPECT_EQ(UsageText(0x14, language.Lookup()), u"A");
    // The current layout is shared by the whole process, so it is reset for later tests. The
    // checks above are EXPECTs, so a failure there still reaches this line.
    os::KeyboardLayout::SetCurrent(nullptr);
}

TEST_F(KeyCodeTableTest, NamedBytesTakeTheirLanguageText) {
    struct Case {
        std::uint8_t code;
        const char* key;  // nullptr: empty text and no lookup
    } cases[] = {
        {0x28, "key_Enter"}, {0x29, "key_Esc"},         {0x2A, "key_BackSpace"},
        {0x2C, "key_Space"}, {0x39, "key_Caplk"},       {0x3A, "key_F1"},
        {0x45, "key_F12"},   {0x46, "key_Print Scr"},   {0x4E, "key_Page Down"},
        {0x52, "key_Up"},    {0x58, "key_Num_Enter"},   {0x5E, "key_Num_6"},
        {0x62, "key_Num_0"}, {0x63, "key_Num_."},       {0x64, "key_\\"},
        {0x66, ""},          {0x82, "Sleep"},           {0x88, "Kana/Roma"},
        {0xDD, "`"},         {0xE0, "key_LCtrl"},       {0xE7, "key_RWin"},
        {0xF1, "L_Button"},  {0xF4, "Backward_Button"}, {0xF5, "Forward_Button"},
        {0x32, nullptr},     {0xE9, nullptr},           {0x00, nullptr},
        {0x03, nullptr},     {0x69, nullptr},           {0xF0, nullptr},
        {0xF6, nullptr},
    };
    for (const auto& c : cases) {
        // The fixture's language is shared by all rows; without this, the one-element comparison
        // below would fail from the second lookup on.
        language.asked.clear();
        const std::u16string text = UsageText(c.code, language.Lookup(), us.get());
        if (c.key) {
            EXPECT_EQ(text, u"<" + std::u16string(c.key, c.key + std::strlen(c.key)) + u">")
                << std::hex << int(c.code);
            // Exactly one lookup is allowed, with the key spelled as in the table: 0x28 asks for
            // "key_Enter" once and shows "<key_Enter>".
            EXPECT_EQ(language.asked, std::vector<std::string>{c.key});
        } else {
            EXPECT_EQ(text, u"") << std::hex << int(c.code);
            EXPECT_TRUE(language.asked.empty()) << std::hex << int(c.code);
        }
    }
}

TEST_F(KeyCodeTableTest, VirtualKeyTextsOfNamedKeys) {
    EXPECT_EQ(macro::VirtualKeyText(vk::kSeparator, language.Lookup(), us.get()),
              u"<key_Num_Enter>");
    // VirtualKeyToUsage finds no usage for the plain Shift key, yet it has a text here, that of
    // the left Shift.
    EXPECT_EQ(macro::VirtualKeyText(vk::kShift, language.Lookup(), us.get()), u"<key_LShift>");
    EXPECT_EQ(macro::VirtualKeyText(vk::kOemAttn, language.Lookup(), us.get()), u"<key_Caplk>");
    EXPECT_EQ(macro::VirtualKeyText(vk::kPrint, language.Lookup(), us.get()), u"<key_Print Scr>");
    // No angle brackets, so this text came from the layout and not from the language.
    EXPECT_EQ(macro::VirtualKeyText(vk::kOem4, language.Lookup(), us.get()), u"[");
    EXPECT_EQ(macro::VirtualKeyText(vk::kMediaPlayPause, language.Lookup(), us.get()), u"");
}

// The texts shown are those of keys just captured or recorded: the trace must not log them.
TEST_F(KeyCodeTableTest, NoKeyOrTextIsTraced) {
    std::vector<std::string> traces;
    // The sink refers to the local vector, so it must be removed before the test returns.
    os::SetTraceSink([&](const std::string& t) { traces.push_back(t); });
    UsageText(0x04, language.Lookup(), fr.get());
    VirtualKeyToUsage('A', fr.get());
    os::SetTraceSink(nullptr);
    // `traces.front()` is evaluated just when the check fails, that is when there is at least one
    // trace, so an empty vector is not a problem here.
    EXPECT_TRUE(traces.empty()) << traces.front();
}

}  // namespace
