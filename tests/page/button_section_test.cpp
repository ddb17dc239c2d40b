// SPDX-License-Identifier: MIT
#include "page/button_section.h"

#include <gtest/gtest.h>

#include <set>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "model/profile_store.h"
#include "os/keyboard_layout.h"
#include "page/button_functions.h"
#include "tests/page/page_fixture.h"

namespace {

using testing_support::PageTest;

// The first loop checks the catalogue against itself. A name can give just one code, so it also
// fails if two entries with different codes share a menu item. The table after it covers names
// that the catalogue doesn't list in that form: other letter case, unknown endings and other
// prefixes.
TEST(ButtonFunctions, MenuItemsMapToTheirCodes) {
    for (const page::ButtonFunctionEntry& entry : page::kButtonFunctions) {
        // Such an entry has a code that no menu item reaches, so there is no name to look up.
        if (entry.menuItem == nullptr) continue;
        SCOPED_TRACE(entry.menuItem);
        EXPECT_EQ(page::FunctionOfMenuItem(entry.menuItem), entry.code);
    }
    // An empty optional means that the name is no button function at all. That differs from code
    // 1, the left click, which a name with the right prefix gets when the catalogue doesn't know
    // it.
    struct Case {
        const char* name;
        std::optional<std::uint8_t> code;
    };
    // The first three names are in mixed case and still give their codes, so the lookup ignores
    // case. The prefix is "rv_5" without a further underscore: "rv_5" alone gives 1, while the
    // shorter "rv_" gives nothing.
    const Case cases[] = {
        {"RV_5_SELECT_MACRO", 17},
        {"Rv_5_Shortcut", 16},
        {"rv_5_Volume_Down", 70},
        // Names the catalogue lacks but the button menus' prefix claims: the left click.
        {"rv_5_undo", 1},
        {"rv_5_click_", 1},
        {"rv_5", 1},
        {"RV_5_unknown", 1},
        // Codes without a menu item are reached by no name.
        {"rv_5_task_view", 1},
        // Names outside the button menus set nothing.
        {"rv_", std::nullopt},
        {"rv", std::nullopt},
        {"", std::nullopt},
        {"exit", std::nullopt},
        {"click", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(page::FunctionOfMenuItem(c.name), c.code);
    }
}

// A typo in the menu skin would silently assign a left click.
TEST(ButtonFunctions, EveryItemOfTheMenuSkinIsInTheCatalogue) {
    // The folder and the relative path are joined as they are, so VAROK_RES_DIR has to end with a
    // separator.
    std::ifstream file(std::string(VAROK_RES_DIR) + "RV/RV_5/rv_5_menu.xml");
    ASSERT_TRUE(file) << "menu skin missing";
    // The extra parentheses around the first iterator are needed. Without them the line would
    // declare a function called skin instead of a string.
    const std::string skin((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The group takes the attribute's value up to the closing quote, and just values that start
    // with rv_5, so other named elements of the skin are passed over.
    const std::regex item("name=\"(rv_5[^\"]*)\"");
    int items = 0;
    // The iterator refers to both skin and item, so they have to be named variables that outlive
    // the loop. A default-constructed iterator marks the end.
    for (auto it = std::sregex_iterator(skin.begin(), skin.end(), item);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        SCOPED_TRACE(name);
        // The names are compared directly and with their case. FunctionOfMenuItem would be no use
        // here, because it answers 1 for a misspelt rv_5 name instead of reporting it.
        bool listed = false;
        for (const page::ButtonFunctionEntry& entry : page::kButtonFunctions)
            listed = listed || (entry.menuItem != nullptr && name == entry.menuItem);
        EXPECT_TRUE(listed);
        ++items;
    }
    // If the pattern matched nothing, the loop would pass without checking anything; the count
    // rules that out. It has to change along with the number of items in the menu skin.
    EXPECT_EQ(items, 52);
}

TEST(ButtonFunctions, CaptionKeysByCode) {
    struct Case {
        // An int, so that the trace prints a number; a std::uint8_t would be printed as a
        // character. It is cast back for the call, and the values fit, 255 being the largest.
        int code;
        const char* key;
    };
    const Case cases[] = {
        {0, "button_off_text"},
        {1, "left_click_text"},
        {14, "titl_right_text"},
        {39, "undo_text"},
        {51, "task_view_text"},
        {54, "profile_cycle_text"},
        {55, "profile_up_text"},
        {56, "profile_down_text"},
        {67, "previous_track_text"},
        {89, "my_computer_text"},
        // Composed captions have no key of their own.
        {16, ""},
        {17, ""},
        // Outside the catalogue.
        {15, ""},
        {18, ""},
        {47, ""},
        {90, ""},
        {100, ""},
        {255, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(page::CaptionKeyOf(static_cast<std::uint8_t>(c.code)), c.key);
    }
}

// Going by the captions expected below, modifier bits 0x01, 0x02, 0x04 and 0x08 show as Ctrl,
// Shift, Alt and Super, in that order. KeyCombo(0x03, 0x16) therefore reads "Ctrl+Shift+S".
model::ButtonSlot KeyCombo(std::uint8_t modifiers, std::uint32_t keyCode) {
    model::ButtonSlot slot;
    slot.function = model::kFunctionKeyCombo;
    slot.keyModifiers = modifiers;
    slot.keyCode = keyCode;
    return slot;
}

model::ButtonSlot Macro(std::u16string_view name) {
    model::ButtonSlot slot;
    slot.function = model::kFunctionMacro;
    model::SetFixedText(slot.macroName, name);
    return slot;
}

model::ButtonSlot Code(std::uint8_t function) {
    model::ButtonSlot slot;
    slot.function = function;
    return slot;
}

// A test calls StartWith once and reads the captions. SetSlot then changes a slot of the running
// page.
class ButtonPageTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        // Letter keys are named by the layout; pin one so that S reads "S".
        os::KeyboardLayout::SetCurrent(os::KeyboardLayout::FromNames("us"));
    }
    // The layout is shared by the whole process, so it is cleared for later tests. The base class
    // goes first, which keeps the pinned layout in place during its teardown.
    void TearDown() override {
        PageTest::TearDown();
        os::KeyboardLayout::SetCurrent(nullptr);
    }
    // Slots count from 0 and control names from 1: slot 0 is shown by rv_5_btn_key_1.
    ui::CControlUI* Caption(int k) { return Find(page::Numbered("rv_5_btn_key_%d", k + 1)); }
    // Starts the page on a store of one factory profile whose slots `edit` changes.
    template <class Edit>
    void StartWith(Edit edit) {
        model::ProfileList list;
        auto profile = std::make_unique<model::ProfileSettings>();
        profile->ResetToFactory();
        profile->SetName(u"Stored");
        // This has to follow ResetToFactory, which would otherwise overwrite the changes.
        edit(*profile);
        list.push_back(std::move(profile));
        // The store has to be written before Started, since the page takes its profile from there.
        // A failed ASSERT leaves just this helper, and the calling test goes on.
        ASSERT_TRUE(model::ProfileStore(DataFolder()).SaveStore(list, model::StoreHeader{}));
        Started();
    }
    void SetSlot(int k, const model::ButtonSlot& slot) {
        {
            // The inner block ends the lock after the write, so RefreshPage runs with the mutex
            // free.
            std::lock_guard lock(hub_->State().mutex);
            hub_->State().current->buttons[static_cast<std::size_t>(k)] = slot;
        }
        page_->RefreshPage();
    }
};

TEST_F(ButtonPageTest, FactoryCaptionsOfAllEighteenButtons) {
    StartWith([](model::ProfileSettings&) {});
    const char* const keys[18] = {"left_click_text", "right_click_text", "wheel_click_text",
                                  "backward_text",   "forward_text",     "button_off_text",
                                  "button_off_text", "button_off_text",  "button_off_text",
                                  "dpi_cycle_text",  "button_off_text",  "button_off_text",
                                  "button_off_text", "button_off_text",  "button_off_text",
                                  "button_off_text", "scroll_up_text",   "scroll_down_text"};
    for (int k = 0; k < 18; ++k) {
        SCOPED_TRACE(k);
        ui::CControlUI* caption = Caption(k);
        ASSERT_NE(caption, nullptr);
        // A caption for a catalogue code holds a text key and follows the language. One for a key
        // combination or a macro holds finished text.
        EXPECT_TRUE(caption->IsResourceText());
        EXPECT_EQ(caption->GetTextKey(), keys[k]);
    }
    EXPECT_EQ(Caption(0)->GetText(), "Left click");
    EXPECT_EQ(Caption(9)->GetText(), "DPI cycle");
    EXPECT_EQ(Caption(17)->GetText(), "Scroll down");
}

// Ten captions say "Disabled": assistive tools tell them apart by the button's number, the
// one its badge shows.
TEST_F(ButtonPageTest, EachCaptionIsNamedByItsButtonAndFunction) {
    // One key combination is added so that a composed caption is checked beside the catalogue's.
    StartWith([](model::ProfileSettings& p) { p.buttons[5] = KeyCombo(0x01, 0x52); });
    std::set<std::string> names;
    for (int k = 0; k < 18; ++k) {
        SCOPED_TRACE(k);
        const std::string name = Caption(k)->GetAccessibleName();
        EXPECT_EQ(name, "Button " + std::to_string(k + 1) + ": " + Caption(k)->GetText());
        names.insert(name);
    }
    // The set drops duplicates, so 18 entries mean that no two buttons share a name.
    EXPECT_EQ(names.size(), 18u);
    EXPECT_EQ(Caption(4)->GetAccessibleName(), "Button 5: Forward");
    EXPECT_EQ(Caption(5)->GetAccessibleName(), "Button 6: Ctrl+Up arrow");
}

TEST_F(ButtonPageTest, StoredSlotsShowTheirCaptions) {
    // The fill overwrites the whole field, including the place of the terminator, so nothing
    // inside it marks the end of the name.
    model::ButtonSlot unterminated = Macro(u"");
    unterminated.macroName.fill(u'x');
    struct Case {
        int k;
        model::ButtonSlot slot;
        // This stays true for codes 15 and 100, which have no caption: they show an empty language
        // text, not an empty composed one.
        bool languageText;
        std::string shown;
    };
    // In the "Super+A" case, 0xFFFFFF04 is cut to its low byte 0x04, the key A. Of the modifiers
    // 0x18, the bit 0x08 gives Super and 0x10 is dropped. A key code of 0 leaves the modifiers
    // with a trailing plus, as in "Alt+".
    const Case cases[] = {
        {1, Code(39), true, "Undo"},
        {2, Code(51), true, "Task view"},
        {3, Code(15), true, ""},
        {4, Code(100), true, ""},
        {5, KeyCombo(0x03, 0x16), false, "Ctrl+Shift+S"},
        {6, KeyCombo(0x04, 0), false, "Alt+"},
        {7, KeyCombo(0x0F, 0x3A), false, "Ctrl+Shift+Alt+Super+F1"},
        {8, KeyCombo(0, 0x52), false, "Up arrow"},
        // Only the low byte of keyCode is the key; unknown modifier bits show nothing.
        {9, KeyCombo(0x18, 0xFFFFFF04), false, "Super+A"},
        {10, Macro(u"Reload"), false, "Macro: Reload"},
        {11, Macro(u"Łuk ✓"), false, "Macro: Łuk ✓"},
        // Slots that no menu reaches still follow their stored codes.
        {12, Code(54), true, "Profile cycle"},
        {13, KeyCombo(0x01, 0x06), false, "Ctrl+C"},
        {14, Macro(u"Burst"), false, "Macro: Burst"},
        // A damaged record without the terminator shows the field and no byte beyond it.
        {15, unterminated, false, "Macro: " + std::string(24, 'x')},
    };
    StartWith([&](model::ProfileSettings& p) {
        for (const Case& c : cases) p.buttons[static_cast<std::size_t>(c.k)] = c.slot;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(Caption(c.k)->IsResourceText(), c.languageText);
        EXPECT_EQ(Caption(c.k)->GetText(), c.shown);
    }
    // Slot 0 is not in the table and has to keep its factory caption.
    EXPECT_EQ(Caption(0)->GetText(), "Left click");
}

TEST_F(ButtonPageTest, ACatalogueCodeAfterAMacroReturnsToLanguageText) {
    StartWith([](model::ProfileSettings& p) { p.buttons[4] = Macro(u"Reload"); });
    ASSERT_EQ(Caption(4)->GetText(), "Macro: Reload");

    SetSlot(4, Code(0));
    EXPECT_TRUE(Caption(4)->IsResourceText());
    EXPECT_EQ(Caption(4)->GetTextKey(), "button_off_text");
    EXPECT_EQ(Caption(4)->GetText(), "Disabled");

    // The caption goes from language text to composed text and back, so neither form may leave its
    // mark on the next.
    SetSlot(4, KeyCombo(0x02, 0x16));
    EXPECT_FALSE(Caption(4)->IsResourceText());
    EXPECT_EQ(Caption(4)->GetText(), "Shift+S");
    SetSlot(4, Code(1));
    EXPECT_EQ(Caption(4)->GetText(), "Left click");
}

TEST_F(ButtonPageTest, ALanguageChangeRebuildsComposedCaptions) {
    StartWith([](model::ProfileSettings& p) {
        p.buttons[5] = KeyCombo(0x01, 0x52);
        p.buttons[6] = Macro(u"Reload");
    });
    ASSERT_EQ(Caption(5)->GetText(), "Ctrl+Up arrow");

    ui::CResourceManager* resources = ui::CResourceManager::GetInstance();
    ASSERT_TRUE(resources->LoadLanguage("lan/PL.xml"));
    resources->ReloadText();
    // Composed captions have no text key that a reload could follow, so the page has to build them
    // again. The key's name and the word for macro are translated, while the macro's own name
    // stays "Reload".
    page_->RefreshPage();
    EXPECT_EQ(Caption(0)->GetText(), "Lewy klik");
    EXPECT_EQ(Caption(5)->GetText(), "Ctrl+Strzałka w górę");
    EXPECT_EQ(Caption(6)->GetText(), "Makro: Reload");
    // The names follow, the composed captions' as well as the catalogue's.
    EXPECT_EQ(Caption(0)->GetAccessibleName(), "Przycisk 1: Lewy klik");
    EXPECT_EQ(Caption(6)->GetAccessibleName(), "Przycisk 7: Makro: Reload");
}

}  // namespace
