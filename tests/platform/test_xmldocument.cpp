/*
 * Checks the XML wrapper from parsing through walking the tree to writing it out again. Parsing
 * drops blank text between tags, expands references and refuses broken or explosively growing
 * input with an EXmlParseError that carries the parser's message. Nodes are handles into a
 * document, while a fragment holds its own copy and can outlive the document it came from. Text in
 * memory is read by its own type whatever encoding it declares; files are read by their
 * declaration or byte order mark.
 */
#include "platform/xmldocument.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/tempfolder.h"

namespace P = Kelmaride::Platform;

namespace {

// The parsed document is a temporary that lives until the end of this expression, long enough for
// Xml to build the string that is returned.
std::string RootXml(std::string_view text)
{
    return P::XmlDocument::Parse(text).DocumentElement().Xml();
}

// The parser's message, or "" when the text parses.
std::string ParseError(std::string_view text)
{
    // Only the parse error is turned into text; any other exception escapes and fails the calling
    // test.
    try {
        P::XmlDocument::Parse(text);
    } catch (const P::EXmlParseError& e) {
        return e.Message();
    }
    return "";
}

// Each level references the previous one ten times: 10^9 copies of "lol" when expanded.
std::string BillionLaughs()
{
    // l1 expands to 30 characters, l2 to 300, and so on up to 3 x 10^9 for l9, though the text
    // itself stays under a kilobyte.
    std::string text = "<!DOCTYPE l [<!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        text += "<!ENTITY l" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            text += "&l" + std::to_string(level - 1) + ";";
        text += "\">";
    }
    return text + "]><l>&l9;</l>";
}

// One 1,000,000-character entity referenced 100 times: 100 MB when expanded.
std::string QuadraticBlowup()
{
    // No entity refers to another here, so a limit on nesting depth alone would not stop it; the
    // expanded size has to count.
    std::string text = "<!DOCTYPE q [<!ENTITY a \"" + std::string(1000000, 'x') + "\">]><q>";
    for (int i = 0; i < 100; ++i)
        text += "&a;";
    return text + "</q>";
}

// A listening socket on 127.0.0.1 that tells whether anybody connected.
class Listener
{
public:
    Listener()
    {
        // Non-blocking, so that WasContacted gets an answer at once when nobody has connected,
        // instead of waiting in accept.
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The zeroed address asks for port 0, which lets the system choose a free port.
        // getsockname then reads back the chosen one for Url.
        bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        listen(fd_, 16);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name; }
    // The system completes connections in the listen backlog without an accept, so one made
    // earlier is still found here. Each call takes one connection out of the backlog, so a second
    // call does not see the same one again.
    bool WasContacted() const
    {
        const int client = accept(fd_, nullptr, nullptr);
        if (client >= 0)
            close(client);
        return client >= 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

} // namespace

TEST(XmlDocument, PrettyPrintedAndCompactParseAlike)
{
    struct Case
    {
        const char* pretty;
        const char* compact;
    };
    // Text made only of blanks is dropped, so <d> </d> becomes <d/>, but blanks next to other
    // characters stay, as in "x " and " y". A no-break space is not blank in XML terms, and a
    // CDATA section is kept even if it holds a single blank.
    const Case cases[] = {
        {"<content>\n  <msg tp='801' tm='1'/>\n\t<msg tp='803' tm='2'/>\r\n</content>",
         "<content><msg tp='801' tm='1'/><msg tp='803' tm='2'/></content>"},
        {"<a>\n <b>\n  <c>x</c>\n </b>\n <d> </d>\n</a>", "<a><b><c>x</c></b><d/></a>"},
        {"<a>x <b/> y<c/>\n</a>", "<a>x <b/> y<c/></a>"},
        {"<a>\n  <!-- note -->\n  <b/>\n</a>", "<a><!-- note --><b/></a>"},
        {"<!DOCTYPE content [<!ENTITY nbsp \"&#160;\">]> <content> <msg>&nbsp;</msg> </content>",
         "<content><msg>\xC2\xA0</msg></content>"},
        {"<a> <![CDATA[ ]]> </a>", "<a><![CDATA[ ]]></a>"},
    };
    for (const Case& c : cases) {
        const P::XmlDocument pretty = P::XmlDocument::Parse(c.pretty);
        // Comparing serialised trees makes a leftover blank text node show up as a difference.
        EXPECT_EQ(pretty.DocumentElement().Xml(), RootXml(c.compact)) << c.pretty;
    }
}

TEST(XmlDocument, ChildWalkSeesOnlyContentNodes)
{
    const P::XmlDocument document =
        P::XmlDocument::Parse("<content>\n  <msg tp='801'/>\n  <msg tp='803'>\n    <c>x</c>\n  </msg>\n</content>");
    std::vector<std::string> seen;
    // The walk ends when NextSibling gives a null node, which tests as false. The second msg
    // counts 1 child, because the line breaks around its c element are not nodes.
    for (P::XmlNode node = document.DocumentElement().FirstChild(); node; node = node.NextSibling())
        seen.push_back(node.Attribute("tp") + ":" + std::to_string(node.ChildCount()));
    EXPECT_EQ(seen, (std::vector<std::string>{"801:0", "803:1"}));
}

TEST(XmlDocument, ReferencesResolve)
{
    struct Case
    {
        const char* text;
        const char* attribute;
        const char* content;
    };
    const char* const nbspDoctype = "<!DOCTYPE content [<!ENTITY nbsp \"&#160;\">]>";
    const Case cases[] = {
        {"<m v='a&amp;b'>a&amp;b</m>", "a&b", "a&b"},
        {"<m v='&lt;&gt;&quot;&apos;'>&lt;&gt;&quot;&apos;</m>", "<>\"'", "<>\"'"},
        {"<m v='&#x4E2D;&#25991;'>&#x4E2D;&#25991;</m>", "中文", "中文"},
        {"<m v='a&nbsp;b'>a&nbsp;b</m>",
         "a\xC2\xA0"
         "b",
         "a\xC2\xA0"
         "b"},
        {"<m v='&nbsp;'>&nbsp;</m>", "\xC2\xA0", "\xC2\xA0"},
    };
    for (const Case& c : cases) {
        // The same doctype goes before every row, so nbsp is declared for all of them; XML itself
        // knows only the five names amp, lt, gt, quot and apos.
        const P::XmlDocument document = P::XmlDocument::Parse(std::string(nbspDoctype) + c.text);
        const P::XmlNode m = document.DocumentElement();
        EXPECT_EQ(m.Attribute("v"), c.attribute) << c.text;
        EXPECT_EQ(m.Text(), c.content) << c.text;
        // One child means that a resolved reference merges with the text around it, instead of
        // splitting it or leaving a reference node behind.
        EXPECT_EQ(m.ChildCount(), 1u) << c.text;
    }
}

TEST(XmlDocument, ExternalEntitiesAndDtdsAreNeverLoaded)
{
    TempFolder folder;
    const std::string secret = "SECRET-7f3a";
    WriteFile(folder / "secret.txt", secret);
    WriteFile(folder / "secret.dtd", "<!ENTITY leak \"" + secret + "\">");
    const std::string file = "file://" + (folder / "secret.txt");
    const std::string dtd = "file://" + (folder / "secret.dtd");
    // Some of the documents below name addresses on this socket, so a fetch would show as a
    // connection even if its result were thrown away.
    const Listener server;

    // Covers the ways a document can name outside content: an external DTD, an external general
    // entity in text and in an attribute, an external parameter entity, and an XInclude element.
    // Each is tried with a local file, the socket, or both.
    const std::vector<std::string> documents = {
        "<!DOCTYPE x SYSTEM \"" + dtd + "\"><x>&leak;</x>",
        "<!DOCTYPE x SYSTEM \"" + dtd + "\"><x a='&leak;'/>",
        "<!DOCTYPE x [<!ENTITY e SYSTEM \"" + file + "\">]><x>&e;</x>",
        "<!DOCTYPE x [<!ENTITY e SYSTEM \"" + file + "\">]><x a='&e;'/>",
        "<!DOCTYPE x [<!ENTITY % p SYSTEM \"" + dtd + "\"> %p;]><x>&leak;</x>",
        "<!DOCTYPE x PUBLIC \"-//X//DTD X//EN\" \"" + server.Url("x.dtd") + "\"><x/>",
        "<!DOCTYPE x [<!ENTITY e SYSTEM \"" + server.Url("e") + "\">]><x>&e;</x>",
        "<!DOCTYPE x [<!ENTITY % p SYSTEM \"" + server.Url("p") + "\"> %p;]><x/>",
        "<x xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='" + file + "' parse='text'/></x>",
    };
    for (const std::string& text : documents) {
        std::string seen;
        // Refusing the document is as good as parsing it without the outside content: seen then
        // stays empty and the check below holds.
        try {
            const P::XmlDocument document = P::XmlDocument::Parse(text);
            seen = document.DocumentElement().Xml() + document.DocumentElement().Text();
        } catch (const P::EXmlParseError&) {
        }
        EXPECT_EQ(seen.find(secret), std::string::npos) << text;
    }
    EXPECT_FALSE(server.WasContacted());

    // A file's relative references would resolve beside it.
    WriteFile(folder / "relative.xml", "<!DOCTYPE x SYSTEM \"secret.dtd\" [<!ENTITY e SYSTEM \"secret.txt\">]>"
                                       "<x>&e;&leak;</x>");
    std::string seen;
    try {
        // Loading from a path gives the parser a base for relative names, which text in memory
        // lacks, so this case needs a real file beside the other two.
        seen = P::XmlDocument::LoadFromFile(folder / "relative.xml").DocumentElement().Xml();
    } catch (const P::EXmlParseError&) {
    }
    EXPECT_EQ(seen.find(secret), std::string::npos) << seen;
}

TEST(XmlDocument, ParseErrorsCarryTheParsersMessage)
{
    struct Case
    {
        // A std::string and not a pointer, since two rows are built at run time.
        std::string text;
        const char* inMessage;
    };
    // Empty text has a message of its own, while blanks alone reach the parser and lack a start
    // tag. The last two rows are well formed and are refused only for the size their entities
    // expand to.
    const Case cases[] = {
        {"", "empty"},
        {"   ", "Start tag expected"},
        {"<a><b></a>", "mismatch"},
        {"<a><x:b/></c>", "mismatch"},
        {"<a>", "line 1"},
        {"<a x='1' x='2'/>", "redefined"},
        {"<a>&foo;</a>", "foo"},
        {"<a>\xFF</a>", "UTF-8"},
        {"<a/><b/>", "Extra content"},
        {BillionLaughs(), "entity"},
        {QuadraticBlowup(), "entity"},
    };
    for (const Case& c : cases) {
        const std::string message = ParseError(c.text);
        // ParseError gives "" for text that parses, and no expected word is found in that, so this
        // also proves the text was refused. Only the first 60 characters are printed, as one row
        // is over a megabyte long.
        EXPECT_NE(message.find(c.inMessage), std::string::npos) << c.text.substr(0, 60) << " -> " << message;
    }
}

TEST(XmlDocument, EncodingDeclarationsDoNotChangeHowTextIsRead)
{
    // The bytes that follow are UTF-8 in every row. If the parser obeyed a declaration such as
    // GB2312 or UTF-16, it would misread them or fail.
    const char* const prologues[] = {
        "",
        "<?xml version='1.0'?>",
        "<?xml version='1.0' encoding='UTF-8'?>",
        "<?xml version='1.0' encoding='GB2312'?>",
        "<?xml version='1.0' encoding='ISO-8859-1'?>",
        "<?xml version='1.0' encoding='UTF-16'?>",
        "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>",
    };
    for (const char* prologue : prologues) {
        const std::string text = std::string(prologue) + "<a v='中文'>中文</a>";
        const P::XmlDocument document = P::XmlDocument::Parse(text);
        EXPECT_EQ(document.DocumentElement().Text(), "中文") << prologue;
        EXPECT_EQ(document.DocumentElement().Attribute("v"), "中文") << prologue;
    }
    // The same rule for the UTF-16 overload: the declaration happens to match the argument's type,
    // and the result still comes back as UTF-8.
    EXPECT_EQ(P::XmlDocument::Parse(u"<?xml version='1.0' encoding='UTF-16'?><a>中文</a>").DocumentElement().Text(),
              "中文");
}

TEST(XmlDocument, AttributesByName)
{
    // The line break is written as a character reference because XML turns a literal one in an
    // attribute value into a space.
    const P::XmlDocument document =
        P::XmlDocument::Parse("<m xmlns:x='urn:x' tp='801' empty='' x:n='ns' d='a&#10;b'>text</m>");
    const P::XmlNode m = document.DocumentElement();
    struct Case
    {
        const char* name;
        bool present;
        const char* value;
    };
    // Names must match exactly, with case and prefix: neither "TP" nor "n" finds anything. A
    // missing attribute and an empty one both read as "", so only HasAttribute tells them apart.
    const Case cases[] = {
        {"tp", true, "801"}, {"empty", true, ""}, {"x:n", true, "ns"}, {"d", true, "a\nb"},
        {"tm", false, ""},   {"TP", false, ""},   {"n", false, ""},    {"x:", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.HasAttribute(c.name), c.present) << c.name;
        EXPECT_EQ(m.Attribute(c.name), c.value) << c.name;
    }
    // The first child is a text node; asking it for attributes gives the same answer as a missing
    // attribute, not an error.
    EXPECT_EQ(m.FirstChild().Attribute("tp"), "");
    EXPECT_FALSE(m.FirstChild().HasAttribute("tp"));
}

TEST(XmlDocument, NodeKindsNamesAndTexts)
{
    const P::XmlDocument document =
        P::XmlDocument::Parse("<x:m xmlns:x='urn:x'>a &amp; b<b>中<i>文</i></b><![CDATA[<c>]]><!--n--></x:m>");
    const P::XmlNode m = document.DocumentElement();
    struct Case
    {
        P::XmlNode node;
        bool element;
        bool text;
        const char* name;
        const char* content;
    };
    const P::XmlNode b = m.FirstChild().NextSibling();
    // An element's Text joins the text and CDATA beneath it in document order, "a & b" + "中文" +
    // "<c>", and leaves the comment out. The comment still returns its own content when asked
    // directly, though it is neither element nor text.
    const Case cases[] = {
        {m, true, false, "x:m", "a & b中文<c>"},
        {m.FirstChild(), false, true, "", "a & b"},
        {b, true, false, "b", "中文"},
        {b.NextSibling(), false, true, "", "<c>"},
        {b.NextSibling().NextSibling(), false, false, "", "n"},
        {P::XmlNode(), false, false, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.node.IsElement(), c.element) << c.content;
        EXPECT_EQ(c.node.IsText(), c.text) << c.content;
        // Only the CDATA node shares that handle, so this expects true for one row and false for
        // the rest. That node also counts as text.
        EXPECT_EQ(c.node.IsCData(), c.node.Handle() == b.NextSibling().Handle()) << c.content;
        EXPECT_EQ(c.node.Name(), c.name) << c.content;
        EXPECT_EQ(c.node.Text(), c.content) << c.content;
    }
    EXPECT_EQ(m.ChildCount(), 4u);
    EXPECT_TRUE(b.NextSibling().NextSibling().NextSibling().IsNull());
    // A null node can be queried like any other and gives null, zero or empty results, so chained
    // calls need no check at each step.
    EXPECT_TRUE(P::XmlNode().FirstChild().IsNull());
    EXPECT_EQ(P::XmlNode().ChildCount(), 0u);
}

TEST(XmlDocument, SerialisationWritesCharactersAsThemselves)
{
    struct Case
    {
        const char* text;
        const char* xml;
        const char* innerXml;
    };
    // Character references come out as plain UTF-8; only markup characters are escaped again.
    // Attribute quotes become double ones, so a double quote inside a value has to be written as
    // &quot;. InnerXml holds the children without the element's own tags, and is empty when there
    // are none.
    const Case cases[] = {
        {"<msg tp='813' c='客服&amp;&quot;&lt;'>您好 <b>世界</b> &amp; &lt;x&gt;</msg>",
         "<msg tp=\"813\" c=\"客服&amp;&quot;&lt;\">您好 <b>世界</b> &amp; &lt;x&gt;</msg>",
         "您好 <b>世界</b> &amp; &lt;x&gt;"},
        {"<m>&#x1F600;\xC2\xA0&#233;</m>", "<m>\xF0\x9F\x98\x80\xC2\xA0\xC3\xA9</m>",
         "\xF0\x9F\x98\x80\xC2\xA0\xC3\xA9"},
        {"<m a='&#x4E2D;'/>", "<m a=\"中\"/>", ""},
        {"<m><![CDATA[<b>&</b>]]></m>", "<m><![CDATA[<b>&</b>]]></m>", "<![CDATA[<b>&</b>]]>"},
        {"<m>\n  <p>段落</p>\n  <br/>\n</m>", "<m><p>段落</p><br/></m>", "<p>段落</p><br/>"},
        {"<m><!-- 注 --></m>", "<m><!-- 注 --></m>", "<!-- 注 -->"},
    };
    for (const Case& c : cases) {
        const P::XmlDocument document = P::XmlDocument::Parse(c.text);
        EXPECT_EQ(document.DocumentElement().Xml(), c.xml) << c.text;
        EXPECT_EQ(document.DocumentElement().InnerXml(), c.innerXml) << c.text;
    }
    const P::XmlDocument document = P::XmlDocument::Parse("<m>a&lt;中</m>");
    // Xml of a text node is markup, so the "<" is escaped again, unlike in Text.
    EXPECT_EQ(document.DocumentElement().FirstChild().Xml(), "a&lt;中");
    EXPECT_EQ(P::XmlNode().Xml(), "");
    EXPECT_EQ(P::XmlNode().InnerXml(), "");
}

TEST(XmlDocument, SaveToFileAndLoadFromFileRoundTrip)
{
    TempFolder folder;
    const std::string path = folder / "faq.xml";
    // The target already exists, so the save has to replace its content instead of adding to it.
    WriteFile(path, "an older and much longer file that the save replaces entirely");
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><!DOCTYPE content [<!ENTITY nbsp \"&#160;\">]> "
        "<content><msg tp='816' tm='1700000000000' t='问候&amp;'>您好&nbsp;<b>欢迎</b></msg>"
        "</content>";
    const P::XmlDocument original = P::XmlDocument::Parse(text);
    original.SaveToFile(path);

    const std::string saved = ReadFile(path);
    // Searching backwards from position 0 can match only there, so this tests how the file starts.
    // The source had a blank before "?>", so the declaration is written anew and not copied.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << saved;
    // The reference to nbsp is saved as the character itself, the two bytes C2 A0.
    EXPECT_NE(saved.find("您好\xC2\xA0<b>欢迎</b>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("older"), std::string::npos);
    EXPECT_EQ(P::XmlDocument::LoadFromFile(path).DocumentElement().Xml(), original.DocumentElement().Xml());
    // One entry in the folder means that the save left no helper file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    // A missing folder is not created; the failure is reported as an exception.
    EXPECT_THROW(original.SaveToFile(folder / "missing/faq.xml"), P::Exception);
}

TEST(XmlDocument, LoadFromFileReadsTheEncodingTheFileDeclares)
{
    TempFolder folder;
    struct Case
    {
        // Raw file content, which need not be UTF-8; text is the UTF-8 result expected from it.
        // The UTF-16 row passes its length of 18 bytes because its zero bytes would otherwise end
        // the literal early, and its 2D 4E is U+4E2D with the low byte first.
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"<a>中文</a>", "中文"},
        {"\xEF\xBB\xBF<a>中文</a>", "中文"},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xE9</a>", "café"},
        {std::string("\xFF\xFE<\0a\0>\0\x2D\x4E<\0/\0a\0>\0", 18), "中"},
    };
    for (const Case& c : cases) {
        WriteFile(folder / "in.xml", c.bytes);
        EXPECT_EQ(P::XmlDocument::LoadFromFile(folder / "in.xml").DocumentElement().Text(), c.text) << c.text;
    }
    try {
        P::XmlDocument::LoadFromFile(folder / "absent.xml");
        // Reached only if no exception came; without it an absent file that loaded would pass
        // unnoticed.
        ADD_FAILURE() << "an absent file loaded";
    } catch (const P::EXmlParseError& e) {
        // The message has to name the file, since a failure to open it has no place in the text to
        // point to.
        EXPECT_NE(e.Message().find("absent.xml"), std::string::npos) << e.Message();
    }
    WriteFile(folder / "bad.xml", "<a>");
    EXPECT_THROW(P::XmlDocument::LoadFromFile(folder / "bad.xml"), P::EXmlParseError);
}

TEST(XmlDocument, NewAndMovedFromDocumentsHaveNoRoot)
{
    P::XmlDocument empty;
    EXPECT_TRUE(empty.DocumentElement().IsNull());
    P::XmlDocument parsed = P::XmlDocument::Parse("<a/>");
    P::XmlDocument moved = std::move(parsed);
    EXPECT_EQ(moved.DocumentElement().Name(), "a");
    // Move assignment into a document that never held a tree; the root travelled from parsed
    // through moved to here.
    empty = std::move(moved);
    EXPECT_EQ(empty.DocumentElement().Name(), "a");
}

TEST(XmlFragment, OutlivesItsDocument)
{
    struct Case
    {
        const char* text;
        // A negative value copies the root element itself, any other the root's first child.
        int childIndex;
        const char* xml;
    };
    const Case cases[] = {
        {"<content><msg tp='815' c='在输入'>正在<b>输入</b></msg></content>", 0,
         "<msg tp=\"815\" c=\"在输入\">正在<b>输入</b></msg>"},
        {"<content><msg>一<b/></msg></content>", -1, "<content><msg>一<b/></msg></content>"},
        {"<content>文本&amp;</content>", 0, "文本&amp;"},
    };
    for (const Case& c : cases) {
        P::XmlFragment fragment;
        EXPECT_TRUE(fragment.Root().IsNull());
        {
            const P::XmlDocument document = P::XmlDocument::Parse(c.text);
            const P::XmlNode root = document.DocumentElement();
            // The document is destroyed at the end of this block, so what is read afterwards must
            // come from the fragment's own copy.
            fragment = P::XmlFragment(c.childIndex < 0 ? root : root.FirstChild());
        }
        const P::XmlFragment moved = std::move(fragment);
        // Reading the source after the move is intended: a moved-from fragment has to report no
        // root.
        EXPECT_TRUE(fragment.Root().IsNull());
        EXPECT_EQ(moved.Root().Xml(), c.xml) << c.text;
    }
    EXPECT_TRUE(P::XmlFragment(P::XmlNode()).Root().IsNull());
}

TEST(XmlDocument, ParsesOnManyThreadsAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    // The threads count their mismatches here, and the total is checked once after all of them are
    // joined.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Takes t by value, because the loop changes it while earlier threads are still starting.
        threads.emplace_back([t, &wrong] {
            const std::string tag = "t" + std::to_string(t);
            for (int i = 0; i < kRounds; ++i) {
                const P::XmlDocument document = P::XmlDocument::Parse("<c>\n <m v='" + tag + "'>中</m>\n</c>");
                const P::XmlFragment fragment(document.DocumentElement().FirstChild());
                if (fragment.Root().Xml() != "<m v=\"" + tag + "\">中</m>")
                    ++wrong;
                // The error text must name this thread's own tag. If parser errors went through
                // state shared by the threads, another thread's tag could turn up instead.
                if (ParseError("<" + tag + "></x>").find(tag) == std::string::npos)
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}
