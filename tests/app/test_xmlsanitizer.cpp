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
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlSanitizer::Sanitize(c.xml), c.expected) << c.xml;
}

TEST(XmlSanitizer, AFragmentThatIsNoXmlGivesNothing)
{
    for (const std::string xml :
         {"<chat>", "<chat></msg>", "a < b", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>",
          "<chat>&undefined;</chat>", "</quorlex-fragment><script>x</script><quorlex-fragment>"})
        EXPECT_EQ(XmlSanitizer::Sanitize(xml), "") << xml;
}

TEST(XmlSanitizer, WideTextRoundTrips)
{
    EXPECT_EQ(XmlSanitizer::Sanitize(std::u16string(u"<m onerror=\"x\">张先生</m>")), u"<m>张先生</m>");
}
