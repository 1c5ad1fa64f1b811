#include "app/htmlroundtrip.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <libxml/parser.h>

namespace HtmlRoundTrip = Kelmaride::Quorlex::HtmlRoundTrip;

namespace {

struct XmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// Each element as the style sheet copies it into its paragraph: what the HTML serialiser writes of it and
// an HTML5 parser reads back is the same tree, or not.
TEST(HtmlRoundTrip, TellsWhetherTheParserReadsBackWhatTheSerialiserWrote)
{
    struct Case
    {
        std::string xml;
        bool same;
    };
    const Case cases[] = {
        {"<p>甲<b>粗</b> <i>斜</i>&#160;<br/>乙<img src=\"http://e/1.png\" alt=\"a\"/>&lt;&amp;</p>", true},
        {"<p><span style=\"color:red\"><a href=\"http://e/?a=1&amp;b=2\" title=\"t\">x</a></span>\r\ny</p>", true},
        {"<p><font color=\"red\"><b><b><b><b>x</b></b></b></b></font><u><em><strong>y</strong></em></u></p>", true},
        {"<p xmlns:q=\"urn:q\"><q:m>x</q:m><chat>y</chat></p>", true},
        // An element left open, or closing the paragraph: what follows goes inside it or beside it.
        {"<p>甲<li hidden=\"\"/></p>", false},
        {"<p><span><LI/></span>x</p>", false},
        {"<p>段<div>块</div></p>", false},
        {"<p><p>x</p></p>", false},
        {"<p><table><tr><td>x</td></tr></table></p>", false},
        // Content of an element written as void is lost.
        {"<p><br>丙</br></p>", false},
        {"<p><link href=\"http://e/\">文</link></p>", false},
        {"<p><img src=\"http://e/1.png\">图</img></p>", false},
        // A link inside a link is split; raw text is read as written; an address is written escaped.
        {"<p><a href=\"http://e/1\">1<a href=\"http://e/2\">2</a></a></p>", false},
        {"<p><xmp>&lt;/xmp&gt;&lt;b&gt;</xmp></p>", false},
        {"<p><a href=\"http://e/a b\">x</a></p>", false},
        {"<p>a<!--c-->b</p>", false},
    };
    HtmlRoundTrip::Reader reader;
    for (const Case& c : cases) {
        const std::unique_ptr<xmlDoc, XmlDocFree> doc(
            xmlReadMemory(c.xml.data(), static_cast<int>(c.xml.size()), nullptr, "UTF-8", XML_PARSE_NONET));
        ASSERT_NE(doc, nullptr) << c.xml;
        EXPECT_EQ(reader.ReadsBackAsWritten(xmlDocGetRootElement(doc.get())), c.same) << c.xml;
    }
}

TEST(HtmlRoundTrip, KnowsTheNamesHtmlGivesAMeaning)
{
    for (const char* name : {"li", "LI", "link", "b", "table", "xmp", "dialog", "Search"})
        EXPECT_TRUE(HtmlRoundTrip::IsHtmlElementName(name)) << name;
    for (const char* name : {"m", "chat", "msg", "ontology", ""})
        EXPECT_FALSE(HtmlRoundTrip::IsHtmlElementName(name)) << name;
}

} // namespace
