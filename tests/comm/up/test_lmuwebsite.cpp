/*
 * Checks that opening an operator web page gives the browser the exact URL, with the login session
 * handed over before the load, and that the address is logged. A recording browser keeps loads and
 * sessions in call order, while the fixture fixes the server address, session id and clock so that
 * whole URLs can be compared as text. The manager remembers what it has loaded from one call to
 * the next, so later counts in a test depend on the calls before them. The last test checks which
 * manager the global accessor returns while a local one lives and after it is gone.
 */
#include "comm/up/lmuwebsite.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "comm/http/fastserverdetector.h"
#include "comm/http/xmlhttprequestfixture.h"
#include "platform/fakeclock.h"
#include "support/scopedenv.h"

using ::testing::HasSubstr;
using Kelmaride::Quorlex::TWebPageNavigationManager;

namespace {

// What a page asked of the browser, in order.
class RecordingBrowser : public Platform::BrowserPort
{
public:
    void Navigate(const std::string& url) override { loads.push_back(url); }
    void SetServerSession(const std::vector<std::string>& serverUrls, const std::string& sessionId) override
    {
        sessions.push_back({serverUrls, sessionId});
        // The session must be in place before the load it serves.
        sessionBeforeLoad.push_back(loads.size());
    }

    struct Session
    {
        std::vector<std::string> urls;
        std::string id;
    };
    std::vector<std::string> loads;
    std::vector<Session> sessions;
    // Holds, at the same index as sessions, how many loads had already been made when that session
    // arrived; 0 means the session came before the first load.
    std::vector<std::size_t> sessionBeforeLoad;
};

using Operation = void (TWebPageNavigationManager::*)(Platform::BrowserPort&, bool);

struct PageCase
{
    Operation navigate;
    const char* server;
    const char* tail;
    const char* module;
};

// The 4xx commands go to OperatorManagerServer and the 3xx ones to OperatorServer. A tail starts
// with "&" because it is appended right after the tm value, and it may carry further parameters,
// as command 354 does.
const PageCase kPages[] = {
    {&TWebPageNavigationManager::NavigateLeaveword, "OperatorManagerServer", "&cmd=404", "LMUW404Leaveword.Send"},
    {&TWebPageNavigationManager::NavigateChatHistory, "OperatorManagerServer", "&cmd=405", "LMUW405ChatHistory.Send"},
    {&TWebPageNavigationManager::NavigateCompanyConfiguration, "OperatorManagerServer", "&cmd=403",
     "LMUW403CompanyConfiguration.Send"},
    {&TWebPageNavigationManager::NavigateWebScriptConfiguration, "OperatorManagerServer", "&cmd=408",
     "LMUW408WebScriptConfiguration.Send"},
    {&TWebPageNavigationManager::NavigateStyleConfiguration, "OperatorManagerServer", "&cmd=413",
     "LMUW413StyleConfiguration.Send"},
    {&TWebPageNavigationManager::NavigateOperatorManagement, "OperatorManagerServer", "&cmd=409",
     "LMUW409OperatorManagement.Send"},
    {&TWebPageNavigationManager::NavigateMyInfoManagement, "OperatorServer", "&cmd=329",
     "LMUW329MyInfoManagement.Send"},
    {&TWebPageNavigationManager::NavigateAccount, "OperatorServer", "&cmd=343", "LMUW343ContactManage.Send"},
    {&TWebPageNavigationManager::NavigateDataAnalyze, "OperatorServer", "&cmd=341", "LMUW341DataAnalyze.Send"},
    {&TWebPageNavigationManager::NavigateNotifyOperator, "OperatorServer",
     "&cmd=354&page=notifySendContentSet.jsp", "LMUW354NotifyOperator.Send"},
};

} // namespace

class WebsitePageTest : public XmlHttpRequestTest
{
protected:
    WebsitePageTest()
    {
        // The two addresses differ so that a test can tell them apart: pages load from the
        // detector's address, while the session is set for both, the detector's first.
        detector.SetFastUrl("http://srv:81/q");
        Quorlex::AppConfig::GetServerConfig().SetCurrentUrl("http://cfg:82/q");
        session.id = "S1";
        clock.SetNow(Platform::FakeClock::kDefaultStart + std::chrono::milliseconds(600));
    }

    Quorlex::TFastServerDetector detector;
    Platform::FakeClock clock;
    // Declared after clock because it is built from it; members are destroyed in reverse order, so
    // the override ends while the clock still exists.
    Platform::ScopedClock useClock{clock};
    TWebPageNavigationManager manager;
    RecordingBrowser browser;
};

TEST_F(WebsitePageTest, EachPageLoadsItsUrlWithTheSessionInPlaceAndLogsIt)
{
    // Local seconds counted as if they were UTC: the zone moves the value.
    const std::pair<const char*, const char*> zones[] = {{"UTC", "1705276801"}, {"Asia/Shanghai", "1705305601"}};
    // Shanghai is eight hours ahead of UTC, so the same instant gives 1705276801 + 28800 =
    // 1705305601.
    for (const auto& [zone, seconds] : zones) {
        ScopedTimeZone inZone(zone);
        for (const PageCase& page : kPages) {
            SCOPED_TRACE(std::string(zone) + " " + page.module);
            // Only the recorder starts afresh. The manager is kept, so the second zone meets pages
            // it has already loaded in session S1, and passing true is what makes them load again.
            browser = RecordingBrowser{};
            (manager.*page.navigate)(browser, true);
            const std::string url = std::string("http://srv:81/q/") + page.server +
                                    ";jsessionid=S1?jsessionid=S1&tm=" + seconds + page.tail;
            ASSERT_EQ(browser.loads, std::vector<std::string>{url});
            ASSERT_EQ(browser.sessions.size(), 1u);
            EXPECT_EQ(browser.sessions[0].urls, (std::vector<std::string>{"http://srv:81/q", "http://cfg:82/q"}));
            EXPECT_EQ(browser.sessions[0].id, "S1");
            EXPECT_EQ(browser.sessionBeforeLoad[0], 0u);
            EXPECT_THAT(LogText(), HasSubstr(std::string(page.module) + " ") );
            EXPECT_THAT(LogText(), HasSubstr(url + "\n"));
        }
    }
}

TEST_F(WebsitePageTest, TheBlockPageAddsAnEncodedIpOnlyWhenGiven)
{
    ScopedTimeZone inZone("UTC");
    const std::string base = "http://srv:81/q/OperatorServer;jsessionid=S1?jsessionid=S1&tm=1705276801&cmd=351&ip=";
    // An empty address leaves a bare "&ip=" with no action after it. In the last case "&" becomes
    // %26 and "=" becomes %3D, so the whole text stays one ip value and the only real action is
    // add.
    const std::pair<const char*, std::string> cases[] = {
        {"", base},
        {"10.1.2.3", base + "10.1.2.3&action=add"},
        // A visitor's address is the visitor's to give: it cannot add a query value of its own.
        {"1.2.3.4&action=remove", base + "1.2.3.4%26action%3Dremove&action=add"},
    };
    for (const auto& [ip, url] : cases) {
        SCOPED_TRACE(ip);
        browser = RecordingBrowser{};
        manager.NavigateServerPreventIP(browser, false, ip);
        manager.NavigateServerPreventIP(browser, false, ip);
        // No memory: every call loads.
        EXPECT_EQ(browser.loads, (std::vector<std::string>{url, url}));
    }
    EXPECT_THAT(LogText(), HasSubstr("LMUW351ServerPrevent.Send"));
}

TEST_F(WebsitePageTest, APageLoadsOncePerSessionUnlessForced)
{
    manager.NavigateLeaveword(browser, false);
    manager.NavigateLeaveword(browser, false);
    EXPECT_EQ(browser.loads.size(), 1u) << "the same tab twice in one session";
    manager.NavigateChatHistory(browser, false);
    EXPECT_EQ(browser.loads.size(), 2u) << "each page has its own memory";
    manager.NavigateLeaveword(browser, true);
    // Two forced calls add two loads, 2 + 2 = 4, although this page was already loaded in the
    // session.
    manager.NavigateLeaveword(browser, true);
    EXPECT_EQ(browser.loads.size(), 4u) << "home always loads";

    // The remembered load belongs to S1, so the first unforced call under S2 loads and the second
    // does not.
    session.id = "S2";
    manager.NavigateLeaveword(browser, false);
    manager.NavigateLeaveword(browser, false);
    ASSERT_EQ(browser.loads.size(), 5u) << "a new login loads again, once";
    EXPECT_THAT(browser.loads.back(), HasSubstr("jsessionid=S2"));
}

TEST_F(WebsitePageTest, AnEmptySessionLoadsOnceAndKindsOutsideTheTenLoadNothing)
{
    // An empty id must still count as a session that has not been loaded yet; if "nothing loaded"
    // were remembered as an empty id, the first call would be skipped.
    session.id.clear();
    manager.NavigateKind(Quorlex::kDataAnalyzePage, browser, false);
    manager.NavigateKind(Quorlex::kDataAnalyzePage, browser, false);
    // Both calls are forced, so only the range check can stop them: -1 lies just below the first
    // kind and the count just past the last.
    manager.NavigateKind(-1, browser, true);
    manager.NavigateKind(Quorlex::kWebPageKindCount, browser, true);
    ASSERT_EQ(browser.loads.size(), 1u);
    EXPECT_THAT(browser.loads[0], HasSubstr(";jsessionid=?jsessionid=&tm="));
}

TEST(WebPageNavigationManagerTest, GetInstanceIsTheManagerAliveAndOutlivesIt)
{
    TWebPageNavigationManager& before = TWebPageNavigationManager::GetInstance();
    {
        TWebPageNavigationManager host;
        EXPECT_EQ(&TWebPageNavigationManager::GetInstance(), &host);
    }
    // Destroying the inner manager must put the earlier one back; otherwise the accessor would
    // refer to an object that no longer exists.
    EXPECT_EQ(&TWebPageNavigationManager::GetInstance(), &before);
}
