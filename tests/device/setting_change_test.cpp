// SPDX-License-Identifier: MIT
// A button's function changed from outside the page: the same left-click rule as the page's
// menu, and what the slot then holds.
#include <gtest/gtest.h>

#include "device/setting_change.h"
#include "model/button_functions.h"

namespace {

using device::Setting;
using device::SettingChange;

// Builds a factory profile with exactly one left click, in the given slot. The slot is not
// range-checked, so it must be a valid index into the buttons.
model::ProfileSettings LeftClickOnlyOn(std::size_t slot) {
    model::ProfileSettings p;
    p.ResetToFactory();
    for (auto& b : p.buttons) {
        // Function 0 is off. Any factory left click is cleared first, or it would stand in for the
        // one placed below and the refusals would not show.
        if (b.function == model::kFunctionLeftClick) b.function = 0;
    }
    p.buttons[slot].function = model::kFunctionLeftClick;
    return p;
}

TEST(SettingChangeTest, OneLeftClickRemainsAmongTheButtonsTheMouseReads) {
    // A key combination packs its modifiers above the low byte and the key in it: Ctrl 0x01 and S
    // 0x16 give 0x0116.
    const int ctrlS = 0x01 << 8 | 0x16;
    const struct {
        std::size_t leftClickSlot;
        SettingChange change;
        bool fits;
    } cases[] = {
        {0, {Setting::kButtonFunction, 0, 0}, false},  // off for the last left click
        {0, {Setting::kKeyCombination, 0, ctrlS}, false},
        {0, {Setting::kButtonFunction, 0, 2}, false},
        {0, {Setting::kButtonFunction, 0, 1}, true},  // the left click again
        {0, {Setting::kButtonFunction, 1, 0}, true},  // another button
        {0, {Setting::kButtonFunction, 1, 1}, true},
        {12, {Setting::kButtonFunction, 0, 0}, true},  // slots 12-15 count
        {15, {Setting::kKeyCombination, 0, ctrlS}, true},
        {16, {Setting::kButtonFunction, 0, 0}, false},  // slots 16 and 17 do not
        // Only catalogue codes that take nothing besides the code, on buttons 1-12.
        {12, {Setting::kButtonFunction, 0, 15}, false},
        {12, {Setting::kButtonFunction, 0, model::kFunctionKeyCombo}, false},
        {12, {Setting::kButtonFunction, 0, model::kFunctionMacro}, false},
        {12, {Setting::kButtonFunction, 0, 256 + 2}, false},
        {12, {Setting::kButtonFunction, 0, 39}, true},  // undo: no menu item, but a caption
        {12, {Setting::kButtonFunction, 12, 2}, false},
        {12, {Setting::kButtonFunction, -1, 2}, false},
        {12, {Setting::kKeyCombination, 0, 0}, false},  // no key and no modifier
        {12, {Setting::kKeyCombination, 0, 0x10 << 8 | 0x16}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.leftClickSlot << " " << c.change.stage << " " << c.change.value);
        // Each row gets a fresh profile, so none depends on the rows before it. The row with 256 +
        // 2 shows that the full int is judged, since its low byte alone would read as 2.
        EXPECT_EQ(c.change.FitsIn(LeftClickOnlyOn(c.leftClickSlot)), c.fits);
    }
}

TEST(SettingChangeTest, AKeyCombinationTakesTheSlotAndOnlyTheButtonsAreWritten) {
    model::ProfileSettings p;
    p.ResetToFactory();
    // Bits above the low byte are set beforehand, so the 0x3D expected below proves that the whole
    // key code is replaced.
    p.buttons[3].keyCode = 0xAABBCC04;
    const SettingChange keys{Setting::kKeyCombination, 3, 0x05 << 8 | 0x3D};  // ctrl+alt+f4
    ASSERT_TRUE(keys.FitsIn(p));
    // ApplyTo changes the profile in place and returns the sections that now need sending. FitsIn
    // is asked first, as ApplyTo is used here only on changes that fit.
    const model::SectionMarks marks = keys.ApplyTo(p);
    EXPECT_EQ(p.buttons[3].function, model::kFunctionKeyCombo);
    EXPECT_EQ(p.buttons[3].keyCode, 0x3Du);
    EXPECT_EQ(p.buttons[3].keyModifiers, 0x05);
    EXPECT_TRUE(marks.buttonsDirty);
    EXPECT_FALSE(marks.dpiDirty || marks.lightDirty || marks.rateDirty);

    // A plain function code replaces only the slot's function. The modifiers from the combination
    // stay behind it.
    const SettingChange copy{Setting::kButtonFunction, 3, 33};
    ASSERT_TRUE(copy.FitsIn(p));
    copy.ApplyTo(p);
    EXPECT_EQ(p.buttons[3].function, 33);
    EXPECT_EQ(p.buttons[3].keyModifiers, 0x05) << "kept for when the button takes it again";
}

// Both lookups must return the address of the table's own entry, so names and codes have to be
// unique: of two entries sharing one, at least one would fail here.
TEST(ButtonFunctionsTest, EveryEntryIsFoundByItsNameAndCode) {
    for (const model::ButtonFunctionEntry& entry : model::kButtonFunctions) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(model::ButtonFunctionNamed(entry.name), &entry);
        EXPECT_EQ(model::ButtonFunctionOf(entry.code), &entry);
    }
    EXPECT_EQ(model::ButtonFunctionNamed("Left-Click")->code, model::kFunctionLeftClick);
    // No match gives a null pointer, so a name from outside has to be checked before the result is
    // dereferenced.
    EXPECT_EQ(model::ButtonFunctionNamed("left_click"), nullptr);
    EXPECT_EQ(model::ButtonFunctionNamed(""), nullptr);
    EXPECT_EQ(model::ButtonFunctionOf(15), nullptr);
}

}  // namespace
