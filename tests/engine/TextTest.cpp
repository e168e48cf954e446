/*
 * Checks conversion between UTF-16 and a UTF-8 that also carries unpaired surrogates, so that any
 * sequence of code units survives the round trip.
 */
#include <gtest/gtest.h>

#include "engine/Text.h"

using namespace engine;

TEST(TextTest, Utf8RoundTripIsLosslessForAnyCodeUnits) {
    const std::u16string cases[] = {
        u"plain ascii",
        u"\u00e9\u20ac\U0001F600",                           // valid text of 2, 3 and 4 bytes
        std::u16string{char16_t(0xD800)},                    // lone high surrogate
        std::u16string{u'a', char16_t(0xDC00), u'b'},        // lone low surrogate
        std::u16string{char16_t(0xDC00), char16_t(0xD800)},  // reversed pair
        std::u16string{u'\0', char16_t(0xFFFF)},
    };
    for (const auto& units : cases) {
        const auto bytes = ToUtf8(units);
        EXPECT_EQ(TryFromUtf8(bytes), units);
    }
    EXPECT_EQ(ToUtf8(u"\u00e9"), "\xC3\xA9");
    // The lone surrogate D800 is written as a plain three-byte sequence. Strict UTF-8 forbids
    // this, but replacing it would lose the original unit.
    EXPECT_EQ(ToUtf8(std::u16string{char16_t(0xD800)}), "\xED\xA0\x80");
}

// TryFromUtf8 gives no value for bad input, while FromUtf8 puts U+FFFD in place of the bad byte
// and keeps the rest.
TEST(TextTest, MalformedBytesAreRejectedOrReplaced) {
    EXPECT_FALSE(TryFromUtf8("\xC3").has_value());      // cut short
    EXPECT_FALSE(TryFromUtf8("\xC0\x80").has_value());  // overlong
    EXPECT_EQ(FromUtf8("a\xFF"), std::u16string(u"a\uFFFD"));
    EXPECT_TRUE(IsWellFormedUtf16(u"\U0001F600"));
    EXPECT_FALSE(IsWellFormedUtf16(std::u16string{char16_t(0xD800)}));
}
