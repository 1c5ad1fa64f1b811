/*
 * Checks the URL, HTML and XML encoders by comparing whole output strings. Inputs are chosen where
 * two encoders differ or where the order of replacements shows. The source literals are UTF-8, so
 * the expected percent groups are the bytes of that encoding.
 */
#include "app/encodehelper.h"

#include <string>

#include <gtest/gtest.h>

namespace EncodeHelper = Kelmaride::Quorlex::EncodeHelper;

TEST(EncodeHelper, EmptyTextStaysEmpty)
{
    EXPECT_EQ(EncodeHelper::AnsiToUtf8(""), "");
    EXPECT_EQ(EncodeHelper::UrlEncode(""), "");
    EXPECT_EQ(EncodeHelper::UrlEncodeUtf8(""), "");
    EXPECT_EQ(EncodeHelper::HtmlEncode(""), "");
    EXPECT_EQ(EncodeHelper::XmlEncode(""), "");
}

TEST(EncodeHelper, UrlEncodeEscapesControlsHighBytesAndTheReservedNine)
{
    struct Case
    {
        std::string text;
        std::string expected;
    };
    // Printable punctuation and 0x7F pass unchanged, while controls, the blank and bytes from 0x80
    // up become two upper-case hex digits. The NUL case gives its length explicitly, because a
    // string built from a plain literal would end at the NUL.
    const Case cases[] = {
        {"http://h/p?q", "http://h/p?q"},
        {"-._~!$(),;@'\"\x7F", "-._~!$(),;@'\"\x7F"},
        {"#%=", "%23%25%3D"},
        {"*<>[]+&", "%2A%3C%3E%5B%5D%2B%26"},
        {"a b\t\r\n", "a%20b%09%0D%0A"},
        {std::string("\0\x21", 2), "%00!"},
        {"\x80\xFF", "%80%FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EncodeHelper::UrlEncode(c.text), c.expected);
    }
}

TEST(EncodeHelper, UrlEncodeUtf8GivesThreeGroupsPerChineseCharacter)
{
    // Each of these characters takes three bytes in UTF-8: 你 is E4 BD A0.
    EXPECT_EQ(EncodeHelper::UrlEncodeUtf8("你好"), "%E4%BD%A0%E5%A5%BD");
    EXPECT_EQ(EncodeHelper::UrlEncodeUtf8("a=你 b"), "a%3D%E4%BD%A0%20b");
}

TEST(EncodeHelper, HtmlKeepsQuotesXmlEscapesThem)
{
    const std::string text = "<a title='x' href=\"y\">&amp;</a>";
    EXPECT_EQ(EncodeHelper::HtmlEncode(text), "&lt;a title='x' href=\"y\"&gt;&amp;amp;&lt;/a&gt;");
    EXPECT_EQ(EncodeHelper::XmlEncode(text), "&lt;a title=&apos;x&apos; href=&quot;y&quot;&gt;&amp;amp;&lt;/a&gt;");
}

TEST(EncodeHelper, HtmlEncodeTwiceEscapesTheFirstPassAmpersands)
{
    // The first pass gives "a&lt;b &amp; 你"; the second escapes both ampersands again, so encoding
    // is not idempotent and must happen exactly once.
    EXPECT_EQ(EncodeHelper::HtmlEncode(EncodeHelper::HtmlEncode("a<b & 你")), "a&amp;lt;b &amp;amp; 你");
}

TEST(EncodeHelper, HtmlAttributeEncodeEscapesBothQuotesForEitherKindOfAttribute)
{
    EXPECT_EQ(EncodeHelper::HtmlAttributeEncode(""), "");
    EXPECT_EQ(EncodeHelper::HtmlAttributeEncode("<a title='x' href=\"y\">&amp; 你</a>"),
              "&lt;a title=&#39;x&#39; href=&quot;y&quot;&gt;&amp;amp; 你&lt;/a&gt;");
}
