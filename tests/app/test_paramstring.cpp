/*
 * Pins three text substitutions with tables of inputs and expected results: ReplaceAll swaps one
 * substring for another, Format fills numbered placeholders, and Sprintf fills "%s" from left to
 * right. They share one rule: text that has been put in is not scanned again, so a value that
 * looks like a placeholder appears literally. Syntax they do not recognise is copied unchanged.
 */
#include "app/paramstring.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/text.h"

using Kelmaride::Language::ParamString;
using Kelmaride::Platform::Utf16ToUtf8;

TEST(ParamString, ReplaceAllScansLeftToRightWithoutRescanning)
{
    struct Case
    {
        std::u16string source;
        std::u16string find;
        std::u16string replacement;
        std::u16string expected;
    };
    // A match consumes its characters before the scan goes on: in "aaa" the first two become "b"
    // and the last "a" stays, giving "ba". An empty find leaves the source as it is, since it
    // would otherwise match at every position.
    const Case cases[] = {
        {u"a,b,,c", u",", u"; ", u"a; b; ; c"},
        {u"aaaa", u"aa", u"b", u"bb"},
        {u"aaa", u"aa", u"b", u"ba"},
        {u"ab", u"a", u"aa", u"aab"}, // the replacement holds find: not replaced again
        {u"访客(0)访客", u"访客", u"", u"(0)"},
        {u"abc", u"x", u"y", u"abc"},
        {u"abc", u"", u"y", u"abc"},
        {u"", u"a", u"y", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.source + u" / " + c.find));
        EXPECT_EQ(ParamString::ReplaceAll(c.source, c.find, c.replacement), c.expected);
    }
}

TEST(ParamString, FormatFillsEachPlaceholderInOnePassOverTheText)
{
    struct Case
    {
        const char* name;
        std::u16string text;
        // An empty initialiser leaves a Value absent, which differs from an empty string: absent
        // keeps "(0)" in the text, empty removes it.
        ParamString::Value p0, p1, p2, p3;
        std::u16string expected;
    };
    // Replacing (0) and then (1) in separate passes would turn "(0) and (1)" with "x(1)" and "y"
    // into "xy and y"; the single pass gives "x(1) and y". In "((0))" the outer parentheses are
    // copied and the inner placeholder is filled, giving "(3)".
    const Case cases[] = {
        {"all four", u"(3)(2)(1)(0)", u"a", u"b", u"c", u"d", u"dcba"},
        {"repeated placeholder", u"(0)=(0)", u"x", {}, {}, {}, u"x=x"},
        {"a value is not scanned again", u"(0) and (1)", u"x(1)", u"y", {}, {}, u"x(1) and y"},
        {"a name holding the next placeholder", u"客服(0)拒绝接受访客(1)的转接", u"Bo(1)", u"Ann", {}, {},
         u"客服Bo(1)拒绝接受访客Ann的转接"},
        {"p1 brings (0) in", u"(1)", u"A", u"(0)", {}, {}, u"(0)"},
        {"an empty value removes its placeholder", u"您确定要关闭客服(0)吗？", u"", {}, {}, {}, u"您确定要关闭客服吗？"},
        {"empty p0, p1 given", u"(0)-(1)", u"", u"B", {}, {}, u"-B"},
        {"an absent value leaves its placeholder", u"(0)-(1)", {}, u"B", {}, {}, u"(0)-B"},
        {"a placeholder beyond the values given", u"(0) of (1)", u"x", {}, {}, {}, u"x of (1)"},
        {"parentheses around a placeholder", u"等待我评估的访客((0))个", u"3", {}, {}, {}, u"等待我评估的访客(3)个"},
        {"not a placeholder", u"(4) (a) 0) (0 (", u"x", u"x", u"x", u"x", u"(4) (a) 0) (0 ("},
        {"at the very end", u"a(0", u"x", {}, {}, {}, u"a(0"},
        {"Chinese text", u"访客(0)已离开", u"张三", {}, {}, {}, u"访客张三已离开"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParamString::Format(c.text, c.p0, c.p1, c.p2, c.p3), c.expected);
    }
}

TEST(ParamString, SprintfSubstitutesUpToFourPercentSAndCopiesTheRest)
{
    struct Case
    {
        const char* name;
        std::u16string format;
        // These are plain strings, so an empty one still counts as given and uses up its "%s".
        std::u16string a1, a2, a3, a4;
        std::u16string expected;
    };
    // Pairs are read from the left: in "%%%s" the first two characters print "%" and the remaining
    // "%s" takes the argument, giving "%A".
    const Case cases[] = {
        {"in order", u"%s发送给%s", u"A", u"B", u"", u"", u"A发送给B"},
        {"a fifth stays", u"%s%s%s%s%s", u"1", u"2", u"3", u"4", u"1234%s"},
        {"empty arguments count", u"[%s][%s]", u"", u"x", u"", u"", u"[][x]"},
        {"other conversions", u"%d %ls %S %", u"A", u"", u"", u"", u"%d %ls %S %"},
        {"percent percent prints one", u"100%% %%s", u"A", u"", u"", u"", u"100% %s"},
        {"percent before %s", u"%%%s", u"A", u"", u"", u"", u"%A"},
        {"arguments are not rescanned", u"%s-%s", u"%s", u"B", u"", u"", u"%s-B"},
        {"no conversion", u"plain", u"A", u"B", u"C", u"D", u"plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParamString::Sprintf(c.format, c.a1, c.a2, c.a3, c.a4), c.expected);
    }
}

// A format from a language file is data: "%n", "%x" and huge widths must neither write, read nor allocate.
TEST(ParamString, SprintfTreatsAHostileFormatAsText)
{
    // Just the bare "%s" takes the argument. A width between the percent sign and the "s" makes
    // the sequence ordinary text.
    EXPECT_EQ(ParamString::Sprintf(u"%n%n%s%x%999999s", u"A"), u"%n%nA%x%999999s");
    EXPECT_EQ(ParamString::Sprintf(u"%2147483647s%*s%.*s%p%", u"", u"", u"", u""), u"%2147483647s%*s%.*s%p%");
    EXPECT_EQ(ParamString::Sprintf(u"%", u"A"), u"%");
}
