// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "os/text.h"

namespace {

TEST(Text, Utf8AndUtf16RoundTrip) {
    for (const char* s :
         {"", "Profile 1", "Mysz gamingowa", "\xE9\xBC\xA0\xE6\xA0\x87", "\xF0\x9F\x96\xB1"}) {
        EXPECT_EQ(os::Utf16ToUtf8(os::Utf8ToUtf16(s)), s) << s;
    }
    EXPECT_EQ(os::Utf8ToUtf16("\xF0\x9F\x96\xB1").size(), 2u);  // a surrogate pair
    EXPECT_EQ(os::Utf8ToUtf16("a\xFF"
                              "b"),
              u"a\uFFFDb");                                   // invalid bytes are replaced
    EXPECT_EQ(os::Utf8ToUtf16("\xE9\xBC"), u"\uFFFD\uFFFD");  // cut short
}

TEST(Text, NamesCompareWithoutCase) {
    struct Case {
        std::u16string a, b;
        bool equal;
    };
    const Case cases[] = {
        {u"Macro", u"mACRO", true},
        {u"\u00C9t\u00E9", u"\u00E9T\u00C9", true},
        {u"\u0141\u00F3d\u017A", u"\u0142\u00D3D\u0179", true},
        {u"\u0178", u"\u00FF", true},
        {u"\u0386\u03A9", u"\u03AC\u03C9", true},
        {u"\u0416", u"\u0436", true},
        {u"a", u"b", false},
        {u"\u00D7", u"\u00F7", false},
        {u"ab", u"abc", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(os::EqualsIgnoreCase(c.a, c.b), c.equal) << os::Utf16ToUtf8(c.a);
        // The folded form keys the sets that unique names are looked up in: it must agree.
        EXPECT_EQ(os::FoldCase(c.a) == os::FoldCase(c.b), c.equal) << os::Utf16ToUtf8(c.a);
    }
}

}  // namespace
