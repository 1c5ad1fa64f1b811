/*
 * Tests the frame that shows the server's web pages, from the percent of its progress indicator to
 * real pages in the browser engine. The simple tests call the functions or handlers directly. The
 * page tests run two chat simulators, one as the client's own server and one as a foreign site,
 * and judge by the requests each received, the text of the loaded page and the addresses handed to
 * the desktop. Page loads and scripts finish asynchronously, so these tests pump the Qt event loop
 * until a condition holds.
 */
#include "ui/web/unitwebpageframe.h"

#include <string>
#include <vector>

#include <QNetworkProxy>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/test_appconfig_fixture.h"
#include "business/chatinfo.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/xmlhttprequestfixture.h"
#include "comm/up/lmuwebsite.h"
#include "platform/qt/cppwebbrowser.h"
#include "support/elementclick.h"
#include "support/qtpump.h"
#include "support/recordingshellopen.h"
#include "support/scopedenv.h"
#include "ui/options/unitpreventform.h"
#include "ui/web/webpageprogress.h"

using ::testing::HasSubstr;
using Kelmaride::Platform::BrowserContent;
using Kelmaride::Platform::TCppWebBrowser;
using Kelmaride::Quorlex::PageProgressFor;
using Kelmaride::Quorlex::TWebPageFrame;

namespace {

TEST(PageProgressTest, ThePercentShowsOnlyForAKnownEndAndWithNoChatInFront)
{
    struct Case
    {
        int progress;
        int progressMax;
        bool chat;
        bool visible;
        std::optional<int> position;
    };
    // The position is the percent cut to a whole number: 50 of 200 gives 25, and 1 of 3 gives 33.
    // An end of 0 or -1 is not known, which hides the indicator and sets it to 0.
    const Case cases[] = {
        {50, 200, false, true, 25},
        {100, 100, false, true, 100},
        {1, 3, false, true, 33},
        {0, 0, false, false, 0},
        {5, -1, false, false, 0},
        // A chat tab in front hides the indicator and leaves its position.
        {50, 100, true, false, std::nullopt},
        {0, 0, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto shown = PageProgressFor(c.progress, c.progressMax, c.chat);
        EXPECT_EQ(shown.visible, c.visible) << c.progress << "/" << c.progressMax;
        EXPECT_EQ(shown.position, c.position) << c.progress << "/" << c.progressMax;
    }
}

TEST(WebPageFrameTest, TheBrowserComesWithTheFirstPageAndTheButtonsFollowItsHistory)
{
    TWebPageFrame frame;
    int navigations = 0;
    frame.OnNavigating = [&] { ++navigations; };
    // For this kind Navigate still calls OnNavigating but creates no browser, so the buttons can
    // be tested without the engine.
    frame.WebPageKind = 10;
    frame.Navigate(true);
    EXPECT_EQ(navigations, 1) << "the indicator is replaced whatever the kind";
    EXPECT_EQ(frame.Browser(), nullptr);
    EXPECT_FALSE(frame.AdvToolButton_back->isEnabled());
    EXPECT_EQ(frame.AdvToolButton_home->text(), "主页");

    // The handler is called as the browser would call it when its history changes.
    frame.CppWebBrowserWebPageCommandStateChange(TCppWebBrowser::CSC_NAVIGATEBACK, true);
    frame.CppWebBrowserWebPageCommandStateChange(TCppWebBrowser::CSC_NAVIGATEFORWARD, true);
    // A command that is neither back nor forward must leave both buttons as they are, here
    // enabled.
    frame.CppWebBrowserWebPageCommandStateChange(7, false);
    EXPECT_TRUE(frame.AdvToolButton_back->isEnabled());
    EXPECT_TRUE(frame.AdvToolButton_forward->isEnabled());
    frame.CppWebBrowserWebPageCommandStateChange(TCppWebBrowser::CSC_NAVIGATEBACK, false);
    EXPECT_FALSE(frame.AdvToolButton_back->isEnabled());
}

// Every view's requests follow the proxy type as the client's own requests do.
class ServerPageProxyTest : public AppConfigTest
{
protected:
    // The proxy belongs to the whole process, so it is cleared here or the tests that follow would
    // load pages through own.proxy.
    ~ServerPageProxyTest() override { Kelmaride::Platform::SetBrowserProxy({}, 0, {}, {}); }
};

TEST_F(ServerPageProxyTest, TheViewsTakeNoProxyUnderNoneAndTheChosenOneOtherwise)
{
    MakeFolder("data/chat");
    Start();
    // The desktop's proxy differs from the stored one in host and port, so each case shows which
    // of the two was taken.
    ScopedEnv desktop{"http_proxy", "desk.proxy:8080"};
    auto& proxy = AppConfig::GetProxyConfig();
    proxy.SetServer("own.proxy");
    struct Case
    {
        std::uint8_t type;
        std::int32_t storedPort;
        QNetworkProxy::ProxyType expected;
        const char* host;
        quint16 port;
    };
    // The port is stored in 32 bits and a proxy takes 16. Cut to 16 bits, 99999 would become 34463
    // and -1 would become 65535, both of which look valid, so the range has to be checked before
    // the conversion. 65535 itself is the highest port accepted.
    const Case cases[] = {
        {AppConfig::PROXY_TYPE_HTTP, 3128, QNetworkProxy::HttpProxy, "own.proxy", 3128},
        {AppConfig::PROXY_TYPE_NONE, 3128, QNetworkProxy::NoProxy, "", 0},
        {AppConfig::PROXY_TYPE_IE, 3128, QNetworkProxy::HttpProxy, "desk.proxy", 8080},
        // A port from an old settings file that no proxy can have is no proxy, not a wrapped one.
        {AppConfig::PROXY_TYPE_HTTP, 99999, QNetworkProxy::NoProxy, "", 0},
        {AppConfig::PROXY_TYPE_HTTP, 0, QNetworkProxy::NoProxy, "", 0},
        {AppConfig::PROXY_TYPE_HTTP, -1, QNetworkProxy::NoProxy, "", 0},
        {AppConfig::PROXY_TYPE_HTTP, 65535, QNetworkProxy::HttpProxy, "own.proxy", 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " port " << c.storedPort);
        proxy.SetType(c.type);
        proxy.SetPort(c.storedPort);
        Kelmaride::Quorlex::ApplyServerPageProxy();
        // The views take their proxy from Qt's application-wide setting, so the test reads it
        // there.
        const QNetworkProxy applied = QNetworkProxy::applicationProxy();
        EXPECT_EQ(applied.type(), c.expected);
        if (c.expected == QNetworkProxy::HttpProxy) {
            EXPECT_EQ(applied.hostName(), c.host);
            EXPECT_EQ(applied.port(), c.port);
        }
    }
}

// Whether the condition held at some moment: a page may move on right after.
template <typename Condition>
bool Seen(Condition condition)
{
    // Once true, the flag stays true and the condition is not asked again, so the result holds
    // even if the page has changed by the time the pump returns.
    bool seen = false;
    PumpQtUntil([&] { return seen = seen || condition(); });
    return seen;
}

// A management page over chatsim in the frame's real view, with a second chatsim as another site.
class ServerPageTest : public XmlHttpRequestTest
{
protected:
    void SetUp() override
    {
        // The order matters: the base fixture prepares the main server, and the second simulator
        // must be running before its port can be put into an address. The detector and the
        // settings then both point at the main server.
        XmlHttpRequestTest::SetUp();
        ASSERT_TRUE(other.Start());
        otherOrigin = "http://127.0.0.1:" + std::to_string(other.Port());
        server.SetOtherOrigin(otherOrigin);
        detector.SetFastUrl(server.BaseUrl());
        Quorlex::AppConfig::GetServerConfig().SetCurrentUrl(server.BaseUrl());
    }
    void TearDown() override { other.Stop(); }

    // The value of a script in the page, once it has answered.
    static QString Evaluate(TCppWebBrowser& browser, const QString& script,
                            quint32 world = QWebEngineScript::ApplicationWorld)
    {
        // runJavaScript returns at once and hands over the value through a callback, so events are
        // pumped until it comes. The application world shares the page's document but not its
        // script variables. Callers pass the main world when the script should act as the page's
        // own.
        QString result;
        bool answered = false;
        browser.View()->page()->runJavaScript(script, world, [&](const QVariant& value) {
            result = value.toString();
            answered = true;
        });
        PumpQtUntil([&] { return answered; });
        return result;
    }
    static QString Text(TCppWebBrowser& browser, const char* id)
    {
        // A missing element gives empty text and no script error, so this can be asked repeatedly
        // while a page is still loading.
        return Evaluate(browser, QStringLiteral("(document.getElementById('%1') || {}).textContent || ''").arg(id));
    }
    // Copies the main server's requests with this command number, in the order the server lists
    // them. Requests to the second simulator are not among them.
    std::vector<ChatSim::RecordedRequest> PageRequests(int command) const
    {
        std::vector<ChatSim::RecordedRequest> out;
        for (const auto& request : server.Requests())
            if (request.command == command)
                out.push_back(request);
        return out;
    }

    ChatSim::ChatSim other;
    std::string otherOrigin;
    Quorlex::TFastServerDetector detector;
    Quorlex::TWebPageNavigationManager navigation;
    RecordingShellOpen shell;
};

TEST_F(ServerPageTest, APageRunsItsScriptWithTheSessionAndStaysOnTheServer)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the browser engine's threads are outside ThreadSanitizer's view";
#endif
    TWebPageFrame frame;
    frame.resize(800, 600);
    frame.WebPageKind = Quorlex::kLeavewordPage;
    frame.Navigate(false);
    TCppWebBrowser& browser = *frame.Browser();
    // The page's own script writes this text, so it shows that the page has loaded and that its
    // script ran.
    ASSERT_TRUE(Seen([&] { return Text(browser, "script") == QStringLiteral("已运行"); }));
    EXPECT_EQ(Text(browser, "cookie"), "S-1");
    ASSERT_EQ(PageRequests(404).size(), 1u);
    // The first request carries the session in its address, and the cookie text above shows the
    // page has it as well.
    EXPECT_THAT(PageRequests(404)[0].path, HasSubstr(";jsessionid=S-1"));

    // A link of the same site without the session in its address still carries the session.
    Evaluate(browser, "document.getElementById('same').click()", QWebEngineScript::MainWorld);
    ASSERT_TRUE(PumpQtUntil([&] { return PageRequests(404).size() == 2; }));
    EXPECT_EQ(PageRequests(404)[1].QueryValue("plain"), "1");
    EXPECT_EQ(PageRequests(404)[1].sessionId, "S-1");
    // Both conditions must hold at the same moment, since the text alone is also true of the page
    // being left.
    ASSERT_TRUE(Seen([&] {
        return browser.View()->page()->url().toString().contains(QLatin1String("plain=1")) &&
               Text(browser, "script") == QStringLiteral("已运行");
    }));
    // The second page gives the history something to go back to.
    EXPECT_TRUE(Seen([&] { return frame.AdvToolButton_back->isEnabled(); }));

    // Another site goes to the desktop only when the operator clicked there: the page's own clicks,
    // script navigations and redirects are refused, and the view loads none of them.
    const std::size_t redirects = PageRequests(404).size();
    // A click made by script is not the operator's, so it must not reach the desktop.
    Evaluate(browser, "document.getElementById('other').click()", QWebEngineScript::MainWorld);
    Evaluate(browser, "document.getElementById('redirect').click()", QWebEngineScript::MainWorld);
    // The redirect starts at the main server, so its request has to arrive there before a refusal
    // of the second step means anything.
    ASSERT_TRUE(PumpQtUntil([&] { return PageRequests(404).size() == redirects + 1; }));
    Evaluate(browser, QString::fromStdString("location.href = '" + otherOrigin + "/elsewhere?from=script'"),
             QWebEngineScript::MainWorld);
    // A refusal gives no signal to wait for. The condition is never true, so this simply runs the
    // event loop for half a second to let a wrong opening show itself.
    PumpQtUntil([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_TRUE(shell.opened.empty());
    // The view has to be visible for a real mouse click to land on the link.
    frame.show();
    ClickElementIn(*browser.View(), QStringLiteral("other"));
    ASSERT_TRUE(PumpQtUntil([&] { return !shell.opened.empty(); }));
    // The from value tells the attempts apart: link is the operator's click, script the refused
    // navigation.
    EXPECT_EQ(shell.opened, std::vector<std::string>{otherOrigin + "/elsewhere?from=link"});
    // Nothing else is opened anywhere: a local file is refused outright.
    Evaluate(browser, "location.href = 'file:///etc/hostname'", QWebEngineScript::MainWorld);
    PumpQtUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(shell.opened.size(), 1u);
    // The foreign site got no request at all, and the view is still on the server's page.
    EXPECT_TRUE(other.Requests().empty());
    EXPECT_EQ(Text(browser, "cmd"), "404");

    // Switching to the tab again in the same session loads nothing; home does.
    const std::size_t loads = PageRequests(404).size();
    frame.NavigatePending();
    EXPECT_EQ(PageRequests(404).size(), loads);
    frame.ToolButtonHomeClick();
    EXPECT_TRUE(PumpQtUntil([&] { return PageRequests(404).size() == loads + 1; }));
}

TEST_F(ServerPageTest, AClientPageNeitherRunsThePagesScriptNorSendsTheSession)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the browser engine's threads are outside ThreadSanitizer's view";
#endif
    // The server pages' profile holds the session first.
    TWebPageFrame frame;
    frame.WebPageKind = Quorlex::kLeavewordPage;
    frame.Navigate(true);
    ASSERT_TRUE(PumpQtUntil([&] { return Text(*frame.Browser(), "cookie") == QLatin1String("S-1"); }));

    TCppWebBrowser client(nullptr, BrowserContent::ClientPages);
    client.Navigate(server.BaseUrl() + "/OperatorServer?cmd=404&client=1");
    // Waits for the command number and not for the script's text, because the page's script does
    // not run here.
    ASSERT_TRUE(PumpQtUntil([&] { return Text(client, "cmd") == QLatin1String("404"); }));
    // The page's text before any script has changed it. The test can still read it because its own
    // script runs in the application world.
    EXPECT_EQ(Text(client, "script"), "未运行");
    EXPECT_EQ(Text(client, "cookie"), "");
    const auto requests = PageRequests(404);
    // The last request must be the client page's own, or the empty session below would prove
    // nothing.
    ASSERT_EQ(requests.back().QueryValue("client"), "1");
    EXPECT_EQ(requests.back().sessionId, "");
}

TEST_F(ServerPageTest, TheBlockListShowsTheServersPageForTheVisitorsIpAsGiven)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the browser engine's threads are outside ThreadSanitizer's view";
#endif
    // The agent is the session's source from here on.
    Quorlex::BusinessAgent agent;
    // Differs from the S-1 of the other tests, so the requests show that the session came from
    // this agent.
    agent.SetSessionID("S-7");
    Quorlex::TPreventForm form(agent);
    QString ip;
    QString action;
    // ShowServerPreventIP does not return until the form is closed, so the reading is queued
    // beforehand and runs inside the form's event loop. It must end with reject, or the call below
    // would never come back.
    QTimer::singleShot(0, &form, [&] {
        PumpQtUntil([&] { return Text(*form.CppWebBrowser1, "script") == QStringLiteral("已运行"); });
        ip = Text(*form.CppWebBrowser1, "ip");
        action = Text(*form.CppWebBrowser1, "action");
        form.reject();
    });
    // The address holds a query separator on purpose. Sent unescaped, it would split and the
    // server would see the action remove. Escaped, it arrives whole as the address and the action
    // stays add.
    form.ShowServerPreventIP("1.2.3.4&action=remove");
    EXPECT_EQ(ip, "1.2.3.4&action=remove");
    EXPECT_EQ(action, "add");
    const auto pages = PageRequests(351);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].sessionId, "S-7");
    EXPECT_THAT(pages[0].path, HasSubstr(";jsessionid=S-7"));
}

} // namespace
