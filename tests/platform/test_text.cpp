/*
 * Pins down the text helpers: conversion between UTF-8 and UTF-16, lengths and prefixes counted in
 * UTF-16 units, trimming, strict number parsing, and comparison and search that fold ASCII case at
 * most. Most checks are tables of input and expected result, with the edge cases spelled out as
 * raw bytes.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

namespace P = Kelmaride::Platform;

TEST(Text, Utf8AndUtf16RoundTrip)
{
    for (const std::string s : {"", "abc", "在线客服", "emoji \xF0\x9F\x98\x80 end", "\xC3\xA9t\xC3\xA9"}) {
        EXPECT_EQ(P::Utf16ToUtf8(P::Utf8ToUtf16(s)), s) << s;
    }
    EXPECT_EQ(P::Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string({0xD83D, 0xDE00}));
    // The string starts with three bytes of its own, which must survive: the call appends to what
    // is there and does not overwrite it.
    std::string grown = "\xEF\xBB\xBF";
    P::AppendUtf16ToUtf8(grown, u"在a\U0001F600");
    EXPECT_EQ(grown, "\xEF\xBB\xBF在a\xF0\x9F\x98\x80");
}

TEST(Text, BadUtf8AndLoneSurrogatesBecomeReplacementCharacters)
{
    // The literal is split because a hex escape takes every hex digit that follows, so "\xFFb"
    // would be read as one character.
    EXPECT_EQ(P::Utf8ToUtf16("a\xFF"
                             "b"),
              u"a\uFFFDb");
    // Each undecodable byte gives its own U+FFFD, so these two bytes of a three-byte sequence give
    // two, not one for the whole sequence.
    EXPECT_EQ(P::Utf8ToUtf16("\xE5\x9C"), u"\uFFFD\uFFFD"); // cut short at the end
    EXPECT_EQ(P::Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD"); // overlong "/"
    EXPECT_EQ(P::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    // A low surrogate alone, and a high one before a letter.
    EXPECT_EQ(P::Utf16ToUtf8(std::u16string({0xDC00, u'a', 0xD83D, u'b'})), "\xEF\xBF\xBD" "a\xEF\xBF\xBD" "b");
}

TEST(Text, Utf16LengthAndPrefix)
{
    // Units, not bytes or characters: 1 for "a", 1 for the Chinese character and 2 for the emoji's
    // surrogate pair make 4.
    EXPECT_EQ(P::Utf16Length("a在\xF0\x9F\x98\x80"), 4u);
    EXPECT_EQ(P::Utf8PrefixByUtf16Units("a在b", 2), "a在");
    // A surrogate pair is never split.
    EXPECT_EQ(P::Utf8PrefixByUtf16Units("a\xF0\x9F\x98\x80", 2), "a");
    // A limit beyond the end returns the whole text.
    EXPECT_EQ(P::Utf8PrefixByUtf16Units("abc", 10), "abc");
}

TEST(Text, TrimDropsBlanksAndControlCharacters)
{
    EXPECT_EQ(P::Trim(" \t\r\n\x01 a b \x1F\n"), "a b");
    EXPECT_EQ(P::Trim("   "), "");
    EXPECT_EQ(P::TrimLeft("  a "), "a ");
    EXPECT_EQ(P::TrimRight("  a "), "  a");
    EXPECT_EQ(P::Trim(" 在线 "), "在线");
}

TEST(Text, TrimTypedDropsTheBlanksOfEveryScript)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"\xE3\x80\x80", ""},                                    // U+3000, a Chinese input method's blank
        {"\xC2\xA0", ""},                                        // U+00A0
        {"\xEF\xBB\xBF" "proxy" "\xE2\x80\x8A", "proxy"},        // U+FEFF, U+200A
        {"\xE2\x80\x80\xE2\x80\x83 \t10.0.0.1\xE3\x80\x80\r\n", "10.0.0.1"}, // U+2000, U+2003
        {"\xE2\x80\xAF\xE2\x81\x9F\xE1\x9A\x80\xC2\x85", ""},     // U+202F, U+205F, U+1680, U+0085
        {"\xE2\x80\xA8" "a\xE3\x80\x80" "b\xE2\x80\xA9", "a\xE3\x80\x80" "b"}, // inside stays
        {" 在线 ", "在线"},
        {"\xFF" " a ", "\xFF" " a"},                              // a bad byte is no blank
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::TrimTyped(c.text), c.expected) << c.text;
}

TEST(Text, StrToInt64DefTakesOnlyWholeDecimalNumbers)
{
    struct Case
    {
        const char* text;
        std::int64_t expected;
    };
    // With -1 as the default, one past the largest 64-bit value must give the default and not wrap
    // or clamp, as must blanks on either side, a second sign or trailing letters.
    const Case cases[] = {
        {"0", 0},
        {"-12", -12},
        {"+7", 7},
        {"9223372036854775807", 9223372036854775807LL},
        {"9223372036854775808", -1},
        {"", -1},
        {" 5", -1},
        {"5 ", -1},
        {"12abc", -1},
        {"0x10", -1},
        {"+", -1},
        {"+-3", -1},
        {"--3", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(P::StrToInt64Def(c.text, -1), c.expected) << '"' << c.text << '"';
    EXPECT_EQ(P::StrToIntDef("2147483648", 9), 9);
    // Written as a subtraction because 2147483648 does not fit an int, so the negated literal
    // would have a wider type.
    EXPECT_EQ(P::StrToIntDef("-2147483648", 9), -2147483647 - 1);
}

TEST(Text, SameTextIgnoresOnlyAsciiCase)
{
    EXPECT_TRUE(P::SameText("General", "GENERAL"));
    EXPECT_TRUE(P::SameText("", ""));
    EXPECT_FALSE(P::SameText("a", "ab"));
    EXPECT_FALSE(P::SameText("\xC3\xA9", "\xC3\x89")); // é and É are not folded
    // By raw bytes "a" (97) sorts after "A" (65); the negative result comes only from folding case
    // first and then comparing "c" with "D".
    EXPECT_LT(P::CompareText("abc", "ABD"), 0);
    EXPECT_GT(P::CompareText("b", "A"), 0);
}

TEST(Text, PosFindsNothingForAnEmptyNeedle)
{
    // Positions count from 1, which leaves 0 free to mean not found: "c" in "abc" is at 3.
    EXPECT_EQ(P::Pos("", "abc"), 0u);
    EXPECT_EQ(P::Pos("c", "abc"), 3u);
    EXPECT_EQ(P::Pos("x", "abc"), 0u);
    EXPECT_FALSE(P::Contains("abc", ""));
    EXPECT_TRUE(P::Contains("在线客服", "客服"));
}
