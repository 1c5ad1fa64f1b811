#include "app/xmlsanitizer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include "app/htmlroundtrip.h"
#include "app/xmldepthcut.h"
#include "support/htmlsafety.h"

namespace XmlSanitizer = Kelmaride::Quorlex::XmlSanitizer;
namespace XmlDepthCut = Kelmaride::Quorlex::XmlDepthCut;

namespace {

std::string Repeated(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

struct XmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlStringFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};
struct XmlParserFree
{
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// The most namespace declarations in scope at an element, beyond one for each element around it and itself.
std::size_t MostDeclarationsInScope(const xmlNode* first, std::size_t inScope, std::size_t depth)
{
    std::size_t most = 0;
    for (const xmlNode* node = first; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        std::size_t here = inScope;
        for (const xmlNs* ns = node->nsDef; ns; ns = ns->next)
            ++here;
        most = std::max({most, here > depth + 1 ? here - depth - 1 : 0,
                         MostDeclarationsInScope(node->children, here, depth + 1)});
    }
    return most;
}

} // namespace

TEST(XmlSanitizer, KeepsTheTranscriptAsSent)
{
    const std::string cases[] = {
        "<chat><msg t=\"1\" who=\"op\">你好 &amp; &lt;b&gt;</msg><msg t=\"2\">a&nbsp;b</msg></chat>",
        "<chat xmlns:q=\"urn:q\"><q:msg q:kind=\"file\">f.txt</q:msg></chat>",
        "<a>one</a><b>two</b>",
        "<chat><m><link href=\"http://example.com/?a=1&amp;b=2\"/>l</m><ontology>kept</ontology></chat>",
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
         "<chat><a>v</a></chat>"},
        {"<?xml-stylesheet type='text/xsl' href='http://evil/x.xsl'?><chat>m</chat>", "<chat>m</chat>"},
        {"<chat><msg>m</msg><!-- note --></chat>", "<chat><msg>m</msg></chat>"},
        {"<chat><meta http-equiv=\"refresh\" content=\"0;url=http://e\"/><m>x</m><base href=\"http://e/\"/></chat>",
         "<chat><m>x</m></chat>"},
        {"<chat><m><img src=\"file:///dev/zero\"/></m><m pic=\" FILE:///etc/passwd\" url=\"https://a/b.png\" n=\"3\" "
         "at=\"2025-01-01 10:00\" page=\"quorlex-page://history/x.xml\" d=\"data:image/png;base64,AA\" "
         "w=\"c:\\x.png\" r=\"../x.png\"/></chat>",
         "<chat><m><img/></m><m url=\"https://a/b.png\" n=\"3\" at=\"2025-01-01 10:00\" "
         "page=\"quorlex-page://history/x.xml\" r=\"../x.png\"/></chat>"},
        {"<chat><m style=\"color:red;background:url(file:///x)\">a</m><m style=\"position:fixed\">b</m></chat>",
         "<chat><m style=\"color:red\">a</m><m>b</m></chat>"},
        {"<chat xmlns:h=\"http://www.w3.org/1999/xhtml\"><h:b>kept</h:b><h:meta http-equiv=\"refresh\"/>"
         "<h:object/></chat>",
         "<chat xmlns:h=\"http://www.w3.org/1999/xhtml\"><b>kept</b></chat>"},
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
         "<link rel=\"preload\" as=\"style\" imagesrcset=\"https://a/1.png 1x\" imagesizes=\"1px\" "
         "href=\"https://a/\"/>"
         "</m>",
         "<m><link href=\"https://any.site/x.css\"/><link href=\"https://a/\"/><link href=\"https://a/\"/></m>"},
        {"<m xmlns:q=\"urn:q\"><link xmlns=\"urn:q\" rel=\"icon\" href=\"https://a/\"/><q:link "
         "q:rel=\"prefetch\"/></m>",
         "<m xmlns:q=\"urn:q\"><link href=\"https://a/\"/><link/></m>"},
        {"<m><a rel=\"nofollow\" href=\"https://a/\" ping=\"https://p/\" attributionsrc=\"https://p/\" "
         "accesskey=\"s\" Autofocus=\"\">a</a><img src=\"https://a/1.png\" srcset=\"1.png 1x, file:///x 2x\"/></m>",
         "<m><a href=\"https://a/\">a</a><img src=\"https://a/1.png\"/></m>"},
        {"<m xmlns:q=\"urn:q\" contenteditable=\"true\" Draggable=\"true\" q:CONTENTEDITABLE=\"\" t=\"1\">x</m>",
         "<m xmlns:q=\"urn:q\" t=\"1\">x</m>"},
        {"<m srcdoc=\"&lt;p&gt;\" formaction=\"https://f/\" http-equiv=\"refresh\">x</m>", "<m>x</m>"},
        {"<m><isindex prompt=\"p\"/><ISINDEX/>x</m>", "<m>x</m>"},
        {"<m><body bgcolor=\"red\" text=\"#fff\" style=\"color:red\">b</body><HTML dir=\"rtl\"/><x:body "
         "xmlns:x=\"urn:q\" x:class=\"o\"/></m>",
         "<m>b</m>"},
        {"<m><?x a>b<img src=x>?>x</m>", "<m>x</m>"},
        {"<m><Dialog OPEN=\"\">d</Dialog><details open=\"\">e</details></m>", "<m>d<br/>e</m>"},
    };
    // A comment and an end tag hidden in each element whose content HTML reads as raw text, in any case
    // and with a prefix or a default namespace of the transcript's own: the end tag stays the line's text,
    // on a line of its own in the preformatted boxes, but in code and style, which go with their content.
    for (const std::string name : {"xmp", "noframes", "plaintext", "title", "iframe", "noembed", "noscript", "style",
                                   "script", "textarea", "XMP", "Title"}) {
        const std::string hidden = "<!--</" + name + "><link rel=\"stylesheet\" href=\"http://e/\">-->&lt;/" + name +
                                   "&gt;&lt;meta http-equiv=\"refresh\" content=\"0\"&gt;";
        const bool block = name == "xmp" || name == "XMP" || name == "plaintext" || name == "textarea";
        const std::string lineBreak = block ? "<br/>" : "";
        const std::string kept = name == "style" || name == "script"
                                     ? "<m>ab</m>"
                                     : "<m>a" + lineBreak + "&lt;/" + name +
                                           "&gt;&lt;meta http-equiv=\"refresh\" content=\"0\"&gt;" + lineBreak +
                                           "b</m>";
        cases.push_back({"<m>a<" + name + ">" + hidden + "</" + name + ">b</m>", kept});
        cases.push_back({"<m>a<q:" + name + " xmlns:q=\"urn:q\">" + hidden + "</q:" + name + ">b</m>", kept});
        cases.push_back({"<m>a<" + name + " xmlns=\"urn:q\">" + hidden + "</" + name + ">b</m>", kept});
    }
    for (const Case& c : cases)
        EXPECT_EQ(XmlSanitizer::Sanitize(c.xml), c.expected) << c.xml;
}

TEST(XmlSanitizer, AFragmentThatIsNoXmlGivesNothing)
{
    for (const std::string xml :
         {"<chat>", "<chat></msg>", "a < b", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>",
          "<chat>&undefined;</chat>", "</quorlex-fragment><script>x</script><quorlex-fragment>", "<q:chat>m</q:chat>",
          "<chat q:t=\"1\">m</chat>"})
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

// A line keeps a message's rich text as HTML will read it back: in lower case and no namespace, the text
// of HTML's other elements and of those named like the record's lines, the content of a void element after
// it, no markup left empty, an address as the HTML serialiser writes it; a line HTML would read as another
// tree, its text.
TEST(XmlSanitizer, ALineKeepsOnlyRichTextThatReadsBackAsKept)
{
    struct Case
    {
        std::string xml, expected;
    };
    const Case cases[] = {
        {"<chat><m>甲<li hidden=\"\"/><LI style=\"color:red\">乙</LI></m></chat>", "<chat><m>甲<br/>乙</m></chat>"},
        {"<m><BR>丙</BR><Span STYLE=\"color:red\" onclick=\"x()\">s</Span><img src=\"https://e/1.png\">图</img></m>",
         "<m><br/>丙<span style=\"color:red\">s</span><img src=\"https://e/1.png\"/>图</m>"},
        {"<m><link href=\" http://e/a b?q=中\" rel=\"stylesheet\" title=\"t\">文</link></m>",
         "<m><link href=\"http://e/a%20b?q=%E4%B8%AD\"/>文</m>"},
        {"<chat xmlns:q=\"urn:q\"><m who=\"v\">甲<m who=\"o\">乙</m><q:chat><q:m>丙</q:m></q:chat></m></chat>",
         "<chat xmlns:q=\"urn:q\"><m who=\"v\">甲乙<q:chat>丙</q:chat></m></chat>"},
        {"<m>x<span><b/></span><a href=\"https://e/\"></a><font color=\"red\"> </font></m>",
         "<m>x<font color=\"red\"> </font></m>"},
        {"<m><p align=\"left\">段</p><div>块</div><table><tr><td>表</td></tr></table></m>", "<m>段<br/>块<br/>表</m>"},
        {"<m xmlns:h=\"http://www.w3.org/1999/xhtml\"><h:b h:class=\"x\">b</h:b><x:span xmlns:x=\"urn:q\" "
         "x:style=\"color:red\" style=\"color:blue\">s</x:span></m>",
         "<m xmlns:h=\"http://www.w3.org/1999/xhtml\"><b>b</b><span style=\"color:blue\">s</span></m>"},
        {"<m><a href=\"https://e/1\">1<a href=\"https://e/2\">2</a></a><b>3</b>&nbsp;</m>", "<m>123&nbsp;</m>"},
        {"<m>0<div><a href=\"https://e/1\">1<a href=\"https://e/2\">2</a></a><b>3</b></div></m>", "<m>0<br/>123</m>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlSanitizer::Sanitize(c.xml), c.expected) << c.xml;
}

// Ordinary lines lose no word: a line break stands where a block (a paragraph, a div per Enter, a list item,
// a table row or cell) begins or ends inside the line, never at its ends; only script and style go with their
// text; elements HTML does not know stay for the style sheet with their names, nesting and the allow-list's
// attributes, but for those named like the record's own lines.
TEST(XmlSanitizer, AnOrdinaryLineKeepsEveryWordAndItsLineBreaks)
{
    struct Case
    {
        std::string line, expected;
    };
    const Case cases[] = {
        {"Hello<div>World</div>", "Hello<br/>World"},
        {"<p>Hello</p><p>World</p>", "Hello<br/>World"},
        {"<div>Hello</div><div><br/></div><div>Again</div>", "Hello<br/><br/>Again"},
        {"Items:<ul>\n<li>one</li>\n<li>two <b>bold</b></li>\n</ul>Done",
         "Items:\n<br/>one\n<br/>two <b>bold</b>\n<br/>Done"},
        {"<table><tr><th>名称</th><td>手机</td></tr><tr><td>2</td></tr></table>", "名称<br/>手机<br/>2"},
        {"<b>粗<div>块</div></b><span></span><p>末</p>", "<b>粗<br/>块</b><br/>末"},
        {"a<button>Buy</button>b<textarea>t</textarea><title>T</title><audio>A</audio><video>V</video>"
         "<script>x()</script><style>p{}</style><select><option>o</option></select><iframe>i</iframe>",
         "aBuyb<br/>t<br/>TAVoi"},
        {"<from>Tom</from><text>hi</text>", "<from>Tom</from><text>hi</text>"},
        {"<file Name=\"a b.txt\" size=\"3\" onclick=\"x()\" hidden=\"\" popover=\"\" src=\"file:///x\" "
         "style=\"display:none;color:red\"/><Note>n<div>m</div></Note>",
         "<file Name=\"a b.txt\" size=\"3\" style=\"color:red\"/><Note>n<br/>m</Note>"},
        {"<q:from xmlns:q=\"urn:q\" q:id=\"1\">Tom</q:from><span xmlns:r=\"urn:r\"><r:to>Ann</r:to></span>"
         "<to xmlns=\"urn:t\">Bo</to><x:to>Cy</x:to>",
         "<q:from xmlns:q=\"urn:q\" q:id=\"1\">Tom</q:from><span><r:to xmlns:r=\"urn:r\">Ann</r:to></span>"
         "<to xmlns=\"urn:t\">Bo</to><x:to>Cy</x:to>"},
        {"a<m who=\"o\">b</m><M>c</M><x:m>d</x:m><消息>e</消息>", "abcde"},
        // Preformatted text keeps its line ends as line breaks and its blanks visible, in a box of its own
        // apart from the words beside it; HTML drops a line end right after pre, listing and textarea, and
        // reads the content of xmp, plaintext and textarea as text.
        {"<pre>int a = 1;\nint b = 2;</pre>", "int a = 1;<br/>int b = 2;"},
        {"Code:<pre>\nif (a) {\n    b();\n}\n</pre>Done",
         "Code:<br/>if (a) {<br/>\u00a0\u00a0\u00a0\u00a0b();<br/>}<br/>Done"},
        {"<pre><b>int</b> a;\t// x\r\n  <i>b</i>;</pre>", "<b>int</b> a;\u00a0\u00a0// x<br/>\u00a0\u00a0<i>b</i>;"},
        {"<listing>\nname:  Tom\n</listing>", "name:\u00a0\u00a0Tom<br/>"},
        {"a<xmp>\nif (x &lt; 1)\n <b>y</b></xmp>z", "a<br/><br/>if (x &lt; 1)<br/>\u00a0y<br/>z"},
        {"<plaintext>a  b\nc</plaintext>", "a\u00a0\u00a0b<br/>c"},
        {"Addr: <textarea>\n1 Main St\nSpringfield</textarea> ok", "Addr: <br/>1 Main St<br/>Springfield<br/> ok"},
        {"Name:<textarea>John\nSmith</textarea>Address", "Name:<br/>John<br/>Smith<br/>Address"},
        {"Order<textarea>4711</textarea>shipped", "Order<br/>4711<br/>shipped"},
        // A text box is inline: a line break right after it ends its line, where one after a block adds a line.
        {"Note:<textarea>t</textarea><br/>next<textarea>u</textarea><br/><br/>end",
         "Note:<br/>t<br/>next<br/>u<br/><br/>end"},
        {"<pre>t</pre><br/>next", "t<br/><br/>next"},
        // Also through inline markup that shows nothing before it, or holds the line break itself.
        {"<textarea>t</textarea><b></b><br/>next<textarea>u</textarea><i><br/></i>end<textarea>v</textarea>"
         "<b><i><br/></i>w</b><textarea>x</textarea><from></from><br/>y",
         "t<br/>next<br/>u<br/>end<br/>v<br/><b>w</b><br/>x<br/><from/>y"},
        {"<textarea>t</textarea><b><div></div></b><br/>next", "t<br/><br/>next"},
        // A block inside starts a line of its own: its tabs and leading blanks count from there.
        {"<pre>ab<div>\tc</div><p> d</p>ef<div><b>\tg</b></div></pre>",
         "ab<br/>\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0c<br/>\u00a0d<br/>ef<br/>"
         "<b>\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0g</b>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlSanitizer::Sanitize("<x:chat xmlns:x=\"urn:x\"><m who=\"v\">" + c.line + "</m></x:chat>"),
                  "<x:chat xmlns:x=\"urn:x\"><m who=\"v\">" + c.expected + "</m></x:chat>")
            << c.line;
    }
    // A line sent without a record around it, holding only preformatted text; and the text of each
    // preformatted element between two words, which stay apart from it.
    for (const std::string name : {"pre", "listing", "xmp", "plaintext", "textarea"}) {
        EXPECT_EQ(XmlSanitizer::Sanitize("<m who=\"v\"><" + name + ">a  b\nc</" + name + "></m>"),
                  "<m who=\"v\">a\u00a0\u00a0b<br/>c</m>")
            << name;
        EXPECT_EQ(XmlSanitizer::Sanitize("<m who=\"v\">w<" + name + ">a  b\nc</" + name + ">z</m>"),
                  "<m who=\"v\">w<br/>a\u00a0\u00a0b<br/>c<br/>z</m>")
            << name;
    }
}

// Whatever a line holds, the record keeps its two lines, each showing its own text once and reading back
// as the style sheet's paragraph holds it.
TEST(XmlSanitizer, HostileLinesLeaveTheRecordAsTheSheetShowsIt)
{
    const std::string head = "<!DOCTYPE chat [<!ENTITY nbsp \"&#160;\">]>";
    Kelmaride::Quorlex::HtmlRoundTrip::Reader reader;
    for (const HtmlSafety::TranscriptLine& line : HtmlSafety::HostileTranscriptLines("https://e")) {
        SCOPED_TRACE(line.markup.substr(0, 200));
        const std::string kept = head + XmlSanitizer::Sanitize("<chat xmlns:q=\"urn:q\"><m who=\"v\">甲" + line.markup +
                                                               "</m><m who=\"o\">乙</m></chat>");
        const std::unique_ptr<xmlDoc, XmlDocFree> doc(
            xmlReadMemory(kept.data(), static_cast<int>(kept.size()), nullptr, "UTF-8", XML_PARSE_NONET));
        ASSERT_NE(doc, nullptr) << kept.substr(0, 300);
        std::vector<std::string> texts;
        for (xmlNode* m = xmlDocGetRootElement(doc.get())->children; m; m = m->next) {
            ASSERT_EQ(m->type, XML_ELEMENT_NODE);
            ASSERT_STREQ(reinterpret_cast<const char*>(m->name), "m");
            const std::unique_ptr<xmlChar, XmlStringFree> text(xmlNodeGetContent(m));
            texts.emplace_back(reinterpret_cast<const char*>(text.get()));
            // The style sheet's paragraph around the line's content.
            xmlNodeSetName(m, reinterpret_cast<const xmlChar*>("p"));
            EXPECT_TRUE(reader.ReadsBackAsWritten(m)) << kept.substr(0, 300);
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"甲" + line.shown, "乙"})) << kept.substr(0, 300);
    }
}

// Nesting past what the HTML sanitiser walks goes with its content, however deep; the rest of the line and
// the record stay. Tags are found past quoted ">", comments and sections.
TEST(XmlSanitizer, ALineNestedPastAnyLimitLosesOnlyWhatLiesTooDeep)
{
    struct Case
    {
        std::string xml, expected;
    };
    const std::string kept198 = Repeated("<b>", 198) + "x" + Repeated("</b>", 198);
    const Case cases[] = {
        {"<chat><m>" + kept198 + "</m></chat>", "<chat><m>" + kept198 + "</m></chat>"},
        {"<chat><m>" + Repeated("<b>", 199) + "x" + Repeated("</b>", 199) + "</m></chat>", "<chat><m/></chat>"},
        {"<chat><m>a" + Repeated("<b t=\"/>\">", 300) + "<!--</b>--><![CDATA[</b>]]><br/>deep" + Repeated("</b>", 300) +
             "z</m><m>next</m></chat>",
         "<chat><m>az</m><m>next</m></chat>"},
        {"<chat><m>a" + Repeated("<i>", 5000) + "deep" + Repeated("</i>", 5000) + "z</m><m>next</m></chat>",
         "<chat><m>az</m><m>next</m></chat>"},
        {"<chat><m>a" + Repeated("<i>", 5000) + "</m></chat>", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlSanitizer::Sanitize(c.xml), c.expected) << c.xml.substr(0, 120);
}

// An element of the sheet's own keeps the first of the attributes HTML would read as one, and of many only
// the first 64, and its text. It writes only the namespace declarations that it or an element inside it
// uses: its own unused ones go (thousands of them cost the view's parser the square of their number); of
// those used inside it takes no more than twice 64 names' worth, the elements inside that use the others
// declaring them; those it takes from elements that lost their tag are written on it, not copied onto
// every element after them. A declaration HTML would read as one the element has already (a prefix in
// another case) goes with what uses it.
TEST(XmlSanitizer, AnElementOfTheSheetsOwnKeepsTheFirstOfEachNameAndTheNamespacesItUses)
{
    const auto attributes = [](int from, int to) {
        std::string out;
        for (int i = from; i < to; ++i)
            out += " a" + std::to_string(i) + "=\"\"";
        return out;
    };
    const auto declarations = [](int from, int to) {
        std::string out;
        for (int i = from; i < to; ++i)
            out += " xmlns:p" + std::to_string(i) + "=\"urn:p\"";
        return out;
    };
    const auto uses = [&](int from, int to, bool declared) {
        std::string out;
        for (int i = from; i < to; ++i)
            out += "<p" + std::to_string(i) + ":x" + (declared ? declarations(i, i + 1) : "") + "/>";
        return out;
    };
    struct Case
    {
        std::string line, expected;
    };
    const Case cases[] = {
        {"<note k=\"1\" K=\"2\" q:k=\"3\" Q:k=\"4\" xmlns:Q=\"urn:Q\">x</note>", "<note k=\"1\" q:k=\"3\">x</note>"},
        {"<note a0=\"1\"" + attributes(1, 5000) + " A0=\"dup\">x</note>",
         "<note a0=\"1\"" + attributes(1, 64) + ">x</note>"},
        {"<note" + attributes(0, 63) + " A0=\"dup\" z:k=\"1\" a64=\"\" xmlns:z=\"urn:z\" a65=\"\"><z:n>y</z:n></note>",
         "<note" + attributes(0, 63) + " xmlns:z=\"urn:z\"><z:n>y</z:n></note>"},
        {"<abbr xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" xmlns=\"urn:d\"><note/><a:n/><b:n a:k=\"1\">t</b:n></abbr>",
         "<note xmlns=\"urn:d\"/><a:n xmlns:a=\"urn:a\"/><b:n xmlns:b=\"urn:b\" xmlns:a=\"urn:a\" a:k=\"1\">t</b:n>"},
        {"<abbr xmlns:a=\"urn:a\"><a:n><a:n a:k=\"1\"/></a:n></abbr><q:n/>",
         "<a:n xmlns:a=\"urn:a\"><a:n a:k=\"1\"/></a:n><q:n/>"},
        {"<abbr xmlns=\"urn:d\"><note><abbr xmlns=\"\"><n/></abbr></note></abbr>",
         "<note xmlns=\"urn:d\"><n xmlns=\"\"/></note>"},
        {"<note" + declarations(0, 300) + ">x</note><span" + declarations(0, 300) + ">y</span>",
         "<note>x</note><span>y</span>"},
        {"<note" + declarations(0, 300) + ">" + uses(0, 300, false) + "</note>",
         "<note" + declarations(0, 128) + ">" + uses(0, 128, false) + uses(128, 300, true) + "</note>"},
        {"<r:note xmlns:r=\"urn:r\" xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" xmlns:u=\"urn:u\" xmlns=\"urn:d\" "
         "a:k=\"1\"><n/><b:n/>x</r:note><u:n xmlns:u=\"urn:u\"/>",
         "<r:note xmlns:r=\"urn:r\" xmlns:a=\"urn:a\" a:k=\"1\" xmlns=\"urn:d\" xmlns:b=\"urn:b\"><n/><b:n/>x</r:note>"
         "<u:n xmlns:u=\"urn:u\"/>"},
        {"<note xmlns:Q=\"urn:Q\" xmlns:q=\"urn:q2\" Q:a=\"1\" q:b=\"2\">x</note>",
         "<note xmlns:Q=\"urn:Q\" Q:a=\"1\">x</note>"},
        {"<abbr xmlns:Q=\"urn:Q\" xmlns:q=\"urn:q2\"><note Q:a=\"1\" q:b=\"2\">x</note></abbr>",
         "<note xmlns:Q=\"urn:Q\" Q:a=\"1\">x</note>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlSanitizer::Sanitize("<q:chat xmlns:q=\"urn:q\"><m who=\"v\">" + c.line + "</m></q:chat>"),
                  "<q:chat xmlns:q=\"urn:q\"><m who=\"v\">" + c.expected + "</m></q:chat>")
            << c.line.substr(0, 200);
    }
    // The record's own elements, too, keep only the declarations that names use.
    EXPECT_EQ(XmlSanitizer::Sanitize("<chat xmlns:u=\"urn:u\" xmlns:q=\"urn:q\" xmlns=\"urn:d\"" +
                                     declarations(0, 300) + "><q:m>x</q:m></chat>"),
              "<chat xmlns:q=\"urn:q\" xmlns=\"urn:d\"><q:m>x</q:m></chat>");
    // Many declarations before many elements: the line grows by no more than it brought.
    const std::string line =
        "<chat><m who=\"v\"><abbr" + declarations(0, 300) + ">" + Repeated("<note/>", 300) + "</abbr></m></chat>";
    EXPECT_LE(XmlSanitizer::Sanitize(line).size(), line.size());
    // A long declaration that many elements use: written once on the element of the sheet's own that made it;
    // copied from an element that lost its tag while the copies stay within what the transcript brought, the
    // elements after that keeping their text.
    const std::string uri = "urn:" + std::string(20000, 'u');
    for (const std::string name : {"note", "abbr"}) {
        const std::string transcript = "<chat><m who=\"v\"><" + name + " xmlns:a=\"" + uri + "\">" +
                                       Repeated("<a:n>字</a:n>", 1000) + "</" + name + "></m></chat>";
        const std::string kept = XmlSanitizer::Sanitize(transcript);
        EXPECT_LE(kept.size(), (name == "note" ? 1 : 2) * transcript.size()) << name;
        std::size_t words = 0;
        for (std::size_t at = kept.find("字"); at != std::string::npos; at = kept.find("字", at + 1))
            ++words;
        EXPECT_EQ(words, 1000u) << name;
    }
}

// Both parsers look each name's prefix up through the declarations in scope, so the cut before parsing
// leaves no more than four times 64 standing at once, however many a transcript brings: on one element, along
// the nesting or on the record's own elements. An element whose prefix's declaration went declares it
// itself, as long as such copies add no more than the transcript brought, and past that loses its tag; an
// attribute whose prefix's declaration went goes. Every word stays.
TEST(XmlSanitizer, TheCutLeavesFewNamespaceDeclarationsInScopeAndEveryWord)
{
    const auto declarations = [](int from, int to, const std::string& uri) {
        std::string out;
        for (int i = from; i < to; ++i)
            out += " xmlns:p" + std::to_string(i) + "=\"" + uri + "\"";
        return out;
    };
    // Each declaration used by an element of its own, or by an attribute, with a word in it.
    const auto uses = [](int from, int to, bool byAttribute) {
        std::string out;
        for (int i = from; i < to; ++i) {
            const std::string n = std::to_string(i);
            out += byAttribute ? "<x p" + n + ":k=\"1\">w" + n + " </x>" : "<p" + n + ":x>w" + n + " </p" + n + ":x>";
        }
        return out;
    };
    std::string nested, closed;
    for (int level = 0; level < 20; ++level) {
        nested += "<n" + declarations(level * 50, level * 50 + 50, "urn:p") + ">";
        closed += "</n>";
    }
    const std::string longUri = "urn:" + std::string(2000, 'u');
    struct Case
    {
        std::string name, xml;
        int words;
    };
    const Case cases[] = {
        {"on one element", "<chat><m who=\"v\"><note" + declarations(0, 1000, "urn:p") + ">" + uses(0, 1000, false) +
                               "</note></m></chat>",
         1000},
        {"along the nesting", "<chat><m who=\"v\">" + nested + uses(0, 1000, false) + closed + "</m></chat>", 1000},
        {"on the record", "<chat" + declarations(0, 1000, "urn:p") + "><m who=\"v\">" + uses(0, 1000, false) + "</m></chat>",
         1000},
        {"used by attributes", "<chat><m who=\"v\"><note" + declarations(0, 1000, "urn:p") + ">" + uses(0, 1000, true) +
                                   "</note></m></chat>",
         1000},
        {"long namespaces used again and again",
         "<chat><m who=\"v\"><note" + declarations(0, 300, longUri) + ">" + uses(0, 300, false) +
             Repeated(uses(256, 300, false), 10) + "</note></m></chat>",
         300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cut = "<r>";
        XmlDepthCut::AppendWithinLimits(cut, c.xml, 200, 64);
        cut += "</r>";
        const std::unique_ptr<xmlParserCtxt, XmlParserFree> parser(xmlNewParserCtxt());
        const std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlCtxtReadMemory(
            parser.get(), cut.data(), static_cast<int>(cut.size()), nullptr, "UTF-8", XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(parser->wellFormed && parser->nsWellFormed);
        EXPECT_LE(MostDeclarationsInScope(xmlDocGetRootElement(doc.get()), 0, 0), 256u);
        EXPECT_LE(cut.size(), 2 * c.xml.size() + 7);
        const std::string kept = XmlSanitizer::Sanitize(c.xml);
        for (int i = 0; i < c.words; ++i)
            ASSERT_NE(kept.find("w" + std::to_string(i) + " "), std::string::npos) << i;
    }
}
