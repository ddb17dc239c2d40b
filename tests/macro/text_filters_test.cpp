// SPDX-License-Identifier: MIT
#include "macro/text_filters.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFiltersTest, OnlyDigitsAndForTheSignedFilterMinusSignsStay) {
    struct Case {
        bool signedDigits;
        const char* typed;
        // The signed filter keeps a minus sign wherever it stands, so "1-2" and "--" pass
        // unchanged; the result need not be a valid number.
        const char* kept;  // nullptr: nothing removed, text and caret untouched
    } cases[] = {
        {false, "12", nullptr},
        {false, "12a", "12"},
        {false, "a1b2", "12"},
        {false, "-5", "5"},
        {false, "x", ""},
        {false,
         "4\xC3\xA9"
         "5",
         "45"},  // a letter of two UTF-8 bytes
        {true, "-12", nullptr},
        {true, "1-2", nullptr},
        {true, "--", nullptr},
        {true, "-1a", "-1"},
        {true, " 3", "3"},
    };
    for (const auto& c : cases) {
        std::string text = c.typed;
        // Starts away from the end of most texts, so the checks can tell a moved caret from an
        // untouched one. "a1b2" becomes "12" with the caret at 2, while "12" keeps its caret at 1.
        std::size_t caret = 1;
        const bool changed = c.signedDigits ? macro::FilterSignedDigits(text, caret)
                                            : macro::FilterDigits(text, caret);
        if (c.kept) {
            EXPECT_TRUE(changed) << c.typed;
            EXPECT_EQ(text, c.kept);
            // The caret is a byte offset into the filtered text, so it is 0 when nothing is left.
            EXPECT_EQ(caret, text.size()) << "caret at the end";
        } else {
            EXPECT_FALSE(changed) << c.typed;
            EXPECT_EQ(text, c.typed);
            EXPECT_EQ(caret, 1u) << "the edit is not touched";
        }
    }
}

}  // namespace
