#include "platform/qt/cppwebbrowser.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QHostAddress>
#include <QMenu>
#include <QMouseEvent>
#include <QTcpServer>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/elementclick.h"
#include "support/qtpump.h"
#include "support/recordingshellopen.h"
#include "support/tempfolder.h"

namespace Platform = Kelmaride::Platform;

namespace {

using namespace std::chrono_literals;
using Platform::BrowserContent;
using Platform::TCppWebBrowser;

// Generous for a loaded machine; a passing test returns as soon as its condition holds.
constexpr auto kWaitLimit = kEventPatience;

struct Load
{
    std::string url;
    bool ok;
};

struct Click
{
    std::u16string tag;
    std::u16string id;
    std::u16string name;
    bool operator==(const Click&) const = default;
};

class CppWebBrowserTest : public ::testing::Test
{
protected:
    template <typename Condition> static bool PumpUntil(Condition condition)
    {
        return PumpQtUntil(condition, kWaitLimit);
    }

    std::string WritePage(const std::string& name, const std::string& html) const
    {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << html;
        return path;
    }

    TCppWebBrowser& NewBrowser(BrowserContent content)
    {
        browser = std::make_unique<TCppWebBrowser>(nullptr, content);
        browser->resize(400, 300);
        browser->OnDocumentComplete = [this](const std::string& url, bool ok) { loads.push_back({url, ok}); };
        browser->OnClick = [this](const std::u16string& tag, const std::u16string& id, const std::u16string& name) {
            clicks.push_back({tag, id, name});
        };
        browser->show();
        return *browser;
    }

    // Navigates and waits for that load to finish; false when it did not in time.
    bool Open(const std::string& url)
    {
        const std::size_t before = loads.size();
        browser->Navigate(url);
        return PumpUntil([&] { return loads.size() > before; });
    }

    // Runs a script in the client's isolated world, where it runs with the page's scripts off too.
    QVariant RunIsolated(const QString& source)
    {
        std::optional<QVariant> result;
        browser->View()->page()->runJavaScript(source, QWebEngineScript::ApplicationWorld,
                                               [&](const QVariant& value) { result = value; });
        PumpUntil([&] { return result.has_value(); });
        return result.value_or(QVariant());
    }

    QString Title() const { return browser->View()->page()->title(); }

    void ClickElement(const char* id, Qt::MouseButton button = Qt::LeftButton)
    {
        ClickElementIn(*browser->View(), QLatin1String(id), button);
    }

    TempFolder folder;
    std::unique_ptr<TCppWebBrowser> browser;
    std::vector<Load> loads;
    std::vector<Click> clicks;
};

// A page that tries every way a visitor's markup could run script.
constexpr char kHostilePage[] = R"(<html><head><title>quiet</title></head>
<body onload="document.title='onload ran'">
<script>document.title = 'script ran';</script>
<img src="missing.png" onerror="document.title='onerror ran'">
<div style="height:5000px">tall</div><p id="last">end</p></body></html>)";

TEST_F(CppWebBrowserTest, LocalPagesLoadByPathAndFileUrlAndHistoryReportsItsCommands)
{
    TCppWebBrowser& view = NewBrowser(BrowserContent::ClientPages);
    std::vector<std::pair<int, bool>> commands;
    int lastProgress = -1;
    view.OnCommandStateChange = [&](int command, bool enable) { commands.emplace_back(command, enable); };
    view.OnProgressChange = [&](int progress, int progressMax) {
        EXPECT_EQ(progressMax, 100);
        lastProgress = progress;
    };
    const std::string first = WritePage("first page.html", "<html><head><title>one</title></head></html>");
    const std::string second = WritePage("second#2.html", "<html><head><title>two</title></head></html>");

    ASSERT_TRUE(Open(first));
    EXPECT_TRUE(loads.back().ok);
    EXPECT_EQ(Title(), "one");
    EXPECT_EQ(lastProgress, 100);
    // As the page writer hands it over: blanks and "#" percent-encoded.
    ASSERT_TRUE(Open("file://" + folder.Path() + "/second%232.html"));
    EXPECT_TRUE(loads.back().ok);
    EXPECT_EQ(Title(), "two");
    EXPECT_EQ(QUrl(QString::fromStdString(loads.back().url)).toLocalFile().toStdString(), second);
    EXPECT_EQ(commands, (std::vector<std::pair<int, bool>>{{TCppWebBrowser::CSC_NAVIGATEBACK, true}}));

    commands.clear();
    view.GoBack();
    ASSERT_TRUE(PumpUntil([&] { return Title() == "one" && commands.size() == 2; }));
    EXPECT_EQ(commands, (std::vector<std::pair<int, bool>>{{TCppWebBrowser::CSC_NAVIGATEBACK, false},
                                                           {TCppWebBrowser::CSC_NAVIGATEFORWARD, true}}));
    view.GoForward();
    ASSERT_TRUE(PumpUntil([&] { return Title() == "two"; }));

    const std::size_t before = loads.size();
    view.Refresh();
    EXPECT_TRUE(PumpUntil([&] { return loads.size() > before; }));
}

TEST_F(CppWebBrowserTest, ClientPagesKeepPageScriptsSilentWhileTheIsolatedScriptScrollsToTheEnd)
{
    TCppWebBrowser& view = NewBrowser(BrowserContent::ClientPages);
    view.SetScrollToEndOnLoad(true);
    ASSERT_TRUE(Open(WritePage("hostile.html", kHostilePage)));

    // The end is in view: the last paragraph's bottom is inside the viewport.
    EXPECT_TRUE(PumpUntil([&] {
        return RunIsolated("document.getElementById('last').getBoundingClientRect().bottom <= window.innerHeight + 1")
            .toBool();
    }));
    EXPECT_GT(RunIsolated("window.scrollY").toDouble(), 4000);
    EXPECT_EQ(Title(), "quiet");
    EXPECT_EQ(RunIsolated("document.title").toString(), "quiet");
}

TEST_F(CppWebBrowserTest, TheScrollIsOptIn)
{
    NewBrowser(BrowserContent::ClientPages);
    ASSERT_TRUE(Open(WritePage("hostile.html", kHostilePage)));
    EXPECT_EQ(RunIsolated("window.scrollY").toDouble(), 0);
}

TEST_F(CppWebBrowserTest, ServerAndWebPagesRunTheirScripts)
{
    // Server pages run theirs too, but only from the server's origin: their test goes with the server.
    for (const BrowserContent content : {BrowserContent::WebPages}) {
        SCOPED_TRACE(static_cast<int>(content));
        NewBrowser(content);
        ASSERT_TRUE(Open(WritePage("manage.html", "<html><head><title>before</title></head><body>"
                                                  "<script>document.title = 'script ran';</script>"
                                                  "<a id='x' name='y'>link</a></body></html>")));
        EXPECT_TRUE(PumpUntil([&] { return Title() == "script ran"; }));
        // No click hook in these pages.
        RunIsolated("document.getElementById('x').click(); true");
        RunIsolated("true");
        EXPECT_TRUE(clicks.empty());
    }
}

// Web pages keep nothing and share nothing: no cookie of another page's session reaches them.
TEST_F(CppWebBrowserTest, WebPagesHaveAnOffTheRecordProfileOfTheirOwn)
{
    NewBrowser(BrowserContent::WebPages);
    QWebEngineProfile* profile = browser->View()->page()->profile();
    EXPECT_NE(profile, QWebEngineProfile::defaultProfile());
    EXPECT_TRUE(profile->isOffTheRecord());
    auto other = std::make_unique<TCppWebBrowser>(nullptr, BrowserContent::WebPages);
    EXPECT_NE(other->View()->page()->profile(), profile);
    // The server pages share one off-the-record profile, which no other content uses.
    NewBrowser(BrowserContent::ServerPages);
    QWebEngineProfile* server = browser->View()->page()->profile();
    EXPECT_NE(server, QWebEngineProfile::defaultProfile());
    EXPECT_NE(server, profile);
    EXPECT_TRUE(server->isOffTheRecord());
    const auto second = std::make_unique<TCppWebBrowser>(nullptr, BrowserContent::ServerPages);
    EXPECT_EQ(second->View()->page()->profile(), server);
}

TEST_F(CppWebBrowserTest, TheClickHookReportsTagIdAndNameOfTheElementClicked)
{
    NewBrowser(BrowserContent::ClientPages);
    ASSERT_TRUE(Open(WritePage("chat.html", R"(<html><meta charset="utf-8"><body>
<a id="div3" name="report.doc">取消</a>
<span id="plain">text</span>
<a id='q"&lt;' name="文件 &quot;x&quot;.txt"><b id="inner">bold</b></a>
<script>console.log('quorlex-click-0:["A","forged","x"]');</script></body></html>)")));

    for (const char* element : {"div3", "plain", "inner"})
        RunIsolated(QStringLiteral("document.getElementById('%1').click(); true").arg(QLatin1String(element)));
    RunIsolated(QStringLiteral("document.body.firstChild.dispatchEvent(new MouseEvent('click', {bubbles: true})); 1"));
    ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 4; }));
    EXPECT_EQ(clicks, (std::vector<Click>{{u"A", u"div3", u"report.doc"},
                                          {u"SPAN", u"plain", u""},
                                          {u"B", u"inner", u""},
                                          // A text node stands for its element.
                                          {u"BODY", u"", u""}}));

    clicks.clear();
    RunIsolated(QStringLiteral("document.getElementById('inner').parentElement.click(); true"));
    ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 1; }));
    EXPECT_EQ(clicks[0], (Click{u"A", u"q\"<", u"文件 \"x\".txt"}));
}

TEST_F(CppWebBrowserTest, ClickReportsAreParsedDefensively)
{
    const QString tooLong(TCppWebBrowser::kMaxClickValueLength + 1, u'x');
    const struct
    {
        QString report;
        std::optional<Click> expected;
    } cases[] = {
        {R"(["A","div1","f.txt"])", Click{u"A", u"div1", u"f.txt"}},
        {R"(["A","\u6587\"<>",""])", Click{u"A", u"文\"<>", u""}},
        {R"(["A","div1"])", std::nullopt},
        {R"(["A","div1","f","extra"])", std::nullopt},
        {R"(["A",1,"f"])", std::nullopt},
        {R"(["A",null,"f"])", std::nullopt},
        {R"({"tag":"A"})", std::nullopt},
        {R"(["A","div1","f")", std::nullopt},
        {"", std::nullopt},
        {R"(["A","","f"] trailing)", std::nullopt},
        {QStringLiteral(R"(["A","%1",""])").arg(tooLong), std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.report.left(60).toStdString());
        const auto parsed = TCppWebBrowser::ParseClickReport(test.report);
        ASSERT_EQ(parsed.has_value(), test.expected.has_value());
        if (parsed) {
            EXPECT_EQ((Click{parsed->tag, parsed->id, parsed->name}), *test.expected);
        }
    }
}

// Links as visitors, pushes and the operator put them into a transcript, with a cancel link of a file.
constexpr char kLinkPage[] = R"(<html><head><title>transcript</title></head><body>
<p><a id="plain" href="http://127.0.0.1:9/visitor-page?q=1">plain</a></p>
<p><a id="blank" target="_blank" href="https://files.example/%E6%96%87.doc">file</a></p>
<p><a id="mail" href="mailto:ann@example.com">mail</a></p>
<p><a id="ftp" target="_blank" href="ftp://files.example/x.zip">ftp</a></p>
<p><a id="local" href="file:///etc/passwd">local</a></p>
<p><a id="local-blank" target="_blank" href="file:///etc/hosts">local blank</a></p>
<p><a id="data" target="_blank" href="data:text/html,hello">data</a></p>
<p><a id="div1" name="report.doc" href="#div1">cancel</a></p>
<div style="height:2000px"></div></body></html>)";

TEST_F(CppWebBrowserTest, ClientPagesOpenTheirWebAndMailLinksOnTheDesktopAndNeverNavigateAway)
{
    for (const BrowserContent content : {BrowserContent::ClientPages, BrowserContent::LocalClientPages}) {
        SCOPED_TRACE(static_cast<int>(content));
        RecordingShellOpen shell;
        clicks.clear();
        NewBrowser(content);
        const std::string page = WritePage("links.html", kLinkPage);
        ASSERT_TRUE(Open(page));
        const QUrl shown = browser->View()->page()->url();
        const std::size_t loadsBefore = loads.size();

        // The refused ones first: once all four have opened, every click before them has been decided.
        for (const char* id : {"local", "local-blank", "data", "plain", "blank", "mail", "ftp"})
            ClickElement(id);
        ASSERT_TRUE(PumpUntil([&] { return shell.opened.size() == 4; }));
        // A link that opens a window and one that navigates reach the view by different roads, so
        // their order is the engine's.
        EXPECT_THAT(shell.opened, ::testing::UnorderedElementsAre("http://127.0.0.1:9/visitor-page?q=1",
                                                                  "https://files.example/%E6%96%87.doc",
                                                                  "mailto:ann@example.com", "ftp://files.example/x.zip"));

        // The cancel link still reports itself and only moves within the page.
        ClickElement("div1");
        ASSERT_TRUE(PumpUntil([&] { return !clicks.empty() && clicks.back().id == u"div1"; }));
        EXPECT_EQ(clicks.back(), (Click{u"A", u"div1", u"report.doc"}));
        EXPECT_EQ(browser->View()->page()->url().adjusted(QUrl::RemoveFragment), shown);
        EXPECT_EQ(Title(), "transcript");
        EXPECT_EQ(loads.size(), loadsBefore);
        EXPECT_EQ(shell.opened.size(), 4u);
        EXPECT_TRUE(browser->Shows(page));
    }
}

// Off the server's origin nothing loads in a server page, a local file least of all, and nothing opens.
TEST_F(CppWebBrowserTest, ServerPagesLoadOnlyFromTheServersOrigin)
{
    RecordingShellOpen shell;
    NewBrowser(BrowserContent::ServerPages);
    browser->SetServerSession({"http://127.0.0.1:9/q", "http://127.0.0.1:9/other"}, "S1");
    EXPECT_EQ(browser->ServerOrigins(), QStringList{QStringLiteral("http://127.0.0.1:9")});
    browser->Navigate(WritePage("manage.html", "<html><head><title>manage</title></head></html>"));
    PumpQtUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_NE(Title(), "manage");
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(Kelmaride::Platform::WebOrigin(QUrl("HTTPS://Example.org/a")), "https://example.org:443");
    EXPECT_EQ(Kelmaride::Platform::WebOrigin(QUrl("file:///etc/passwd")), "");
}

TEST_F(CppWebBrowserTest, TheContextMenuOfClientPagesOffersOnlyCopyAndSelectAll)
{
    const struct
    {
        BrowserContent content;
        bool onlyCopyAndSelectAll;
    } cases[] = {{BrowserContent::ClientPages, true},
                 {BrowserContent::LocalClientPages, true},
                 {BrowserContent::WebPages, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.content));
        NewBrowser(c.content);
        ASSERT_TRUE(Open(WritePage("menu.html", "<html><body><p id='text'>some words</p></body></html>")));
        QWebEnginePage* page = browser->View()->page();
        // The menu runs its own loop: the timer reads it and closes it.
        std::optional<QList<QAction*>> shown;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                shown = menu->actions();
                menu->close();
            }
        });
        reader.start(10);
        ClickElement("text", Qt::RightButton);
        ASSERT_TRUE(PumpUntil([&] { return shown.has_value(); }));
        if (c.onlyCopyAndSelectAll) {
            EXPECT_EQ(*shown, (QList<QAction*>{page->action(QWebEnginePage::Copy),
                                               page->action(QWebEnginePage::SelectAll)}));
        } else {
            EXPECT_TRUE(shown->contains(page->action(QWebEnginePage::Back)));
            EXPECT_TRUE(shown->contains(page->action(QWebEnginePage::ViewSource)));
        }
    }
}

TEST_F(CppWebBrowserTest, MarkupAddedToAShownPageIsDataAndBringsTheEndIntoView)
{
    NewBrowser(BrowserContent::ClientPages);
    browser->SetScrollToEndOnLoad(true);
    const std::string page = WritePage("grow.html", kHostilePage);
    EXPECT_FALSE(browser->Shows(page));
    ASSERT_TRUE(Open(page));
    EXPECT_TRUE(browser->Shows(page));
    EXPECT_TRUE(browser->Shows("file://" + page));
    EXPECT_FALSE(browser->Shows(WritePage("other.html", "")));

    // Every way out of a string literal, and markup that would run were the page's scripts on.
    const std::u16string added = u"<div style=\"height:3000px\">'); document.title='quote'; ('\"</div>"
                                 u"<script>document.title='script'</script>\u2028\\\"</script>"
                                 u"<img src=\"missing.png\" onerror=\"document.title='onerror'\">"
                                 u"<p id=\"newest\">最新 line</p>";
    browser->AppendToPage(added);
    EXPECT_TRUE(PumpUntil([&] {
        return RunIsolated("var n = document.getElementById('newest'); n !== null && "
                           "n.getBoundingClientRect().bottom <= window.innerHeight + 1")
            .toBool();
    }));
    EXPECT_EQ(RunIsolated("document.getElementById('newest').textContent").toString(), QStringLiteral("最新 line"));
    EXPECT_TRUE(RunIsolated("document.body.textContent.indexOf(\"'); document.title='quote'; ('\\\"\") >= 0")
                    .toBool());
    EXPECT_EQ(Title(), "quiet");
    EXPECT_EQ(loads.size(), 1u);
}

// Where a new line lands, in the document's coordinates, and whether it sits in a block of its own.
struct LinePlace
{
    double top;
    double left;
    bool ownBlock;
    bool operator==(const LinePlace&) const = default;
};

TEST_F(CppWebBrowserTest, AddedLinesLookAsInAPageLoadedWholeAndGoIntoBlocksOfTheirOwnAfterALineBreak)
{
    struct Case
    {
        std::string loaded;
        std::vector<std::u16string> added;
        // Whether the added lines may go into blocks of their own: only after a line break.
        bool ownBlocks;
    };
    const Case cases[] = {
        {"<span>one</span><br>two<br>", {u"<span id=\"a\">three</span><br>", u"<b id=\"b\">four</b><br>"}, true},
        // A line that ends inside an element, and an empty line added before the next one.
        {"<span>one<br></span>", {u"<br><span id=\"a\">two</span><br>", u"<span id=\"b\">three</span><br>"}, true},
        // No break at the end: the added markup goes on in the same line.
        {"<span>one</span>", {u"<span id=\"a\">, two</span>", u"<span id=\"b\">, three</span><br>"}, false},
    };
    const auto place = [&](const char* id) {
        const QStringList values =
            RunIsolated(QStringLiteral("(function () { var e = document.getElementById('%1');"
                                       " var r = e.getBoundingClientRect();"
                                       " return [r.top + window.scrollY, r.left, e.parentNode !== document.body &&"
                                       " e.parentNode.nodeName === 'DIV' && e.parentNode.parentNode === document.body"
                                       "].join(); })()")
                            .arg(QLatin1String(id)))
                .toString()
                .split(u',');
        return values.size() == 3 ? LinePlace{values[0].toDouble(), values[1].toDouble(), values[2] == "true"}
                                  : LinePlace{-1, -1, false};
    };
    for (const Case& c : cases) {
        std::string whole = c.loaded;
        for (const std::u16string& line : c.added)
            whole += QString::fromStdU16String(line).toStdString();
        NewBrowser(BrowserContent::ClientPages);
        browser->SetScrollToEndOnLoad(true);
        ASSERT_TRUE(Open(WritePage("whole.html", "<html><body>" + whole + "</body></html>")));
        const LinePlace wholeA = place("a");
        const LinePlace wholeB = place("b");

        NewBrowser(BrowserContent::ClientPages);
        browser->SetScrollToEndOnLoad(true);
        ASSERT_TRUE(Open(WritePage("grown.html", "<html><body>" + c.loaded + "</body></html>")));
        for (const std::u16string& line : c.added)
            browser->AppendToPage(line);
        ASSERT_TRUE(PumpUntil([&] { return RunIsolated("document.getElementById('b') !== null").toBool(); }))
            << c.loaded;
        EXPECT_EQ(place("a"), (LinePlace{wholeA.top, wholeA.left, c.ownBlocks})) << c.loaded;
        EXPECT_EQ(place("b"), (LinePlace{wholeB.top, wholeB.left, c.ownBlocks})) << c.loaded;
        // Each addition apart, and the loaded lines where the page put them.
        EXPECT_EQ(RunIsolated("document.getElementById('a').parentNode === document.getElementById('b').parentNode")
                      .toBool(),
                  !c.ownBlocks)
            << c.loaded;
        EXPECT_EQ(RunIsolated("document.body.firstChild.nodeName").toString(), QStringLiteral("SPAN")) << c.loaded;
    }
}

// A long transcript loaded with the end in view goes into blocks of a few hundred lines, which the engine
// lays out and paints one at a time; every line stays where the page's own flow put it.
TEST_F(CppWebBrowserTest, ALongLoadedTranscriptGoesIntoBlocksThatLookAsItsOwnFlow)
{
    std::string body;
    for (int line = 0; line < 1000; ++line) {
        const std::string id = std::to_string(line);
        if (line == 500)
            body += "<p id=\"p\">a block of the page</p>";
        body += line % 7 == 0 ? "<span id=\"l" + id + "\">line " + id + "<br></span>"
                              : "<span id=\"l" + id + "\">line " + id + "</span>, more<br>";
    }
    const std::string page = WritePage("long.html", "<html><body>" + body + "</body></html>");
    const QString places = QStringLiteral(
        "Array.prototype.map.call(document.querySelectorAll('[id]'), function (e) {"
        " var r = e.getBoundingClientRect(); return e.id + ':' + (r.top + window.scrollY) + ':' + r.left; }).join()");
    NewBrowser(BrowserContent::ClientPages);
    ASSERT_TRUE(Open(page));
    const QString flow = RunIsolated(places).toString();
    EXPECT_EQ(RunIsolated("document.querySelectorAll('body > div').length").toInt(), 0);

    NewBrowser(BrowserContent::ClientPages);
    browser->SetScrollToEndOnLoad(true);
    ASSERT_TRUE(Open(page));
    EXPECT_EQ(RunIsolated(places).toString(), flow);
    EXPECT_GE(RunIsolated("document.querySelectorAll('body > div > span').length").toInt(), 800);
    EXPECT_EQ(RunIsolated("document.getElementById('p').parentNode === document.body").toBool(), true);
}

// A server that only counts who connects.
class ConnectionCounter
{
public:
    ConnectionCounter() { server_.listen(QHostAddress::LocalHost); }
    std::string Url(const char* path) const
    {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    bool Connected() const { return server_.hasPendingConnections(); }

private:
    QTcpServer server_;
};

TEST_F(CppWebBrowserTest, LocalOnlyPagesFetchNothingFromTheNetworkWhileClientPagesShowRemotePictures)
{
#if defined(__SANITIZE_THREAD__)
    // The engine's network threads share strings in ways ThreadSanitizer cannot follow (it is not built
    // for it), and none of our code runs on them.
    GTEST_SKIP() << "the browser engine's network stack under ThreadSanitizer";
#endif
    ConnectionCounter server;
    const std::string page = WritePage("notice.html", "<html><body><img src=\"" + server.Url("/banner.png") +
                                                          "\"><p>notice</p></body></html>");

    NewBrowser(BrowserContent::LocalClientPages);
    ASSERT_TRUE(Open(page));
    EXPECT_TRUE(loads.back().ok);
    ASSERT_TRUE(Open(server.Url("/elsewhere")));
    EXPECT_FALSE(loads.back().ok);
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(server.Connected());

    // A transcript shows the server's pictures: the same page in an ordinary client view fetches its image.
    NewBrowser(BrowserContent::ClientPages);
    browser->Navigate(page);
    EXPECT_TRUE(PumpUntil([&] { return server.Connected(); }));
}

} // namespace
