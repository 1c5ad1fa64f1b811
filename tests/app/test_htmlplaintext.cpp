#include "app/htmlplaintext.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/text.h"

namespace HtmlPlainText = Kelmaride::Quorlex::HtmlPlainText;
using Kelmaride::Platform::Utf8ToUtf16;

namespace {

constexpr std::size_t kNoBound = std::u16string::npos;

std::u16string Read(const std::string& html, std::size_t maxLength = kNoBound)
{
    return HtmlPlainText::Read(Utf8ToUtf16(html), maxLength);
}

// The words a page shows and its line breaks; nothing else of the markup.
TEST(HtmlPlainText, KeepsTheWordsAndLineBreaksAPageShows)
{
    const struct
    {
        std::string html;
        std::string text;
    } cases[] = {
        {"<p><b>Dear</b>  Ann,</p>\n<div> line&nbsp;&nbsp;one<br>line\ttwo </div>", "Dear Ann,\nline  one\nline two"},
        {"<ul><li>first<ul><li>inner</li></ul></li><li>second</li></ul>", "first\ninner\nsecond"},
        {"<table><tr><th>名称</th><td>手机</td></tr><tr><td>2</td></tr></table>", "名称\n手机\n2"},
        {"a<br><br>b<br></p><p>c</p><br>d", "a\n\nb\nc\n\nd"},
        {"a</br>b", "a\nb"},
        {"<div><div></div><p></p></div>x<div></div>", "x"},
        // Preformatted text keeps its blanks and line ends; HTML drops the line end right after some.
        {"a<pre>\n  x &lt; 1\r\n\ty</pre>b", "a\n  x < 1\n\ty\nb"},
        {"<xmp>\n<b>&amp;</b></xmp><listing>\r\nl</listing>", "\n<b>&amp;</b>\nl"},
        {"Note:<textarea>\nt &amp; u</textarea><br>next<textarea>v</textarea><b></b><br>w", "Note:\nt & u\nnext\nv\nw"},
        {"a<plaintext></plaintext><b>  b", "a\n</plaintext><b>  b"},
        // References, known or not; a no-break space as a blank.
        {"&lt;&gt;&amp;&quot;&apos;&copy;&hellip;&#65;&#x1F600;&#0;&#xD800;&nosuch; &amp x&\u00a0y",
         "<>&\"'©…A😀\ufffd\ufffd&nosuch; &amp x& y"},
        // What a page does not show as text.
        {"<head><title>T</title><style>p{}</style><meta charset=utf-8></head><!--StartFragment-->a"
         "<script>if (a<b) x='</scrip'</script><noscript>n</noscript><template><p>t<template>u</template>v</p>"
         "</template>b<!--> c<!---> d<!DOCTYPE html><?xml x?></ >e<img src=x.png alt=pic>\ufffc",
         "ab c de"},
        // Attributes, whatever they hold, and tags that the markup ends in.
        {"<a href='x>y' title=\"<p>\" data-x=a>link</a> <span =x>z</span>", "link z"},
        {"1 < 2 <3 a<", "1 < 2 <3 a<"},
        {"a<b class='x>never closed", "a"},
        {"a<script>never closed", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.html), Utf8ToUtf16(c.text)) << c.html;
}

// The reading stops at the bound, never within a character; deep or unclosed markup of any size gives
// its text.
TEST(HtmlPlainText, StopsAtTheBoundAndReadsDeepMarkupWhole)
{
    EXPECT_EQ(Read("<p>abc</p><p>def</p>", 5), u"abc\nd");
    EXPECT_EQ(Read("ab😀c", 3), u"ab");
    EXPECT_EQ(Read("ab😀c", 4), u"ab😀");
    // A reference counts as the character it stands for, never as its markup.
    EXPECT_EQ(Read("ab&#x1F600;c", 3), u"ab");
    EXPECT_EQ(Read("ab&#x1F600;c", 4), u"ab😀");
    EXPECT_EQ(Read("ab&amp;c", 3), u"ab&");

    std::string nested;
    std::string unclosed;
    std::u16string expected;
    for (int i = 0; i < 20000; ++i) {
        nested += "<ul><li>" + std::to_string(i);
        unclosed += "<b>" + std::to_string(i) + " ";
        expected += (i > 0 ? u" " : u"") + Utf8ToUtf16(std::to_string(i));
    }
    const std::u16string lines = Read(nested);
    EXPECT_EQ(lines.substr(0, 8), u"0\n1\n2\n3\n");
    EXPECT_TRUE(lines.ends_with(u"\n19998\n19999"));
    EXPECT_EQ(Read(unclosed), expected);
    EXPECT_EQ(Read(unclosed, 10), expected.substr(0, 10));
}

} // namespace
