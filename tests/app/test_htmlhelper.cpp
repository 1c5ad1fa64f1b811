/*
 * Compares the markup built by HtmlHelper with exact strings and then asks HtmlSafety::Problem
 * about it, where an empty result means no objection. The tables cover plain text turned into
 * HTML, the way back, styled spans and links. One test checks the safety checker itself against
 * known bad and good markup, since the others lean on it. The last test feeds a hostile corpus to
 * the builders.
 */
#include "app/htmlhelper.h"

#include <string>

#include <gtest/gtest.h>

#include "app/htmlsanitizer.h"
#include "platform/text.h"
#include "support/htmlsafety.h"

namespace HtmlHelper = Kelmaride::Quorlex::HtmlHelper;
namespace HtmlSanitizer = Kelmaride::Quorlex::HtmlSanitizer;
namespace Platform = Kelmaride::Platform;

namespace {

// The wrapper TextToHtml writes when it gets no font; the table below adds it, so its cases list
// only the body.
const std::string kSpan = "<span style='font-size:11pt;'>";
const std::string kSpanEnd = "</span>";

// Takes both parts already escaped, because they differ: an apostrophe in an address is %27 in the
// href but stays an apostrophe in the visible text.
std::string Linked(const std::string& href, const std::string& text)
{
    return "<a href='" + href + "' target='_blank'>" + text + "</a>";
}

// Brings UTF-16 results to UTF-8, so they can be compared with narrow literals and given to the
// safety checker.
std::string Narrow(const std::u16string& text)
{
    return Platform::Utf16ToUtf8(text);
}

std::u16string Wide(const std::string& text)
{
    return Platform::Utf8ToUtf16(text);
}

} // namespace

TEST(HtmlHelper, ReplaceAllReplacesLeftToRightWithoutRescanning)
{
    struct Case
    {
        std::string source, find, replacement, expected;
    };
    // In "aaa" the match at 0 gives "b" and the search goes on behind it, leaving one "a": "ba".
    // Replacing "." by ".." ends only because inserted text is not searched again. An empty search
    // string leaves the source as it is.
    const Case cases[] = {
        {"aaa", "aa", "b", "ba"}, {"a.b.c", ".", "..", "a..b..c"}, {"abab", "ab", "a", "aa"}, {"abc", "", "x", "abc"},
        {"", "a", "b", ""},       {"中文中", "中", "&", "&文&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " / " + c.find);
        EXPECT_EQ(HtmlHelper::ReplaceAll(c.source, c.find, c.replacement), c.expected);
    }
}

TEST(HtmlHelper, TextToHtmlEscapesBreaksLinksAndWraps)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string body;
    };
    // A link is followed by a tab, then by whatever ended it. A closing full stop or bracket falls
    // outside the link. Blanks and tabs at the start of a line become one no-break space each, so
    // " \t\tb\tc" gives three, while the tab between b and c stays. Schemes are matched in lower
    // case only.
    const Case cases[] = {
        {"less-than", "a<b", "a&lt;b"},
        {"escapes in order", "x & <y> z", "x&nbsp;&amp;&nbsp;&lt;y&gt;&nbsp;z"},
        {"line break and two blanks", "a\nb  c", "a<br/>b&nbsp;&nbsp;c"},
        {"tabs that start a line", "\ta\n \t\tb\tc", "&nbsp;a<br/>&nbsp;&nbsp;&nbsp;b\tc"},
        {"full stop stays outside", "see http://example.com.",
         "see&nbsp;" + Linked("http://example.com", "http://example.com") + "\t."},
        {"blank ends the link", "http://a.com/x?q=1 next",
         Linked("http://a.com/x?q=1", "http://a.com/x?q=1") + "\t&nbsp;next"},
        {"one trailing slash", "http://a.com/path/", Linked("http://a.com/path/", "http://a.com/path/") + "\t"},
        {"line break ends the link", "ftp://f.org\nhttps://s.org",
         Linked("ftp://f.org", "ftp://f.org") + "\t<br/>" + Linked("https://s.org", "https://s.org") + "\t"},
        {"capital scheme is no link", "HTTP://example.com", "HTTP://example.com"},
        {"mailto", "mailto:bob@example.com", Linked("mailto:bob@example.com", "mailto:bob@example.com") + "\t"},
        {"escaped ampersand in a link", "http://a.com/?x=1&y=2",
         Linked("http://a.com/?x=1&amp;y=2", "http://a.com/?x=1&amp;y=2") + "\t"},
        {"apostrophe in a link", "http://a.com/x'onmouseover='alert(1)",
         Linked("http://a.com/x%27onmouseover=%27alert(1", "http://a.com/x'onmouseover='alert(1") + "\t)"},
        {"quote in a link", "http://a.com/\"onclick=\"go",
         Linked("http://a.com/%22onclick=%22go", "http://a.com/\"onclick=\"go") + "\t"},
        {"no text", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string html = HtmlHelper::TextToHtml(c.text);
        // The exact comparison pins the format; the safety check after it would still object if
        // someone changed both the code and the expected string to something harmful.
        EXPECT_EQ(html, kSpan + c.body + kSpanEnd);
        EXPECT_EQ(HtmlSafety::Problem(html), "");
    }
}

TEST(HtmlHelper, TextToHtmlStylesByTheFont)
{
    struct Case
    {
        bool bold, italic, underline, strikeOut;
        std::string tail;
    };
    // The tail has a fixed order: weight, style, decoration. Underline and strike-out share one
    // text-decoration, because in CSS a second declaration of the same property would replace the
    // first.
    const Case cases[] = {
        {false, false, false, false, ""},
        {true, false, false, false, "font-weight:bold;"},
        {false, true, false, false, "font-style:italic;"},
        {false, false, true, false, "text-decoration:underline;"},
        {false, false, false, true, "text-decoration:line-through;"},
        {true, true, true, true, "font-weight:bold;font-style:italic;text-decoration:underline line-through;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        HtmlHelper::TextAttributes font;
        font.sizePoints = 12;
        font.name = "宋体";
        // The three parts give #12AB0F: upper-case hex, with 0x0F padded to two digits. Without
        // the padding the colour would have five digits and be invalid.
        font.red = 0x12;
        font.green = 0xAB;
        font.blue = 0x0F;
        font.bold = c.bold;
        font.italic = c.italic;
        font.underline = c.underline;
        font.strikeOut = c.strikeOut;
        EXPECT_EQ(HtmlHelper::TextToHtml("a b", &font),
                  "<span style=';font-size:12pt;font-family:宋体;mso-ascii-theme-font:minor-fareast;color:#12AB0F;" +
                      c.tail + "'>a&nbsp;b</span>");
    }
}

TEST(HtmlHelper, FontNameCannotLeaveTheStyle)
{
    HtmlHelper::TextAttributes font;
    // The style sits in a single-quoted attribute, so an apostrophe in the name would end it and
    // start a new attribute. Quotes and brackets are removed and the rest stays, which leaves
    // "onmouseover=alert1" as harmless text inside the value.
    font.name = "Arial' onmouseover='alert(1)";
    const std::string html = HtmlHelper::TextToHtml("x", &font);
    EXPECT_EQ(HtmlSafety::Problem(html), "");
    EXPECT_NE(html.find("font-family:Arial onmouseover=alert1;"), std::string::npos) << html;
}

TEST(HtmlHelper, HtmlToTextUndoesTheEscapesAmpersandLast)
{
    struct Case
    {
        std::string html, text;
    };
    // "&amp;lt;" must give "&lt;". If the ampersand were decoded first, the result would be
    // decoded again to "<". Only "<br/>", the form TextToHtml writes, turns into a line end;
    // "<br>" and other tags stay.
    const Case cases[] = {
        {"a<br/>b", "a\nb"},
        {"&nbsp;&lt;&gt;&amp;", " <>&"},
        {"&amp;lt;", "&lt;"},
        {"<b>x</b><br>", "<b>x</b><br>"},
        {"a&nbsp;&amp;&nbsp;&lt;y&gt;", "a & <y>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(HtmlHelper::HtmlToText(c.html), c.text);
    }
}

TEST(HtmlHelper, SpansWrapTheirMarkup)
{
    // The content goes in as markup and is not escaped, so a caller has to pass HTML that is
    // already sanitized or encoded.
    EXPECT_EQ(Narrow(HtmlHelper::FontSizeSpan(u"<b>x</b>")), "<span style='font-size:11pt;'><b>x</b></span>");
    EXPECT_EQ(Narrow(HtmlHelper::ColorSpan(u"<b>x</b>", u"#ff8833", true)),
              "<span style='font-size:11pt;font-weight:bold;color:#ff8833'><b>x</b></span>");
    EXPECT_EQ(Narrow(HtmlHelper::ColorSpan(u"y", u"ff0000", false)),
              "<span style='font-size:11pt;color:ff0000'>y</span>");
}

TEST(HtmlHelper, ColorSpanLeavesOutAColourThatCouldLeaveTheStyle)
{
    // A colour that does not fit is left out together with its "color:" rather than trimmed like
    // the font name. The empty colour takes the same path, so no declaration without a value is
    // written.
    for (const std::u16string colour : {u"red' onmouseover='alert(1)", u"red;background:url(javascript:x)", u""}) {
        const std::string html = Narrow(HtmlHelper::ColorSpan(u"t", colour, false));
        EXPECT_EQ(html, "<span style='font-size:11pt;'>t</span>");
    }
}

TEST(HtmlHelper, LinksEscapeTheirTextAndUrl)
{
    // Link sets its text between double quotes of its own, which is why the expected text ends in
    // two: one from the input, one from the wrapper. In the single-quoted href the apostrophes
    // have to become &#39;.
    EXPECT_EQ(Narrow(HtmlHelper::Link(u"a<b>&\"", u"http://x/?a=1&b='2'")),
              "<a target='_blank' href='http://x/?a=1&amp;b=&#39;2&#39;'>\"a&lt;b&gt;&amp;\"\"</a>");
    EXPECT_EQ(Narrow(HtmlHelper::AnchorLink(u"打开", u"a \"b\".txt", u"div3")),
              "<a id=\"div3\" name=\"a &quot;b&quot;.txt\" href='#div3'>打开</a>");
    // The address goes in twice, as link target and as picture source, so both places need the
    // same treatment.
    EXPECT_EQ(Narrow(HtmlHelper::ImageLink(u"http://h/p q.png")),
              "<br><a href='http://h/p q.png' target='_blank'><img src='http://h/p q.png' border='0' width='50' "
              "height='35'/></a>");
}

TEST(HtmlHelper, LinksKeepOnlyHarmlessSchemes)
{
    struct Case
    {
        std::string url;
        bool kept;
    };
    // An address without a scheme is kept, and in "page.html?x=a:b" the colon comes after the "?",
    // so it does not mark one. Other schemes must be on a list: view-source is refused though it
    // names no script. Browsers skip leading controls and blanks and drop tabs and line ends
    // inside an address, so "java\tscript:" has to be refused too.
    const Case cases[] = {
        {"http://a.com/x", true},
        {"HTTPS://a.com/x", true},
        {"ftp://a.com/f", true},
        {"mailto:a@b.c", true},
        {"file:///home/op/a.jpg", true},
        {"/home/op/Files/Capture/a b.jpg", true},
        {"#div3", true},
        {"page.html?x=a:b", true},
        {"javascript:alert(1)", false},
        {"JaVaScRiPt:alert(1)", false},
        {" \x01javascript:alert(1)", false},
        {"java\tscript:alert(1)", false},
        {"java\nscript:alert(1)", false},
        {"vbscript:msgbox(1)", false},
        {"data:text/html,<script>alert(1)</script>", false},
        {"view-source:http://a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(HtmlHelper::SafeLinkUrl(c.url), c.kept ? c.url : "#");
        const std::string link = Narrow(HtmlHelper::Link(u"x", Wide(c.url)));
        const std::string image = Narrow(HtmlHelper::ImageLink(Wide(c.url)));
        // The closing apostrophe is part of the search text. Without it the kept address "#div3"
        // would look like the replacement "#".
        EXPECT_EQ(link.find("href='#'") != std::string::npos, !c.kept) << link;
        EXPECT_EQ(image.find("src='#'") != std::string::npos, !c.kept) << image;
        EXPECT_EQ(HtmlSafety::Problem(link), "");
        EXPECT_EQ(HtmlSafety::Problem(image), "");
    }
}

TEST(HtmlHelper, TheSafetyCheckerRejectsMarkupThatRunsScript)
{
    // The checker must be able to fail, or every test below it passes for nothing.
    const char* const unsafe[] = {
        "<script>alert(1)</script>",
        "<img src=x onerror=alert(1)>",
        "<img/src=x onerror=alert(1)>",
        "<a href='http://a' OnMouseOver='x'>",
        "<a href='java&#x09;script:alert(1)'>",
        "<a href=' JaVaScRiPt:x'>",
        "<a href=\"javascript&colon;x\">",
        "<a href=vbscript:x>",
        "<img src='data:image/png,x'>",
        "<div style=\"width:expression(x)\">",
        "<span style='background:url(javascript:x)'>",
    };
    for (const char* html : unsafe) {
        SCOPED_TRACE(html);
        EXPECT_FALSE(HtmlSafety::IsSafe(html));
    }
    // The same words are harmless in a query, in a title or as text outside a tag. A checker that
    // merely searched for them would reject good output.
    EXPECT_TRUE(HtmlSafety::IsSafe("<a href='http://a/?q=javascript:x' title=\"javascript:\">on=x</a> onload=x"));
    // A browser reads "x/onerror=alert(1)" as the unquoted value of src.
    EXPECT_TRUE(HtmlSafety::IsSafe("<img/src=x/onerror=alert(1)>"));
}

TEST(HtmlHelper, NoBuilderLetsHostileInputRunScript)
{
    HtmlHelper::TextAttributes font;
    for (const std::string& input : HtmlSafety::HostileCorpus()) {
        SCOPED_TRACE(input);
        // The corpus text also serves as font name, so it reaches the style attribute as well as
        // the body.
        font.name = input;
        const std::u16string wide = Wide(input);
        // FontSizeSpan and ColorSpan insert their content unescaped, so they get sanitized markup
        // here. The other builders get the raw input and must escape it themselves.
        const std::u16string sanitized = HtmlSanitizer::Sanitize(wide);
        const std::string built[] = {
            HtmlHelper::TextToHtml(input),
            HtmlHelper::TextToHtml(input, &font),
            Narrow(HtmlHelper::FontSizeSpan(sanitized)),
            Narrow(HtmlHelper::ColorSpan(sanitized, wide, true)),
            Narrow(HtmlHelper::Link(wide, wide)),
            Narrow(HtmlHelper::AnchorLink(wide, wide, wide)),
            Narrow(HtmlHelper::ImageLink(wide)),
        };
        for (const std::string& html : built)
            EXPECT_EQ(HtmlSafety::Problem(html), "") << html;
    }
}
