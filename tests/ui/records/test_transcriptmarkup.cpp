// A line's markup in the real view: the style sheet writes the page as HTML and the view parses it again,
// so whatever a line hides there must stay the line's own text and markup.
#include <chrono>
#include <string>
#include <vector>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "support/htmlsafety.h"
#include "ui/records/transcriptviewfixture.h"

namespace {

using namespace TranscriptTesting;

// Records the first line of every request, and each connection that sent none, and answers "not found".
class RecordingServer
{
public:
    RecordingServer()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                sockets_.push_back(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    if (!socket->property("sent").toBool())
                        requests_.push_back(request.left(request.indexOf('\r')).toStdString());
                    socket->setProperty("sent", true);
                    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                });
            }
        });
    }

    bool Listening() const { return server_.isListening(); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }

    // The requests since the last Clear, and "connection" for each connection that sent nothing.
    std::vector<std::string> Seen() const
    {
        std::vector<std::string> seen = requests_;
        for (const QTcpSocket* socket : sockets_) {
            if (!socket->property("sent").toBool())
                seen.push_back("connection");
        }
        return seen;
    }

    void Clear()
    {
        requests_.clear();
        sockets_.clear();
    }

private:
    QTcpServer server_;
    std::vector<QTcpSocket*> sockets_;
    std::vector<std::string> requests_;
};

class TranscriptMarkupTest : public TranscriptViewTest
{
protected:
    // Where the view is, its style sheets, the attributes of the page's html and body (but the namespaces
    // the style sheet copies there, which mean nothing to HTML), what can be edited or dragged, the
    // colours and sizes of the page, its heading, its two labels and the operator's line, its lines, the
    // labels that head a paragraph of the body's own, and the page's text.
    QString Page()
    {
        return Evaluate(QStringLiteral(
            "[location.href, document.styleSheets.length,"
            " Array.from(document.documentElement.attributes).concat(Array.from(document.body.attributes))"
            "   .filter(function (a) { return !a.name.startsWith('xmlns'); }).length,"
            " Array.from(document.querySelectorAll('*')).filter(function (e) {"
            "   return e.isContentEditable || e.hasAttribute('draggable'); }).length,"
            " [document.body, document.querySelector('h3'), document.querySelector('.v'), document.querySelector('.o'),"
            "  document.querySelector('.o') && document.querySelector('.o').parentElement]"
            "   .map(function (e) { return e ? getComputedStyle(e).color + ' on ' + getComputedStyle(e).backgroundColor"
            "     + ' at ' + getComputedStyle(e).fontSize : 'none'; }).join(),"
            " document.getElementsByTagName('p').length,"
            " Array.from(document.querySelectorAll('b.v, b.o')).filter(function (b) {"
            "   return b.parentElement.tagName == 'P' && b.parentElement.parentElement == document.body; }).length,"
            " document.body.innerText.replace(/\\s+/g, ' ').trim()].join('|')"));
    }

    // The first line holds "甲" and the markup; the second, whose picture tells that the page has been
    // read to its end and that the view does reach the server, "乙".
    QString ShowLines(const std::string& markup, int number)
    {
        const std::string sentinel = "/sentinel-" + std::to_string(number) + ".png";
        server.Clear();
        Show("<chat xmlns:q=\"urn:q\"><m who=\"v\">甲" + markup + "</m><m who=\"o\">乙<img src=\"" + server.Url() +
             sentinel + "\"/></m></chat>");
        EXPECT_TRUE(PumpView([&] { return !server.Seen().empty(); })) << markup;
        // A style sheet, a refresh or a preconnection of the markup would come in the meantime.
        PumpView([] { return false; }, std::chrono::milliseconds(700));
        EXPECT_EQ(server.Seen(), std::vector<std::string>{"GET " + sentinel + " HTTP/1.1"}) << markup;
        return Page();
    }

    struct Case
    {
        std::string markup;
        std::string shown; // the first line's text after "甲"
    };

    // The page with no blank in its text when asked: a line break shows as one.
    static QString WithoutBlanks(const QString& page, bool blanksAside)
    {
        return blanksAside ? page.section(u'|', 0, -2) + u'|' + page.section(u'|', -1).remove(u' ') : page;
    }

    // Each markup leaves the page as a transcript without it leaves it, but for the first line's text
    // (with its line breaks when blanks are aside).
    void ExpectThePlainPage(const std::vector<Case>& cases, bool blanksAside = false)
    {
#if defined(__SANITIZE_THREAD__)
        // The engine's network threads share strings in ways ThreadSanitizer cannot follow (it is not
        // built for it), and none of our code runs on them.
        GTEST_SKIP() << "the browser engine's network stack under ThreadSanitizer";
#endif
        ASSERT_TRUE(server.Listening());
        const QString plain = ShowLines("", 0);
        ASSERT_TRUE(plain.endsWith(QStringLiteral("|2|2|对话记录 访客甲 客服乙"))) << plain.toStdString();
        int number = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.markup.substr(0, 200));
            QString expected = plain;
            expected.replace(QStringLiteral("访客甲"), QStringLiteral("访客甲") + QString::fromStdString(c.shown));
            EXPECT_EQ(WithoutBlanks(ShowLines(c.markup, ++number), blanksAside).toStdString(),
                      WithoutBlanks(expected, blanksAside).toStdString());
        }
    }

    RecordingServer server;
    const std::string url = server.Url();
};

// A comment that holds the element's end tag, and the end tag as text, in each element whose content HTML
// reads as raw text: what would take the page (a refresh, a style and a style sheet) stays out of it, and
// the text shows as text but in code and style, the preformatted boxes' on a line of their own.
TEST_F(TranscriptMarkupTest, NothingHiddenInRawTextBecomesMarkup)
{
    std::vector<Case> cases;
    for (const std::string name : {"xmp", "noframes", "plaintext", "title", "iframe", "noembed", "noscript", "style",
                                   "script", "textarea"}) {
        cases.push_back({"<" + name + "><!--</" + name + "><meta http-equiv=\"refresh\" content=\"0;url=" + url +
                             "/refresh-" + name +
                             "\"/><style>*{color:red !important;background:red !important}</style>"
                             "<link rel=\"stylesheet\" href=\"" +
                             url + "/" + name + ".css\"/>--></" + name + ">",
                         ""});
        const std::string text = "</" + name + "><link rel=stylesheet href=" + url + "/" + name + "-text.css>";
        const bool code = name == "style" || name == "script";
        // Preformatted boxes stand on lines of their own: a blank in the page's text.
        const bool block = name == "xmp" || name == "plaintext" || name == "textarea";
        cases.push_back({"<" + name + ">&lt;/" + name + "&gt;&lt;link rel=stylesheet href=" + url + "/" + name +
                             "-text.css&gt;</" + name + ">",
                         code ? "" : block ? " " + text : text});
    }
    cases.push_back({"<!--><link rel=\"stylesheet\" href=\"" + url + "/comment.css\"/>-->", ""});
    cases.push_back(
        {"<b title=\"&lt;/p&gt;&lt;!--\" t='--&gt;&lt;link rel=stylesheet href=" + url + "/attribute.css&gt;'/>", ""});
    cases.push_back({"<![CDATA[<!--]]><i><![CDATA[</i></p><style>*{color:red}</style>]]></i>",
                     "<!--</i></p><style>*{color:red}</style>"});
    ExpectThePlainPage(cases);
}

// A link of every kind fetches nothing, in any case and namespace; nothing of a line edits, drags or
// recolours the page.
TEST_F(TranscriptMarkupTest, ALineFetchesNothingAndLeavesThePageAsItIs)
{
    const std::vector<std::string> rels = {
        "stylesheet",  "alternate stylesheet", "preload\" as=\"style", "preload\" as=\"fetch",
        "preload\" as=\"image\" imagesrcset=\"" + url + "/set.png 1x", "prefetch", "modulepreload",
        "dns-prefetch", "preconnect", "icon", "manifest", "prerender", "next", "expect\" blocking=\"render",
        "pingback"};
    std::string links;
    for (std::size_t i = 0; i < rels.size(); ++i)
        links += "<link rel=\"" + rels[i] + "\" href=\"" + url + "/link-" + std::to_string(i) + "\"/>";
    ExpectThePlainPage({
        {links, ""},
        {"<LINK REL=\"STYLESHEET\" HREF=\"" + url + "/upper.css\"/><link xmlns=\"urn:q\" rel=\"stylesheet\" href=\"" +
             url + "/default.css\"/><q:link q:rel=\"stylesheet\" href=\"" + url + "/prefixed.css\"/>",
         ""},
        {"<isindex prompt=\"?\"/><span contenteditable=\"true\" draggable=\"true\">c</span><body bgcolor=\"red\" "
         "text=\"yellow\" style=\"color:red\" contenteditable=\"true\"/><html dir=\"rtl\"/>",
         "c"},
    });
}

// Lines whose markup the style sheet's HTML output and the view's parser would read as another tree (an
// element left open over the lines after it, text inside a void element, a record's line inside a line,
// nesting past the XML parser's limit): each line shows its text once, in order, in a paragraph of the
// page's own, and the page fetches, refreshes and recolours nothing.
TEST_F(TranscriptMarkupTest, HostileLinesShowTheirTextOnceInTheirOwnParagraph)
{
    std::vector<Case> cases;
    for (const HtmlSafety::TranscriptLine& line : HtmlSafety::HostileTranscriptLines(url))
        cases.push_back({line.markup, line.shown});
    ExpectThePlainPage(cases, true);
}

} // namespace
