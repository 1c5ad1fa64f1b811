/*
 * Checks that HtmlSanitizer::Sanitize turns foreign markup into a small set of elements,
 * attributes and text styles. Tables of input and exact output cover what is kept, what is dropped
 * and how style declarations are filtered. The remaining tests cover unclosed and deeply nested
 * input, the UTF-16 overload and the hostile corpus. Where exact output is not the point,
 * HtmlSafety::Problem judges the result.
 */
#include "app/htmlsanitizer.h"

#include <string>

#include <gtest/gtest.h>

#include "support/htmlsafety.h"

namespace HtmlSanitizer = Kelmaride::Quorlex::HtmlSanitizer;

TEST(HtmlSanitizer, KeepsFormattingAndItsHarmlessAttributes)
{
    struct Case
    {
        std::string html, expected;
    };
    // Attributes come out in double quotes whatever the input used, and their values are escaped
    // afresh: a face of a'b&quot; becomes a&#39;b&quot;, so no quote can end the attribute early.
    // A scheme is recognised in either case and written as it came, as MAILTO shows. Text keeps
    // its entities, and br gets no end tag.
    const Case cases[] = {
        {"<b>bold</b> <i>it</i> <u>u</u> <em>e</em> <strong>s</strong>",
         "<b>bold</b> <i>it</i> <u>u</u> <em>e</em> <strong>s</strong>"},
        {"<span style='font-size:11pt;color:#ff0000' class='c'>t</span>",
         "<span style=\"font-size:11pt;color:#ff0000\" class=\"c\">t</span>"},
        {"<font color='#ff0000' face='Arial' size='3'>x</font>",
         "<font color=\"#ff0000\" face=\"Arial\" size=\"3\">x</font>"},
        {"<p align='center'>p</p><div>d</div>", "<p align=\"center\">p</p><div>d</div>"},
        {"<a href='http://a.com/?x=1&amp;y=2' target='_blank' title='t'>l</a>",
         "<a href=\"http://a.com/?x=1&amp;y=2\" target=\"_blank\" title=\"t\">l</a>"},
        {"<a href='MAILTO:a@b.c'>m</a>", "<a href=\"MAILTO:a@b.c\">m</a>"},
        {"<img src='https://a/x.png' alt='p' width='50' height='35' border='0' title='t'>",
         "<img src=\"https://a/x.png\" alt=\"p\" width=\"50\" height=\"35\" border=\"0\" title=\"t\">"},
        {"中文<br>行", "中文<br>行"},
        {"a&nbsp;b &lt;c&gt; &amp; \"q\"", "a&nbsp;b &lt;c&gt; &amp; \"q\""},
        {"<span title=\"a'b\">x</span>", "<span>x</span>"},
        {"<font face=\"a'b&quot;\">x</font>", "<font face=\"a&#39;b&quot;\">x</font>"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(HtmlSanitizer::Sanitize(c.html), c.expected);
    }
}

TEST(HtmlSanitizer, DropsWhatIsNotAllowed)
{
    struct Case
    {
        const char* name;
        std::string html, expected;
    };
    // Elements go in two ways. Script, style, iframe, form and title vanish with their content,
    // while blink and table lose only their tags and keep the text. A refused address removes just
    // its attribute, so the link text stays. The rules depend on the element: mailto is good for a
    // link but not for a picture. Entities count as decoded: "java&#x09;script:" is refused like
    // the plain spelling. A CDATA section becomes visible, escaped text.
    const Case cases[] = {
        {"script with content", "x<script>alert(1)</script>y", "xy"},
        {"style with content", "<style>body{color:red}</style>z", "z"},
        {"iframe", "a<iframe src='http://a'>in</iframe>b", "ab"},
        {"form and input", "<form action='http://a'><input value='v'>f</form>g", "g"},
        {"unknown element keeps its text", "<blink>text</blink>", "text"},
        {"table keeps its text", "<table><tr><td>cell</td></tr></table>", "cell"},
        {"comment", "a<!-- c -->b", "ab"},
        {"event handler", "<b onclick='x()' ONMOUSEOVER='y()'>b</b>", "<b>b</b>"},
        {"attribute of another element", "<b style='color:red'>b</b>", "<b>b</b>"},
        {"relative link", "<a href='/relative'>r</a>", "<a>r</a>"},
        {"fragment link", "<a href='#top'>r</a>", "<a>r</a>"},
        {"mailto picture", "<img src='mailto:x@y'>", "<img>"},
        {"ftp link", "<a href='ftp://a/f'>f</a>", "<a>f</a>"},
        {"script link", "<a href='java&#x09;script:alert(1)'>j</a>", "<a>j</a>"},
        {"padded script link", "<a href=' javascript:alert(1)'>j</a>", "<a>j</a>"},
        {"data picture", "<img src='data:image/png;base64,AAAA'>", "<img>"},
        {"expression", "<div style='width:EXPRESSION(alert(1))'>d</div>", "<div>d</div>"},
        {"expression behind a comment", "<div style='width:exp/**/ression(alert(1))'>d</div>", "<div>d</div>"},
        {"escaped expression", "<div style='width:\\65xpression(alert(1))'>d</div>", "<div>d</div>"},
        {"style url", "<span style='background:url(http://a/b.png)'>s</span>", "<span>s</span>"},
        {"behavior", "<span style='behavior:url(x.htc)'>s</span>", "<span>s</span>"},
        {"document frame", "<html><head><title>t</title></head><body onload='x()'>c</body></html>", "c"},
        {"cdata", "a<![CDATA[b]]>", "a&lt;![CDATA[b]]&gt;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HtmlSanitizer::Sanitize(c.html), c.expected);
    }
}

// A visitor's line must not lay a box over the transcript: only text styling survives, declaration by
// declaration, and no value can smuggle in another property.
TEST(HtmlSanitizer, StyleKeepsTextStylingOnly)
{
    struct Case
    {
        const char* name;
        std::string html, expected;
    };
    // A property that is not allowed goes alone, so "position:fixed;...;color:red" leaves
    // "color:red". A backslash or a comment costs the whole attribute, because the name cannot be
    // trusted as written: \69 is "i" in CSS, so "posit\69on" means position. The entity &#59; is
    // decoded before the declarations are split, so what follows it is judged by itself. rgb()
    // passes as a value, while url(), calc() and expression() lose their declaration. When nothing
    // is left, no style attribute is written.
    const Case cases[] = {
        {"all text styling",
         "<span style='color:red;background-color:#fff;font-family:\"宋体\", Arial;font-size:12pt;"
         "font-weight:bold;font-style:italic;text-decoration:underline;text-align:center'>s</span>",
         "<span style=\"color:red;background-color:#fff;font-family:&quot;宋体&quot;, Arial;font-size:12pt;"
         "font-weight:bold;font-style:italic;text-decoration:underline;text-align:center\">s</span>"},
        {"rgb colour", "<span style='color: rgb(1, 2, 3)'>s</span>", "<span style=\"color: rgb(1, 2, 3)\">s</span>"},
        {"fixed layer over the window",
         "<div style='position:fixed;top:0;left:0;width:100%;height:100%;z-index:9;color:red'>d</div>",
         "<div style=\"color:red\">d</div>"},
        {"invisible full-window link",
         "<a href='http://evil/'><span style='display:block;position:absolute;inset:0;opacity:0'>x</span></a>",
         "<a href=\"http://evil/\"><span>x</span></a>"},
        {"margins and offsets", "<p style='margin-top:-500px;transform:translateY(-9em);COLOR:blue'>p</p>",
         "<p style=\"COLOR:blue\">p</p>"},
        {"upper-case property", "<span style='POSITION:fixed'>s</span>", "<span>s</span>"},
        {"background image", "<span style='background:url(http://a/b.png)'>s</span>", "<span>s</span>"},
        {"url in an allowed property", "<span style='background-color:url(http://a/b.png)'>s</span>", "<span>s</span>"},
        {"other function", "<span style='font-size:calc(100vh)'>s</span>", "<span>s</span>"},
        {"expression", "<div style='color:expression(alert(1))'>d</div>", "<div>d</div>"},
        {"escaped property", "<div style='color:red;posit\\69on:fixed'>d</div>", "<div>d</div>"},
        {"semicolon as an entity", "<span style='color:red&#59;position:fixed'>s</span>",
         "<span style=\"color:red\">s</span>"},
        {"comment inside a name", "<div style='color:red;pos/**/ition:fixed'>d</div>", "<div>d</div>"},
        {"quote hiding a declaration", "<span style='font-family:\"a;position:fixed;\"'>s</span>", "<span>s</span>"},
        {"brace", "<span style='color:red}body{position:fixed'>s</span>", "<span>s</span>"},
        {"no colon", "<span style='color'>s</span>", "<span>s</span>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HtmlSanitizer::Sanitize(c.html), c.expected);
    }
}

TEST(HtmlSanitizer, ClosesWhatWasLeftOpen)
{
    // End tags are added innermost first. Without them the bold and italic would run on into
    // whatever the page shows after this fragment.
    const std::string html = HtmlSanitizer::Sanitize("<p><b>bold<i>both");
    EXPECT_EQ(html, "<p><b>bold<i>both</i></b></p>");
}

TEST(HtmlSanitizer, WideTextGoesThroughTheSameRules)
{
    // The UTF-16 form must drop the handler and the script with its content, and must bring
    // characters outside ASCII through unchanged.
    EXPECT_EQ(HtmlSanitizer::Sanitize(std::u16string(u"<b onclick='x'>中文</b><script>x</script>")), u"<b>中文</b>");
}

TEST(HtmlSanitizer, DeepNestingEndsSafely)
{
    // None of these spans is closed and the script sits in the innermost one. The test asks that
    // the call returns and that no script gets through; it leaves open how much of the nesting is
    // kept. An implementation that recurses per level has to bear this depth.
    constexpr int kDepth = 5000;
    std::string html;
    for (int i = 0; i < kDepth; ++i)
        html += "<span onclick='x'>";
    html += "<script>alert(1)</script>deep";
    EXPECT_EQ(HtmlSafety::Problem(HtmlSanitizer::Sanitize(html)), "");
}

TEST(HtmlSanitizer, NoHostileSampleSurvives)
{
    for (const std::string& input : HtmlSafety::HostileCorpus()) {
        SCOPED_TRACE(input);
        // No exact output is expected, so a changed rule does not break this test as long as the
        // result stays harmless. A failure prints both the input, through the trace, and the
        // markup made from it.
        const std::string html = HtmlSanitizer::Sanitize(input);
        EXPECT_EQ(HtmlSafety::Problem(html), "") << html;
    }
}
