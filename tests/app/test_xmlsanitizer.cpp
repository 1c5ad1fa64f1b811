#include "app/xmlsanitizer.h"

#include <string>

#include <gtest/gtest.h>

namespace XmlSanitizer = Kelmaride::Quorlex::XmlSanitizer;

TEST(XmlSanitizer, KeepsTheTranscriptAsSent)
{
    const std::string cases[] = {
        "<chat><msg t=\"1\" who=\"op\">你好 &amp; &lt;b&gt;</msg><msg t=\"2\">a&nbsp;b</msg></chat>",
        "<chat xmlns:q=\"urn:q\"><q:msg q:kind=\"file\">f.txt</q:msg></chat>",
        "<a>one</a><b>two</b>",
        "<chat><msg><![CDATA[<b>raw</b>]]></msg></chat>",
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
        {"<chat><msg>m</msg><!-- note --></chat>", "<chat><msg>m</msg><!-- note --></chat>"},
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
        {"<m><![CDATA[a]]]]><![CDATA[>b]]></m>", "<m><![CDATA[a]]]]><![CDATA[>b]]></m>"},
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
