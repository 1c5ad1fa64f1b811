#include "app/xmlsanitizer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace XmlSanitizer = Kelmaride::Quorlex::XmlSanitizer;

TEST(XmlSanitizer, KeepsTheTranscriptAsSent)
{
    const std::string cases[] = {
        "<chat><msg t=\"1\" who=\"op\">你好 &amp; &lt;b&gt;</msg><msg t=\"2\">a&nbsp;b</msg></chat>",
        "<chat xmlns:q=\"urn:q\"><q:msg q:kind=\"file\">f.txt</q:msg></chat>",
        "<a>one</a><b>two</b>",
        "<chat><link href=\"http://example.com/?a=1&amp;b=2\">l</link><ontology>kept</ontology></chat>",
        "",
    };
    for (const std::string& xml : cases)
        EXPECT_EQ(XmlSanitizer::Sanitize(xml), xml);
}

TEST(XmlSanitizer, TakesOutWhatCouldRunOrFetch)
{
    struct Case
    {
        std::string xml, expected;
    };
    const Case cases[] = {
        {"<chat><script>alert(1)</script><msg>m</msg></chat>", "<chat><msg>m</msg></chat>"},
        {"<chat><h:script xmlns:h=\"http://www.w3.org/1999/xhtml\">x</h:script></chat>", "<chat/>"},
        {"<chat><SCRIPT>x</SCRIPT><Style>p{}</Style></chat>", "<chat/>"},
        {"<chat><iframe src=\"http://e\"/><object/><embed/><form><input/></form>t</chat>", "<chat>t</chat>"},
        {"<chat><msg onclick=\"x()\" OnLoad=\"y()\" t=\"1\">m</msg></chat>", "<chat><msg t=\"1\">m</msg></chat>"},
        {"<chat><a href=\"javascript:alert(1)\">x</a><a href=\" Java&#9;Script:x\">y</a></chat>",
         "<chat><a>x</a><a>y</a></chat>"},
        {"<chat><a xmlns:x=\"http://www.w3.org/1999/xlink\" x:href=\"vbscript:x\">v</a></chat>",
         "<chat><a xmlns:x=\"http://www.w3.org/1999/xlink\">v</a></chat>"},
        {"<?xml-stylesheet type='text/xsl' href='http://evil/x.xsl'?><chat>m</chat>", "<chat>m</chat>"},
        {"<chat><msg>m</msg><!-- note --></chat>", "<chat><msg>m</msg></chat>"},
        {"<chat><meta http-equiv=\"refresh\" content=\"0;url=http://e\"/><m>x</m><base href=\"http://e/\"/></chat>",
         "<chat><m>x</m></chat>"},
        {"<chat><img src=\"file:///dev/zero\"/><m pic=\" FILE:///etc/passwd\" url=\"https://a/b.png\" n=\"3\" "
         "at=\"2025-01-01 10:00\" page=\"quorlex-page://history/x.xml\" d=\"data:image/png;base64,AA\" "
         "w=\"c:\\x.png\" r=\"../x.png\"/></chat>",
         "<chat><img/><m url=\"https://a/b.png\" n=\"3\" at=\"2025-01-01 10:00\" "
         "page=\"quorlex-page://history/x.xml\" r=\"../x.png\"/></chat>"},
        {"<chat><m style=\"color:red;background:url(file:///x)\">a</m><m style=\"position:fixed\">b</m></chat>",
         "<chat><m style=\"color:red\">a</m><m>b</m></chat>"},
        {"<chat xmlns:h=\"http://www.w3.org/1999/xhtml\"><h:b>kept</h:b><h:meta http-equiv=\"refresh\"/>"
         "<h:object/></chat>",
         "<chat xmlns:h=\"http://www.w3.org/1999/xhtml\"><h:b>kept</h:b></chat>"},
        {"<chat><svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"x\"/></svg><video src=\"http://v\"/>"
         "<x:include xmlns:x=\"http://www.w3.org/2001/XInclude\" href=\"file:///etc/passwd\"/>"
         "<m xml:lang=\"zh\" xml:base=\"file:///\">m</m></chat>",
         "<chat><m xml:lang=\"zh\">m</m></chat>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlSanitizer::Sanitize(c.xml), c.expected) << c.xml;
}

// The style sheet writes the page as HTML and the view reads it again as HTML: what is kept reads back as
// the same tree, and nothing in it fetches, refreshes, restyles the page or makes a line editable.
TEST(XmlSanitizer, KeepsNothingThatHtmlReadsAsMore)
{
    struct Case
    {
        std::string xml, expected;
    };
    std::vector<Case> cases = {
        {"<m>甲<xmp><!--</xmp><meta http-equiv=\"refresh\" content=\"0;url=http://e/\"><style>p{}</style>"
         "<link rel=\"stylesheet\" href=\"http://e/x.css\">--></xmp></m>",
         "<m>甲</m>"},
        {"<m>a<!--></m><link rel=stylesheet href=http://e/x.css>-->b</m>", "<m>ab</m>"},
        {"<m><![CDATA[<!--]]><i><![CDATA[</m><link rel=\"stylesheet\">]]></i></m>",
         "<m>&lt;!--<i>&lt;/m&gt;&lt;link rel=\"stylesheet\"&gt;</i></m>"},
        {"<m t=\"&lt;/xmp&gt;&lt;!--\" u='--&gt;\"'>x</m>", "<m t=\"&lt;/xmp&gt;&lt;!--\" u=\"--&gt;&quot;\">x</m>"},
        {"<m><link rel=\"stylesheet\" href=\"https://any.site/x.css\"/><LINK REL=\"Stylesheet\" HREF=\"https://a/\"/>"
         "<link rel=\"preload\" as=\"style\" imagesrcset=\"https://a/1.png 1x\" imagesizes=\"1px\" href=\"https://a/\"/>"
         "</m>",
         "<m><link href=\"https://any.site/x.css\"/><LINK HREF=\"https://a/\"/><link href=\"https://a/\"/></m>"},
        {"<m xmlns:q=\"urn:q\"><link xmlns=\"urn:q\" rel=\"icon\" href=\"https://a/\"/><q:link q:rel=\"prefetch\"/></m>",
         "<m xmlns:q=\"urn:q\"><link xmlns=\"urn:q\" href=\"https://a/\"/><q:link/></m>"},
        {"<m><a rel=\"nofollow\" href=\"https://a/\" ping=\"https://p/\" attributionsrc=\"https://p/\" "
         "accesskey=\"s\" Autofocus=\"\">a</a><img src=\"https://a/1.png\" srcset=\"1.png 1x, file:///x 2x\"/></m>",
         "<m><a rel=\"nofollow\" href=\"https://a/\">a</a><img src=\"https://a/1.png\"/></m>"},
        {"<m xmlns:q=\"urn:q\" contenteditable=\"true\" Draggable=\"true\" q:CONTENTEDITABLE=\"\" t=\"1\">x</m>",
         "<m xmlns:q=\"urn:q\" t=\"1\">x</m>"},
        {"<m srcdoc=\"&lt;p&gt;\" formaction=\"https://f/\" http-equiv=\"refresh\">x</m>", "<m>x</m>"},
        {"<m><isindex prompt=\"p\"/><ISINDEX/>x</m>", "<m>x</m>"},
        {"<m><body bgcolor=\"red\" text=\"#fff\" style=\"color:red\">b</body><HTML dir=\"rtl\"/><x:body "
         "xmlns:x=\"urn:q\" x:class=\"o\"/></m>",
         "<m><body>b</body><HTML/><x:body xmlns:x=\"urn:q\"/></m>"},
        {"<m><?x a>b<img src=x>?>x</m>", "<m>x</m>"},
        {"<m><Dialog OPEN=\"\">d</Dialog><details open=\"\">e</details></m>",
         "<m><Dialog>d</Dialog><details open=\"\">e</details></m>"},
    };
    // A comment and an end tag hidden in each element whose content HTML reads as raw text, in any case
    // and with a prefix or a default namespace of the transcript's own.
    for (const std::string name : {"xmp", "noframes", "plaintext", "title", "iframe", "noembed", "noscript", "style",
                                   "script", "textarea", "XMP", "Title"}) {
        const std::string hidden = "<!--</" + name + "><link rel=\"stylesheet\" href=\"http://e/\">-->&lt;/" + name +
                                   "&gt;&lt;meta http-equiv=\"refresh\" content=\"0\"&gt;";
        cases.push_back({"<m>a<" + name + ">" + hidden + "</" + name + ">b</m>", "<m>ab</m>"});
        cases.push_back({"<m>a<q:" + name + " xmlns:q=\"urn:q\">" + hidden + "</q:" + name + ">b</m>", "<m>ab</m>"});
        cases.push_back({"<m>a<" + name + " xmlns=\"urn:q\">" + hidden + "</" + name + ">b</m>", "<m>ab</m>"});
    }
    for (const Case& c : cases)
        EXPECT_EQ(XmlSanitizer::Sanitize(c.xml), c.expected) << c.xml;
}

TEST(XmlSanitizer, AFragmentThatIsNoXmlGivesNothing)
{
    for (const std::string xml :
         {"<chat>", "<chat></msg>", "a < b", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>",
          "<chat>&undefined;</chat>", "</quorlex-fragment><script>x</script><quorlex-fragment>",
          "<q:chat>m</q:chat>", "<chat q:t=\"1\">m</chat>"})
        EXPECT_EQ(XmlSanitizer::Sanitize(xml), "") << xml;
}

// What comes out parses again and is left as it is: the page it goes into always shows.
TEST(XmlSanitizer, WritesWellFormedXmlWhateverTheValuesHold)
{
    struct Case
    {
        std::string xml, expected;
    };
    const Case cases[] = {
        {"<chat xmlns:q=\"urn:a&lt;b&amp;&quot;\"><q:m>x</q:m></chat>",
         "<chat xmlns:q=\"urn:a&lt;b&amp;&quot;\"><q:m>x</q:m></chat>"},
        {"<chat xmlns=\"urn:&lt;/chat&gt;\"><m t='a\"b&lt;'>1 &gt; 0 &amp;&#13;</m></chat>",
         "<chat xmlns=\"urn:&lt;/chat&gt;\"><m t=\"a&quot;b&lt;\">1 &gt; 0 &amp;&#13;</m></chat>"},
        {"<m t=\"a&#10;b&#9;c\">&#x1F600;</m>", "<m t=\"a&#10;b&#9;c\">\xF0\x9F\x98\x80</m>"},
        {"<m><![CDATA[a]]]]><![CDATA[>b]]></m>", "<m>a]]&gt;b</m>"},
    };
    for (const Case& c : cases) {
        const std::string once = XmlSanitizer::Sanitize(c.xml);
        EXPECT_EQ(once, c.expected) << c.xml;
        EXPECT_EQ(XmlSanitizer::Sanitize(once), once) << c.xml;
    }
}

TEST(XmlSanitizer, WideTextRoundTrips)
{
    EXPECT_EQ(XmlSanitizer::Sanitize(std::u16string(u"<m onerror=\"x\">张先生</m>")), u"<m>张先生</m>");
}
