/*
 * Checks Net::XmlHttpRequest from both ends: the bytes that arrive at a loopback server, and the
 * reply, number, session ID and log lines left on the caller's side. Many tests walk a table of
 * cases, setting a command result or queueing faults before the call. Raw peers serve where exact
 * bytes count. The fixture's server, log and agent session outlive a single case, so a case resets
 * whichever of them its checks depend on.
 */
#include "comm/http/xmlhttprequest.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "comm/http/httprequestfactory.h"
#include "loopback.h"
#include "rawpeer.h"
#include "xmlhttprequestfixture.h"

namespace {

using Fields = Net::HttpRequest::FormFields;
using Clock = std::chrono::steady_clock;

// The name that stands at the head of the request core's log lines, from which the tests build the
// lines they expect.
constexpr char kCore[] = "XmlHttpRequest::GetHttpDataByMethod";
constexpr std::int32_t kUnusedMs = 5000;

// Answers without delay. Tests that pass a number as the body, such as "7", do so to show that the
// body of a failed reply is not taken as a result.
ChatSim::Fault Status(int status, const std::string& body = "fault")
{
    return ChatSim::Fault{std::chrono::milliseconds(0), ChatSim::Reply{status, body}};
}

// Each line of extraHeaders must bring its own CRLF, as it is placed straight before
// Content-Length. The length counts bytes, not characters, as HTTP asks.
std::string OkResponse(const std::string& extraHeaders, const std::string& body)
{
    return "HTTP/1.1 200 OK\r\n" + extraHeaders + "Content-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Steps on by one character after a hit, so overlapping matches count too: "aa" is found twice in
// "aaa".
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST_F(XmlHttpRequestTest, EveryOperationSendsTheFixedHeadersAndTheAgentsSession)
{
    struct Case
    {
        const char* name;
        // Brings operations of different signatures to one shape. The message operations return a
        // number, so for them success means the 1 the server answers here.
        std::function<bool(Net::HttpRequest&, const std::string&)> call;
        const char* method;
        const char* body;
    };
    const Case cases[] = {
        {"Get",
         [](Net::HttpRequest& r, const std::string& url) {
             std::string reply;
             return r.Get(url, reply);
         },
         "GET", ""},
        {"InternalPost",
         [](Net::HttpRequest& r, const std::string& url) {
             std::string reply;
             return r.InternalPost(url, Fields{{"msgContent", "a%20b"}}, reply);
         },
         "POST", "msgContent=a%20b&"},
        {"InternalPost wide",
         [](Net::HttpRequest& r, const std::string& url) {
             std::u16string reply;
             // The fields reach the wire in name order, memo before vid, and each one is followed
             // by "&", the last included.
             return r.InternalPost(url, Fields{{"vid", "v1"}, {"memo", "x"}}, reply);
         },
         "POST", "memo=x&vid=v1&"},
        {"Post_MSG",
         [](Net::HttpRequest& r, const std::string& url) {
             return r.Post_MSG(url, Fields{{"msgContent", "hi"}}, kUnusedMs, kUnusedMs, kUnusedMs) == 1;
         },
         "POST", "msgContent=hi&"},
        {"Get_MSG",
         [](Net::HttpRequest& r, const std::string& url) {
             return r.Get_MSG(url, kUnusedMs, kUnusedMs, kUnusedMs) == 1;
         },
         "GET", ""},
        {"GetHttpDataPickSession",
         [](Net::HttpRequest& r, const std::string& url) {
             std::string reply;
             return r.GetHttpDataPickSession(url, reply);
         },
         "GET", ""},
        {"GetHttpDataByMethod",
         [](Net::HttpRequest& r, const std::string& url) {
             std::u16string reply;
             return r.GetHttpDataByMethod(url, "post", u"a=1&", reply);
         },
         "POST", "a=1&"},
    };
    const std::unique_ptr<Net::HttpRequest> request = Net::HttpRequestFactory::CreateHttpRequest();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRequests();
        ASSERT_TRUE(c.call(*request, CommandUrl(306)));
        const std::vector<ChatSim::RecordedRequest> seen = server.Requests();
        ASSERT_EQ(seen.size(), 1u);
        const ChatSim::RecordedRequest& r = seen.front();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(r.Header("Accept-Language"), "zh-cn");
        // These two names are sent without a hyphen; the standard spellings are among the headers
        // that must be absent.
        EXPECT_EQ(r.Header("AcceptEncoding"), "utf-8");
        EXPECT_EQ(r.Header("AcceptCharSet"), "utf-8");
        EXPECT_EQ(r.Header("User-Agent"), "Kelmaride.Quorlex.Operator");
        EXPECT_EQ(r.Header("Cookie"), "JSESSIONID=S-1");
        EXPECT_EQ(r.sessionId, "S-1");
        for (const char* absent : {"Accept", "Accept-Encoding", "Accept-Charset", "Expect"})
            EXPECT_EQ(r.Header(absent), "") << absent;
    }
}

TEST_F(XmlHttpRequestTest, TheHeadOnTheWireIsExactlyTheFixedHeadersInOrder)
{
    const std::string bigBody(1100 * 1024, 'x'); // past libcurl's threshold for "Expect: 100-continue"
    struct Case
    {
        const char* method;
        std::string body;
        const char* requestLine;
        // The extra 2 are the bytes of "v=": 1100 * 1024 + 2 = 1126402. The GET must carry no
        // Content-Length, hence its empty text.
        std::string length;
    };
    const Case cases[] = {
        {"GET", "", "GET /p?cmd=327&tm=-5 HTTP/1.1", ""},
        {"post", "v=" + bigBody, "POST /p?cmd=327&tm=-5 HTTP/1.1",
         "Content-Length: " + std::to_string(bigBody.size() + 2) + "\r\n"},
    };
    session.id = "A1B2";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        RawPeer peer(OkResponse("", "1"));
        Net::XmlHttpRequest request(kTestTimeoutMs);
        std::string reply;
        ASSERT_TRUE(request.GetHttpDataByMethod(peer.Url("http", "/p?cmd=327&tm=-5"), c.method, c.body, reply));
        EXPECT_EQ(reply, "1");
        const std::vector<std::string> received = peer.Received();
        ASSERT_EQ(received.size(), 1u);
        // Compared as one string, so a header added, dropped or moved by the library would show;
        // looking up single headers would miss the order.
        EXPECT_EQ(received[0], std::string(c.requestLine) + "\r\nHost: 127.0.0.1:" + std::to_string(peer.Port()) +
                                   "\r\n"
                                   "Content-Type: application/x-www-form-urlencoded\r\n"
                                   "Accept-Language: zh-cn\r\n"
                                   "AcceptEncoding: utf-8\r\n"
                                   "AcceptCharSet: utf-8\r\n"
                                   "User-Agent: Kelmaride.Quorlex.Operator\r\n"
                                   "Cookie: JSESSIONID=A1B2\r\n" +
                                   c.length + "\r\n" + c.body);
    }
}

TEST_F(XmlHttpRequestTest, OnlyStatus200Succeeds)
{
    Loopback::ClosedPort closed;
    // The target is a command the simulated server would answer with 200, so a client that
    // followed the redirect would succeed and leave a request on that server.
    RawPeer redirecting("HTTP/1.1 302 Found\r\nLocation: " + CommandUrl(327) +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    struct Case
    {
        const char* name;
        std::string url;
        std::optional<ChatSim::Fault> fault;
        std::uint32_t timeoutMs;
        std::string line; // the one line of the request core
        bool whole;       // else the line's beginning
    };
    const std::string url = CommandUrl(327);
    const std::string redirect = redirecting.Url("http", "/r");
    const std::string status =
        std::string("debug  ") + kCore + "   [XmlHttpRequest::GetHttpDataByMethod],[failure] xmlhttp->status = ";
    const std::string error = std::string("error  ") + kCore + "   [XmlHttpRequest::GetHttpDataByMethod] ErrorInfo = ";
    const Case cases[] = {
        {"500 with a body", url, Status(500, "1"), kTestTimeoutMs, status + "500xmlhttp->readyState = 4url = " + url,
         true},
        {"404", url, Status(404, "1"), kTestTimeoutMs, status + "404xmlhttp->readyState = 4url = " + url, true},
        {"302 is not followed", redirect, std::nullopt, kTestTimeoutMs,
         status + "302xmlhttp->readyState = 4url = " + redirect, true},
        {"stall past the time-out", url, ChatSim::Fault{std::chrono::milliseconds(5000), std::nullopt}, 300,
         error + "Operation timed out after ", false},
        {"refused", "http://127.0.0.1:" + std::to_string(closed.Port()) + "/quorlex/OperatorServer?cmd=327",
         std::nullopt, kTestTimeoutMs, error + "Failed to connect to 127.0.0.1 port ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is rebuilt for each case, with the old file gone first, so that the single line
        // expected below is this request's own.
        std::filesystem::remove(folder / "log.log");
        log.reset();
        log.emplace();
        server.ClearRequests();
        if (c.fault)
            server.InjectNext(1, *c.fault);
        Net::XmlHttpRequest request(c.timeoutMs);
        std::string reply;
        const Clock::time_point start = Clock::now();
        EXPECT_FALSE(request.Get(c.url, reply));
        // The 1500 ms allow for a slow machine; for the stall the limit is 300 + 1500 = 1800 ms,
        // well short of the server's 5000.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(c.timeoutMs + 1500));
        EXPECT_EQ(reply, "error");
        // Just the cases with a fault talk to the simulated server; the redirect comes from the
        // raw peer and the refused connection reaches nobody.
        EXPECT_EQ(server.Requests().size(), c.fault ? 1u : 0u);
        const std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), 1u) << LogText();
        // libcurl's error texts go on with details that vary from run to run, such as the elapsed
        // milliseconds, so only their beginning is compared.
        EXPECT_TRUE(c.whole ? lines[0] == c.line : lines[0].rfind(c.line, 0) == 0) << lines[0];
    }
}

TEST_F(XmlHttpRequestTest, MessageOperationsReadTheReplyAsANumber)
{
    struct Case
    {
        const char* reply;
        std::int32_t result;
        // The 64-bit result. 4294967296 fits it but is held at INT32_MAX in the 32-bit one;
        // 9223372036854775808 no longer fits 64 bits and gives 0 in both, not the largest value. A
        // trailing space also makes a reply no number.
        std::int64_t whole;
    };
    const Case cases[] = {
        {"0", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"error", 0, 0},
        {"12", 12, 12},
        {"-7", -7, -7},
        {"12 ", 0, 0},
        {"4294967296", INT32_MAX, 4294967296},
        {"-4294967296", INT32_MIN, -4294967296},
        {"9223372036854775807", INT32_MAX, INT64_MAX},
        {"9223372036854775808", 0, 0},
    };
    Net::XmlHttpRequest request(kTestTimeoutMs);
    const std::string url = CommandUrl(306);
    const Fields fields{{"msgContent", "x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        server.SetCommandResult(306, c.reply);
        EXPECT_EQ(request.Post_MSG(url, fields, kUnusedMs, kUnusedMs, kUnusedMs), c.result);
        EXPECT_EQ(request.Get_MSG(url, kUnusedMs, kUnusedMs, kUnusedMs), c.result);
        EXPECT_EQ(request.Post_MSG64(url, fields, kUnusedMs, kUnusedMs, kUnusedMs), c.whole);
        EXPECT_EQ(request.Get_MSG64(url, kUnusedMs, kUnusedMs, kUnusedMs), c.whole);
    }
    // Hides the fixture's member of the same name. The "abc" reply returned 0 like a real "0";
    // these lines are where the bad text shows.
    const std::string log = LogText();
    EXPECT_NE(log.find("debug  Post_MSG Error,ret =    'abc' is not a valid integer value\n"), std::string::npos);
    EXPECT_NE(log.find("debug  XmlHttpRequest::Post_MSG, Error, ret = abcerrorInfo =    'abc' is not a valid "
                       "integer value\n"),
              std::string::npos);
}

TEST_F(XmlHttpRequestTest, MessageOperationsTryThreeTimesInARow)
{
    struct Case
    {
        const char* name;
        bool post;
        int failures;
        std::int32_t result;
        // Attempts are numbered from 0. When the third fails, the line that sums up comes before
        // that attempt's own line, so the order in these lists matters.
        std::vector<std::string> lines;
    };
    const std::string url = CommandUrl(306);
    const Case cases[] = {
        {"Post_MSG, third attempt succeeds",
         true,
         2,
         12,
         {"debug  Post_MSG Error Failed time    0", "debug  Post_MSG Error Failed time    1"}},
        {"Post_MSG, all fail",
         true,
         3,
         0,
         {"debug  Post_MSG Error Failed time    0", "debug  Post_MSG Error Failed time    1",
          "debug  Post_MSG failed 3 time failed:   " + url, "debug  Post_MSG Error Failed time    2"}},
        {"Get_MSG, third attempt succeeds",
         false,
         2,
         12,
         {"debug  Get_MSG Error at try times:   0", "debug  Get_MSG Error at try times:   1"}},
        {"Get_MSG, all fail",
         false,
         3,
         0,
         {"debug  Get_MSG Error at try times:   0", "debug  Get_MSG Error at try times:   1",
          "debug  Post_MSG failed 3 time failed:   ERROR", "debug  Get_MSG Error at try times:   2"}},
    };
    server.SetCommandResult(306, "12");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(folder / "log.log");
        log.reset();
        log.emplace();
        server.ClearRequests();
        // The 7 differs from the good result 12 and from the 0 of a full failure, so a result
        // taken from a failed reply would be noticed.
        server.InjectNext(c.failures, Status(500, "7"));
        Net::XmlHttpRequest request(kTestTimeoutMs);
        const std::int32_t result =
            c.post ? request.Post_MSG(url, Fields{{"msgContent", "x"}}, 1, 2, 3) : request.Get_MSG(url, 1, 2, 3);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(server.Requests().size(), 3u);
        EXPECT_EQ(OuterLogLines(), c.lines);
    }
}

TEST_F(XmlHttpRequestTest, PickSessionTakesTheJSessionIdCookie)
{
    struct Case
    {
        const char* name;
        // The cookie may follow another one or stand in a second header, and jsessionid in small
        // letters counts too. The value runs to the semicolon, or to the closing quote when the
        // pair is quoted.
        std::string response;
        bool ok;
        // With other cookies only, both IDs end up empty and the agent loses "old". With no
        // Set-Cookie header, or after a failed request, the agent keeps it, even though the failed
        // response carries a JSESSIONID.
        const char* picked; // the object's ID afterwards
        const char* agent;  // the business agent's ID afterwards
    };
    const Case cases[] = {
        {"with a path", OkResponse("Set-Cookie: JSESSIONID=AB12; Path=/quorlex\r\n", "<x/>"), true, "AB12", "AB12"},
        {"other cookies only", OkResponse("Set-Cookie: lang=zh; Path=/\r\n", "<x/>"), true, "", ""},
        {"after another cookie", OkResponse("Set-Cookie: lang=zh; jsessionid=Q9\r\n", "<x/>"), true, "Q9", "Q9"},
        {"in a second header", OkResponse("Set-Cookie: a=1\r\nSet-Cookie: JSESSIONID=C3; Path=/\r\n", "<x/>"), true,
         "C3", "C3"},
        {"quoted", OkResponse("Set-Cookie: \"JSESSIONID=a b\"; Path=/\r\n", "<x/>"), true, "a b", "a b"},
        {"no header", OkResponse("", "<x/>"), true, "", "old"},
        {"failure", "HTTP/1.1 500 Oops\r\nSet-Cookie: JSESSIONID=E\r\nContent-Length: 0\r\n\r\n", false, "", "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.id = "old";
        RawPeer peer(c.response);
        Net::XmlHttpRequest request(kTestTimeoutMs);
        std::string reply;
        EXPECT_EQ(request.GetHttpDataPickSession(peer.Url("http", "/q?cmd=301&password=pw1"), reply), c.ok);
        EXPECT_EQ(reply, c.ok ? "<x/>" : "error");
        EXPECT_EQ(request.GetJSessionID(), c.picked);
        EXPECT_EQ(session.id, c.agent);
    }
    const std::string log = LogText();
    EXPECT_NE(log.find("debug  XmlHttpRequest::GetHttpDataPickSession,Get succeed,JsessionID =   AB12\n"),
              std::string::npos);
    EXPECT_NE(log.find("debug  XmlHttpRequest::GetHttpDataPickSession,Get  failure   http://127.0.0.1:"),
              std::string::npos);
}

TEST_F(XmlHttpRequestTest, TheLoginSessionTravelsWithTheNextRequest)
{
    server.AddAccount(ChatSim::Account{"c1", "op1", "pw", "S1", 4, 1, {}});
    // Emptied so that an ID found later can come from the login alone.
    session.id.clear();
    Net::XmlHttpRequest request(kTestTimeoutMs);
    std::string reply;
    ASSERT_TRUE(request.GetHttpDataPickSession(CommandUrl(301) + "&companyID=c1&operatorID=op1&password=pw", reply));
    ASSERT_FALSE(request.GetJSessionID().empty());
    EXPECT_EQ(session.id, request.GetJSessionID());
    ASSERT_TRUE(request.Get(CommandUrl(327), reply));
    EXPECT_EQ(server.Requests().back().sessionId, request.GetJSessionID());
}

// IndyHttpRequest sends the stream in the same call; this class returns false before any request
// reaches the server.
TEST_F(XmlHttpRequestTest, PostOfAStreamFailsWithoutTraffic)
{
    Net::XmlHttpRequest request(kTestTimeoutMs);
    std::istringstream body("data");
    std::string reply;
    EXPECT_FALSE(request.Post(CommandUrl(331), body, reply));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(XmlHttpRequestTest, TheQuietCoreCarriesWideTextAndLogsNothing)
{
    struct Case
    {
        const char* method;
        // Text travels as UTF-8 on the wire and is UTF-16 for the caller. A body given with GET is
        // dropped, as the first case shows.
        std::u16string body;
        std::optional<ChatSim::Fault> fault;
        bool ok;
        const char* wireMethod;
        const char* wireBody;
        std::u16string reply;
    };
    const Case cases[] = {
        {"GET", u"ignored=1", std::nullopt, true, "GET", "", u"在线"},
        {"get", u"", std::nullopt, true, "GET", "", u"在线"},
        {"post", u"msgContent=你好&", std::nullopt, true, "POST", "msgContent=你好&", u"在线"},
        {"Post", u"a=1&", Status(500, "在线"), false, "POST", "a=1&", u"error"},
    };
    server.SetCommandResult(334, "在线");
    Net::XmlHttpRequest request(kTestTimeoutMs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        server.ClearRequests();
        if (c.fault)
            server.InjectNext(1, *c.fault);
        std::u16string reply;
        EXPECT_EQ(request.GetHttpDataByMethod(CommandUrl(334), c.method, c.body, reply), c.ok);
        EXPECT_EQ(reply, c.reply);
        ASSERT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(server.Requests()[0].method, c.wireMethod);
        EXPECT_EQ(server.Requests()[0].body, c.wireBody);
    }
    std::u16string reply;
    // Adds a refused connection to the status failure above, so the empty log checked at the end
    // covers both kinds as well as the successes.
    EXPECT_FALSE(request.InternalPost("http://127.0.0.1:1/none", Fields{{"a", "1"}}, reply));
    EXPECT_EQ(reply, u"error");
    EXPECT_EQ(LogText(), "");
}

TEST_F(XmlHttpRequestTest, TheNarrowReplyIsUtf8AndItsLogLineIsCut)
{
    // 348 + 4 = 352 characters, but 348 + 4 * 3 = 360 bytes in UTF-8. The log keeps the first 350
    // characters, two of the Chinese ones included; a cut at 350 bytes would fall inside the first
    // of them. The reply itself stays whole.
    const std::string longReply = std::string(348, 'a') + "在线在线";
    server.SetCommandResult(306, longReply);
    Net::XmlHttpRequest request(kTestTimeoutMs);
    std::string reply;
    ASSERT_TRUE(request.Get(CommandUrl(306), reply));
    EXPECT_EQ(reply, longReply);
    EXPECT_EQ(LogLines(), std::vector<std::string>{std::string("debug  ") + kCore +
                                                   "   [XmlHttpRequest::GetHttpDataByMethod],[succeed] url = " +
                                                   CommandUrl(306) + " [ret = " + std::string(348, 'a') + "在线"});
}

TEST_F(XmlHttpRequestTest, PasswordsNeverReachTheLogButTheWireKeepsThem)
{
    // Masking goes by parameter name, in capitals as well (PSW), and also where the name merely
    // ends in such a word, as userPwd does; name=shown proves that other values stay readable.
    const std::string query = "&companyID=c1&password=s1&oldPassword=s2&newPassword=s3&pwd=s4&PSW=s5&userPwd=s6"
                              "&passwd=s7&name=shown";
    const std::string masked = "&companyID=c1&password=***&oldPassword=***&newPassword=***&pwd=***&PSW=***"
                               "&userPwd=***&passwd=***&name=shown";
    const std::string url = CommandUrl(301) + query;
    Net::XmlHttpRequest request(kTestTimeoutMs);
    std::string reply;
    ASSERT_TRUE(request.Get(url, reply));
    server.InjectNext(1, Status(500));
    EXPECT_FALSE(request.Get(url, reply));
    server.InjectNext(1, Status(500));
    EXPECT_FALSE(request.GetHttpDataPickSession(url, reply));
    server.InjectNext(3, Status(500));
    EXPECT_EQ(request.Post_MSG(url, Fields{{"password", "s8"}}, 1, 2, 3), 0);

    const std::string log = LogText();
    // 1 line for the Get that succeeds and 1 for the one that fails, 2 for the session pick (the
    // core's and its own), 4 for Post_MSG (three attempts and the closing line): 8 in all.
    EXPECT_EQ(Count(log, CommandUrl(301) + masked), 8u) << log;
    for (const char* secret : {"s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    EXPECT_EQ(server.Requests().front().query, "cmd=301" + query);
    EXPECT_EQ(server.Requests().back().body, "password=s8&");
}

TEST_F(XmlHttpRequestTest, TheHttpsSettingSwitchesPlainUrls)
{
    struct Case
    {
        bool isHttps;
        const char* scheme;
        bool tls;
    };
    const Case cases[] = {
        {true, "http", true},  {true, "HTTP", true},   {true, "hTtP", true},
        {true, "https", true}, {false, "http", false}, {false, "HTTP", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + (c.isHttps ? " isHttps" : ""));
        Quorlex::AppConfig::GetServerConfig().SetIsHttps(c.isHttps);
        // The peer answers in plain HTTP, so a TLS handshake with it fails; that is why success is
        // expected exactly where tls is false.
        RawPeer peer(OkResponse("", "1"));
        Net::XmlHttpRequest request(kTestTimeoutMs);
        std::string reply;
        EXPECT_EQ(request.Get(peer.Url(c.scheme, "/p?cmd=327"), reply), !c.tls);
        std::u16string wide;
        EXPECT_EQ(request.GetHttpDataByMethod(peer.Url(c.scheme, "/p?cmd=327"), "GET", u"", wide), !c.tls);
        const std::vector<std::string> received = peer.Received();
        ASSERT_EQ(received.size(), 2u);
        // A TLS connection opens with a handshake record, which begins with the bytes 16 03 in
        // hex; plain HTTP begins with the request line.
        for (const std::string& bytes : received)
            EXPECT_EQ(bytes.rfind(c.tls ? "\x16\x03" : "GET /p?cmd=327 HTTP/1.1\r\n", 0), 0u);
    }
}

TEST_F(XmlHttpRequestTest, ASwitchedRequestLogsTheUrlAsGivenAndReachesNoPlainServer)
{
    Quorlex::AppConfig::GetServerConfig().SetIsHttps(true);
    // Drops the five characters "http:" and puts capitals in their place, so the logged URL can be
    // told from a normalised or switched one.
    const std::string url = "HTTP:" + CommandUrl(306).substr(5);
    Net::XmlHttpRequest request(kTestTimeoutMs);
    EXPECT_EQ(request.Post_MSG(url, Fields{{"msgContent", "x"}}, 1, 2, 3), 0);
    EXPECT_TRUE(server.Requests().empty());
    const std::vector<std::string> lines = OuterLogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "debug  Post_MSG failed 3 time failed:   " + url), lines.end())
        << LogText();
}

TEST_F(XmlHttpRequestTest, AbortEndsARequestWaitingOnASilentServerAndEveryLaterOne)
{
    // The abort must end the call within half of this, 2500 ms, long before the server's silence
    // is over.
    constexpr std::chrono::milliseconds kSilence{5000};
    server.InjectNext(1, ChatSim::Fault{kSilence, std::nullopt});
    Net::XmlHttpRequest request(Net::XmlHttpRequest::kRequestTimeoutMs);
    std::string reply;
    bool succeeded = true;
    std::thread worker([&] { succeeded = request.Get(CommandUrl(327), reply); });
    // Waits until the server has recorded the request, so the abort strikes one that is under way
    // and not one that has yet to start.
    while (server.Requests().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Clock::time_point start = Clock::now();
    request.Abort();
    // The worker writes succeeded and reply, so they may be read only after the join.
    worker.join();
    EXPECT_LT(Clock::now() - start, kSilence / 2) << "the abort waited for the server";
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(reply, "error");

    // The abort is not used up by the request it ended: the object stays aborted, and a later call
    // fails without reaching the server.
    server.ClearRequests();
    EXPECT_FALSE(request.Get(CommandUrl(327), reply));
    EXPECT_TRUE(server.Requests().empty());
}
