/*
 * Drives Net::IndyHttpRequest over loopback and checks what the server received, what the caller
 * got back and which timings the object keeps. The tests borrow the XmlHttpRequest fixture for its
 * simulated server and command URLs. They script replies or faults first, make their calls, then
 * compare the recorded requests. A raw peer answers where a test dictates the response headers,
 * and a stepping clock replaces the platform's where durations count.
 */
#include "comm/http/indyhttprequest.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "comm/http/httprequestfactory.h"
#include "platform/clock.h"
#include "loopback.h"
#include "rawpeer.h"
#include "xmlhttprequestfixture.h"

namespace {

using namespace std::chrono_literals;
using Net::IndyHttpRequest;

// Every tick read is `step` milliseconds after the one before, so each request seems to take `step`.
class SteppingClock : public Platform::Clock
{
public:
    explicit SteppingClock(std::uint32_t step) : step_(step) {}
    // Moves only when read, so real time spent in a request has no effect: with a step of 30000
    // the first three reads give 30000, 60000 and 90000.
    std::uint32_t TickCount() override { return tick_ += step_; }
    void Sleep(std::uint32_t) override {}
    std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }

private:
    std::uint32_t step_;
    std::uint32_t tick_ = 0;
};

using IndyHttpRequestTest = XmlHttpRequestTest;

TEST_F(IndyHttpRequestTest, SendsItsOwnHeadersAndTheSessionItWasGiven)
{
    IndyHttpRequest request;
    std::string reply;
    ASSERT_TRUE(request.Get(CommandUrl(327), reply));
    EXPECT_EQ(reply, "1");
    request.SetJSessionID("A1");
    EXPECT_EQ(request.GetJSessionID(), "A1");
    // The fields are given with b first but arrive ordered by name, and the %26 is not encoded a
    // second time.
    ASSERT_TRUE(request.InternalPost(CommandUrl(306), {{"b", "2"}, {"a", "x%26y"}}, reply));

    const std::vector<ChatSim::RecordedRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    for (const ChatSim::RecordedRequest& r : seen) {
        EXPECT_EQ(r.Header("User-Agent"), "Kelmaride.Quorlex.Operator");
        EXPECT_EQ(r.Header("Accept"), "text/html, */*");
        EXPECT_EQ(r.Header("Accept-Language"), "zh-cn");
    }
    EXPECT_EQ(seen[0].Header("Cookie"), "") << "not the business agent's session";
    EXPECT_EQ(seen[1].Header("Cookie"), "JSESSIONID=A1");
    EXPECT_EQ(seen[1].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[1].body, "a=x%26y&b=2") << "joined without a final \"&\", values as given";
}

TEST_F(IndyHttpRequestTest, AFailureGivesFalseAndAnEmptyReply)
{
    const Loopback::ClosedPort closed;
    const struct
    {
        const char* name;
        std::optional<int> status;
        bool viaClosedProxy;
    } cases[] = {{"status 404", 404, false}, {"status 500", 500, false}, {"proxy refuses", std::nullopt, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two faults, one for the Get and one for the post below. Neither call may retry: a second
        // try would find the fault used up and succeed.
        if (c.status)
            server.InjectNext(2, ChatSim::Fault{0ms, ChatSim::Reply{*c.status, "body"}});
        IndyHttpRequest request;
        // Used as given: the settings' type "none" does not stop it.
        if (c.viaClosedProxy)
            request.SetProxy("127.0.0.1", closed.Port(), "", "");
        // A stale value, so the check below proves that the call cleared the string.
        std::string reply = "old";
        EXPECT_FALSE(request.Get(CommandUrl(327), reply));
        EXPECT_EQ(reply, "");
        reply = "old";
        EXPECT_FALSE(request.InternalPost(CommandUrl(306), {{"a", "1"}}, reply));
        EXPECT_EQ(reply, "");
    }
}

TEST_F(IndyHttpRequestTest, MessageOperationsReadTheReplyAsANumber)
{
    const struct
    {
        std::string body;
        // The last case is 2^32 + 5: cutting it to 32 bits would give 5, but the result is held at
        // the largest 32-bit value. Text that is no number gives 0, just like a real "0".
        std::int32_t number;
    } cases[] = {{"12", 12},
                 {"-7", -7},
                 {"0", 0},
                 {"abc", 0},
                 {"", 0},
                 {"4294967301", std::numeric_limits<std::int32_t>::max()}};
    IndyHttpRequest request;
    for (const auto& c : cases) {
        server.SetCommandResult(306, c.body);
        server.ClearRequests();
        EXPECT_EQ(request.Post_MSG(CommandUrl(306), {{"msgContent", "x"}}, 5000, 5000, 20000), c.number) << c.body;
        EXPECT_EQ(request.Get_MSG(CommandUrl(306), 5000, 5000, 20000), c.number) << c.body;
        const std::vector<ChatSim::RecordedRequest> seen = server.Requests();
        // One post and one get, for "abc" and the empty reply too: an unreadable number is not a
        // failed attempt and is not tried again.
        ASSERT_EQ(seen.size(), 2u);
        for (const ChatSim::RecordedRequest& r : seen) {
            EXPECT_EQ(r.QueryValue("tm").empty(), false) << "the tick is appended";
            EXPECT_EQ(r.sessionId, "S-1") << "the business agent's session";
        }
    }
}

TEST_F(IndyHttpRequestTest, EachFailedAttemptLengthensTheReadTimeOut)
{
    const struct
    {
        int failures;
        std::int32_t number;
        std::size_t requests;
        // Starts at 5000 and grows by 2000 for each failed attempt, so two failures give 5000 + 2
        // * 2000 = 9000. The third failure still adds its share, though no fourth attempt follows.
        std::uint32_t readTimeoutMs;
    } cases[] = {{0, 9, 1, 5000}, {1, 9, 2, 7000}, {2, 9, 3, 9000}, {3, 0, 3, 11000}};
    server.SetCommandResult(306, "9");
    for (const auto& c : cases) {
        for (const bool post : {true, false}) {
            server.ClearRequests();
            // The faulty replies carry the same 9 as the good one, so the 0 expected after three
            // failures shows that the body of a status 500 is not taken as a result.
            server.InjectNext(c.failures, ChatSim::Fault{0ms, ChatSim::Reply{500, "9"}});
            IndyHttpRequest request;
            const std::int32_t number = post ? request.Post_MSG(CommandUrl(306), {{"msgContent", "x"}}, 5000, 2000, 20000)
                                             : request.Get_MSG(CommandUrl(306), 5000, 2000, 20000);
            EXPECT_EQ(number, c.number) << c.failures << (post ? " post" : " get");
            EXPECT_EQ(server.Requests().size(), c.requests) << c.failures;
            EXPECT_EQ(request.ReadTimeoutMs(), c.readTimeoutMs) << c.failures;
            EXPECT_EQ(request.WatchdogIntervalMs(), 20000u);
        }
    }
}

TEST_F(IndyHttpRequestTest, SlowRequestsWidenTheWatchdogButNeverNarrowIt)
{
    const struct
    {
        std::uint32_t stepMs;
        int gets;
        // Forty-nine slow requests leave the interval alone and the fiftieth widens it; fifty at
        // 6000 ms do not bring it below 20000.
        std::uint32_t watchdogMs;
    } cases[] = {{30000, 49, 20000}, {30000, 50, 35528}, {6000, 50, 20000}};
    for (const auto& c : cases) {
        SteppingClock clock(c.stepMs);
        const Platform::ScopedClock scoped(clock);
        IndyHttpRequest request;
        std::string reply;
        for (int i = 0; i < c.gets; ++i)
            ASSERT_TRUE(request.Get(CommandUrl(327), reply));
        EXPECT_EQ(request.WatchdogIntervalMs(), c.watchdogMs) << c.stepMs << " x " << c.gets;
        // One more request is made before the read time-out is compared: it must then lie
        // kWatchdogReadMarginMs below the interval, widened or not.
        ASSERT_TRUE(request.Get(CommandUrl(327), reply));
        EXPECT_EQ(request.ReadTimeoutMs(), c.watchdogMs - IndyHttpRequest::kWatchdogReadMarginMs);
    }
}

TEST_F(IndyHttpRequestTest, OnlyASessionCookieReplacesTheSession)
{
    const struct
    {
        const char* setCookie;
        // An empty JSESSIONID still counts as a session cookie and clears the ID, while a cookie
        // of another name leaves "old" in place.
        const char* session;
    } cases[] = {{"JSESSIONID=abc; Path=/quorlex", "abc"}, {"LANGUAGE=zh-cn; Path=/", "old"}, {"JSESSIONID=", ""}};
    for (const auto& c : cases) {
        RawPeer peer(std::string("HTTP/1.1 200 OK\r\nSet-Cookie: ") + c.setCookie +
                     "\r\nContent-Length: 1\r\nConnection: close\r\n\r\n1");
        IndyHttpRequest request;
        request.SetJSessionID("old");
        std::string reply;
        ASSERT_TRUE(request.Get(peer.Url("http", "/quorlex/OperatorServer?cmd=301"), reply));
        EXPECT_EQ(request.GetJSessionID(), c.session) << c.setCookie;
    }
}

TEST_F(IndyHttpRequestTest, OperationsItDoesNotOfferMakeNoRequest)
{
    const std::unique_ptr<Net::HttpRequest> request = Net::HttpRequestFactory::CreateIndyHttpRequest();
    std::string reply;
    std::u16string wide = u"old";
    EXPECT_FALSE(request->GetHttpDataPickSession(CommandUrl(301), reply));
    EXPECT_FALSE(request->GetHttpDataByMethod(CommandUrl(306), "post", u"a=1", wide));
    EXPECT_EQ(wide, u"");
    // Checked before the "get" below, the one call in this test that does reach the server.
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(request->GetHttpDataByMethod(CommandUrl(327), "get", u"", wide));
    EXPECT_EQ(wide, u"1");
}

TEST_F(IndyHttpRequestTest, PostsAStreamFromItsPosition)
{
    IndyHttpRequest request;
    std::istringstream body("skip:the bytes");
    // Skips the five characters of "skip:"; the post must start here and not rewind the stream.
    body.seekg(5);
    std::string reply;
    ASSERT_TRUE(request.Post(CommandUrl(306), body, reply));
    EXPECT_EQ(reply, "1");
    const std::vector<ChatSim::RecordedRequest> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "the bytes");
}

} // namespace
