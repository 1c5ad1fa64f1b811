#include "tools/chatsim/chatsim.h"
#include "tools/chatsim/demosite.h"
#include "tools/chatsim/trustedpage.h"

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

namespace CS = Kelmaride::ChatSim;
using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;

namespace Kelmaride::ChatSim {
// GoogleTest finds this by argument-dependent lookup when it prints a Field in a failure message,
// so it has to stay in the namespace of Field. In the anonymous namespace below it would not be
// found.
void PrintTo(const Field& field, std::ostream* out)
{
    *out << field.name << "=" << field.value;
}
} // namespace Kelmaride::ChatSim

namespace {

// Must stay well below kStall: a stalled request has to miss this time-out, here with 200 ms to
// spare.
constexpr auto kClientTimeout = 100ms;
constexpr auto kStall = 300ms;
constexpr const char* kServer = "/quorlex/OperatorServer";
constexpr const char* kXmlHead = R"(<?xml version="1.0" encoding="UTF-8"?>)";

// Replaces each occurrence from left to right. `from` must not be empty, as an empty string is
// found at every position and the loop would not advance past the text it inserts.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so `to` may itself contain `from`. Replacing
    // "a" by "ba" in "aa" gives "baa", goes on at index 2, gives "baba" and ends.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The session ID of a "Set-Cookie" value "JSESSIONID=<id>; Path=/quorlex", empty for any other value.
std::string SessionOf(std::string_view cookie)
{
    constexpr std::string_view kPrefix = "JSESSIONID=";
    constexpr std::string_view kSuffix = "; Path=/quorlex";
    // The size check turns away an empty ID, which leaves just the 11 characters of the prefix and
    // the 15 of the suffix. The two cannot overlap, so the subtraction below does not wrap around.
    if (!cookie.starts_with(kPrefix) || !cookie.ends_with(kSuffix) ||
        cookie.size() == kPrefix.size() + kSuffix.size()) {
        return "";
    }
    const std::string_view id = cookie.substr(kPrefix.size(), cookie.size() - kPrefix.size() - kSuffix.size());
    // A space or semicolon inside means that another attribute stands between the ID and the path:
    // "JSESSIONID=a; Secure; Path=/quorlex" would otherwise yield "a; Secure".
    return id.find_first_of("; ") == std::string_view::npos ? std::string(id) : "";
}

// The receipt's time stamp is the server's clock: replaced by "T".
std::string WithoutTime(std::string body)
{
    // The leading space ties the match to an attribute whose whole name is tm, not to one that
    // merely ends in it.
    constexpr std::string_view kTime = R"( tm=")";
    const auto begin = body.find(kTime);
    // A body without the attribute comes back unchanged. Otherwise only the text between the
    // quotes goes: tm="1700" becomes tm="T", and later tm attributes are left alone.
    if (begin != std::string::npos) {
        const auto valueBegin = begin + kTime.size();
        body.replace(valueBegin, body.find('"', valueBegin) - valueBegin, "T");
    }
    return body;
}

// GoogleTest builds a new fixture for each test, so sessions, queued messages, faults and recorded
// requests in one simulator object are not seen by the next test. Within a test they pile up from
// case to case.
class ChatSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(sim.Start());
        // The space, "@" and "&" in these values have to be encoded in a query: "Acme+Co",
        // "ann%40x" and "p%26ss". The server ID, type, status and rights come back in the login
        // receipt as oid="op-7", ptp="5", sta="4" and plg="1_1,2_2".
        sim.AddAccount({.company = "Acme Co",
                        .operatorId = "ann@x",
                        .password = "p&ss",
                        .serverId = "op-7",
                        .type = 5,
                        .status = 4,
                        .rights = {"1_1", "2_2"}});
    }

    // Makes a new client for each call, so threads share none and a test can choose a short
    // time-out for one request. The port is asked of the simulator each time, not kept.
    httplib::Client Client(std::chrono::milliseconds readTimeout = 5s) const
    {
        httplib::Client client("127.0.0.1", sim.Port());
        client.set_url_encode(false); // the tests write the query exactly as a client sends it
        client.set_read_timeout(readTimeout);
        return client;
    }

    // The query must already be percent-encoded, since the client sends it as given. An empty
    // session means that no Cookie header is sent. When the transport fails the result is false
    // and must not be dereferenced.
    httplib::Result Get(const std::string& query, const std::string& session = {}) const
    {
        httplib::Headers headers;
        if (!session.empty()) {
            headers.emplace("Cookie", "JSESSIONID=" + session);
        }
        return Client().Get(std::string(kServer) + "?" + query, headers);
    }

    // Logs the test account in and returns the new session ID.
    std::string Login() const
    {
        // Gives an empty string when the request fails or the cookie has another form; callers
        // that depend on the session assert on it. A session ID alone does not prove that the
        // login was accepted, because refused logins get a cookie too.
        const auto result = Get("cmd=301&companyID=Acme+Co&operatorID=ann%40x&password=p%26ss");
        return result ? SessionOf(result->get_header_value("Set-Cookie")) : "";
    }

    CS::ChatSim sim;
};

// Pins the parser's rules: fields keep their order, "+" becomes a space, and an escape becomes one
// byte.
TEST(ChatSimForm, DecodesFieldsInOrder)
{
    struct Case
    {
        const char* text;
        std::vector<CS::Field> fields;
    };
    // "flag&=v&&k=" splits into "flag", "=v", "" and "k=": the empty piece is dropped, but a piece
    // without a name or without a value is kept. Malformed escapes such as "%zz" and a cut-off
    // "%4" stay as they are, and lower-case hex digits are accepted.
    const Case cases[] = {
        {"a=b&c=d&", {{"a", "b"}, {"c", "d"}}},
        {"x=1+2%2B3%e5%9c%a8", {{"x", "1 2+3\xe5\x9c\xa8"}}},
        {"flag&=v&&k=", {{"flag", ""}, {"", "v"}, {"k", ""}}},
        {"bad=%zz%4", {{"bad", "%zz%4"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CS::ParseForm(c.text), c.fields) << c.text;
    }
}

TEST_F(ChatSimTest, LoginAnswersWithCookieAndReceipt)
{
    struct Case
    {
        const char* name;
        CS::LoginPolicy policy;
        const char* password;
        std::string receipt; // "BASE" stands for the sim's base URL
    };
    // Policy fields that are not named keep their defaults, so the wrong password is tested under
    // the default policy. rtp is "1" for an accepted login, "0" for a wrong password or a refusal
    // and "2" for a redirect. Texts and addresses are set unescaped and must arrive escaped, in
    // the message body and in the server attribute alike.
    const Case cases[] = {
        {"accepted",
         {.text = "Hello & welcome", .newerVersion = true, .oneTimeId = "77"},
         "p%26ss",
         R"(rtp="1" ptp="5" sta="4" rm="77" oid="op-7" old="1" server="BASE" plg="1_1,2_2">Hello &amp; welcome)"},
        {"wrong password",
         {},
         "pss",
         R"(rtp="0" ptp="0" sta="0" rm="" oid="" old="0" server="BASE" plg="">公司ID、客服ID或密码错误。)"},
        {"refused",
         {.answer = CS::LoginAnswer::Refuse, .text = "Seat limit <reached>"},
         "p%26ss",
         R"(rtp="0" ptp="0" sta="0" rm="" oid="" old="0" server="BASE" plg="">Seat limit &lt;reached&gt;)"},
        {"redirected",
         {.answer = CS::LoginAnswer::Redirect, .redirectUrl = "http://127.0.0.1:1/quorlex?a=1&b=2"},
         "p%26ss",
         R"(rtp="2" ptp="0" sta="0" rm="" oid="" old="0" server="http://127.0.0.1:1/quorlex?a=1&amp;b=2" plg="">)"},
    };
    // Collects the IDs without duplicates, so four logins must leave four entries.
    std::set<std::string> sessions;
    for (const Case& c : cases) {
        // The policy has to be in place before the login that it governs.
        sim.SetLoginPolicy(c.policy);
        const auto result =
            Get(std::string("cmd=301&companyID=Acme+Co&operatorID=ann%40x&password=") + c.password + "&isHide=0");
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, 200) << c.name;
        const std::string session = SessionOf(result->get_header_value("Set-Cookie"));
        EXPECT_NE(session, "") << c.name << result->get_header_value("Set-Cookie");
        sessions.insert(session);
        // After the time is masked and the base URL filled in, whose port is known only at run
        // time, the whole document can be compared exactly.
        EXPECT_EQ(WithoutTime(result->body), std::string(kXmlHead) + R"(<content><msg tp="808" tm="T" )" +
                                                 Replace(c.receipt, "BASE", sim.BaseUrl()) + "</msg></content>")
            << c.name;
    }
    EXPECT_EQ(sessions.size(), std::size(cases)) << "every login starts a new session";
}

TEST_F(ChatSimTest, PollAnswersQueuedMessagesAfterLastMsgTimeInQueueOrder)
{
    // The times run 5, 12, 9 on purpose: a reply sorted by time would fail. The message text goes
    // out as queued, so it must already be valid XML, while attribute values are escaped, as the
    // quote in "a\"b" shows.
    sim.QueueMessage({820, 5, {{"vid", "v1"}}, "hi &amp; bye"});
    sim.QueueMessage({813, 12, {{"fid", "a\"b"}}, "<b>bold</b>"});
    sim.QueueMessage({845, 9, {}, ""});
    const std::string m5 = R"(<msg tp="820" tm="5" vid="v1">hi &amp; bye</msg>)";
    const std::string m12 = R"(<msg tp="813" tm="12" fid="a&quot;b"><b>bold</b></msg>)";
    const std::string m9 = R"(<msg tp="845" tm="9"></msg>)";
    // A message is sent when its time is greater than lastMsgTime, not equal to it: "5" yields 12
    // and 9, "9" yields only 12, and "12" yields nothing. The cases share one queue, so they also
    // show that a poll does not remove messages.
    const struct
    {
        const char* lastMsgTime;
        std::string children;
    } cases[] = {
        {"-1", m5 + m12 + m9},
        {"5", m12 + m9},
        {"9", m12},
        {"12", ""},
    };
    for (const auto& c : cases) {
        const auto result = Get(std::string("cmd=303&lastMsgTime=") + c.lastMsgTime);
        ASSERT_TRUE(result) << c.lastMsgTime;
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->body, kXmlHead + ("<content>" + c.children + "</content>")) << c.lastMsgTime;
    }
}

TEST_F(ChatSimTest, CommandsAnswerTheirResults)
{
    // Changes the answer to this one command; 327, 401 and 331 below still get the default "1".
    sim.SetCommandResult(325, "42");
    const std::string serverList =
        std::string(kXmlHead) + R"(<content><msg tp="0" tm="0"><url>)" + sim.BaseUrl() + "</url></msg></content>";
    // A request without cmd gets 400. An unknown servlet name and a path without the "/quorlex"
    // part both get 404. Until a server list is set, 342 names the simulator's own base URL.
    const struct
    {
        std::string target;
        int status;
        std::string body;
    } cases[] = {
        {"/quorlex/OperatorServer?cmd=327&tm=1", 200, "1"},
        {"/quorlex/OperatorServer?cmd=325", 200, "42"},
        {"/quorlex/OperatorManagerServer?cmd=401&operatorID=o1", 200, "1"},
        {"/quorlex/FileServer?cmd=331&isFreUFile=1", 200, "1"},
        {"/quorlex/OperatorServer?cmd=342", 200, serverList},
        {"/quorlex/OperatorServer?visitorID=v1", 400, ""},
        {"/quorlex/Other?cmd=327", 404, ""},
        {"/OperatorServer?cmd=327", 404, ""},
    };
    for (const auto& c : cases) {
        const auto result = Client().Get(c.target);
        ASSERT_TRUE(result) << c.target;
        EXPECT_EQ(result->status, c.status) << c.target;
        EXPECT_EQ(result->body, c.body) << c.target;
    }

    // The given list takes the place of the simulator's own address. The "&" in the second address
    // must come out as "&amp;".
    sim.SetServerList({"http://a/quorlex", "http://b/q?x=1&y=2"});
    EXPECT_EQ(Get("cmd=342")->body, std::string(kXmlHead) + R"(<content><msg tp="0" tm="0">)" +
                                        "<url>http://a/quorlex</url><url>http://b/q?x=1&amp;y=2</url></msg></content>");
}

TEST_F(ChatSimTest, RecordsEveryRequestAsSent)
{
    const std::string session = Login();
    ASSERT_FALSE(session.empty());
    // The session cookie is put second, so the simulator has to find it among other cookies
    // instead of reading the header from its start.
    const httplib::Headers headers{{"X-Trace-Id", "t1"}, {"Cookie", "other=1; JSESSIONID=" + session}};
    const auto result = Client().Post("/quorlex/OperatorServer?cmd=304&visitorID=v%201&rid=7", headers,
                                      "msgContent=a%26b&", "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);

    const auto requests = sim.Requests();
    // The login is recorded as well, as the first entry. Its session ID is empty because the
    // client sent no cookie, even though the reply started a session.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].command, 301);
    EXPECT_EQ(requests[0].sessionId, "");
    const CS::RecordedRequest& post = requests[1];
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, "/quorlex/OperatorServer");
    // The query is kept as it was sent, while queryFields holds the decoded form: "v%201" here, "v
    // 1" there.
    EXPECT_EQ(post.query, "cmd=304&visitorID=v%201&rid=7");
    EXPECT_THAT(post.queryFields,
                ElementsAre(CS::Field{"cmd", "304"}, CS::Field{"visitorID", "v 1"}, CS::Field{"rid", "7"}));
    EXPECT_EQ(post.QueryValue("visitorID"), "v 1");
    EXPECT_EQ(post.command, 304);
    EXPECT_THAT(post.headers, Contains(CS::Field{"X-Trace-Id", "t1"}));
    // Header names are matched without regard to case, and a header that was not received reads as
    // an empty string.
    EXPECT_EQ(post.Header("x-trace-id"), "t1");
    EXPECT_EQ(post.Header("REMOTE_ADDR"), "") << "only what the client sent";
    EXPECT_EQ(post.Header("content-type"), "application/x-www-form-urlencoded");
    // The body stays encoded, trailing "&" included, so a test can check exactly what a client
    // wrote.
    EXPECT_EQ(post.body, "msgContent=a%26b&");
    EXPECT_EQ(post.sessionId, session);

    sim.ClearRequests();
    EXPECT_TRUE(sim.Requests().empty());
}

TEST_F(ChatSimTest, RecordsAnUploadedFileByteForByte)
{
    // Larger than the limit the HTTP library puts on form bodies, with bytes of every value.
    std::string bytes;
    // Goes through the 256 byte values 78 times and a little more. Zero bytes and line breaks
    // among them would expose handling of the body as a C string or as text.
    for (int i = 0; i < 20000; ++i) {
        bytes.push_back(static_cast<char>(i % 256));
    }
    // The client already holds host and port, so only the path is passed: the part of the absolute
    // file server URL from "/quorlex" on.
    const auto result = Client().Post(sim.FileServerUrl().substr(sim.FileServerUrl().find("/quorlex")) + "?cmd=331",
                                      bytes, "application/octet-stream");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, "1");
    const auto requests = sim.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/quorlex/FileServer");
    EXPECT_EQ(requests[0].body, bytes);
}

// A fault set for the next requests runs out by count, whatever their commands are; a fault set
// for a command stays until it is cleared.
TEST_F(ChatSimTest, InjectedFaultsReplaceTheAnswer)
{
    const std::string emptyDocument = std::string(kXmlHead) + "<content></content>";
    struct Exchange
    {
        std::string query;
        int status;
        std::string body;
    };
    // The cases run in this order on one simulator, and the fault for 304 from the second case is
    // still set when the third begins. That case sets it again and clears it, and only then does
    // 304 answer "1". A new case that uses 304 between the two would still get 500.
    const struct
    {
        const char* name;
        std::function<void(CS::ChatSim&)> inject;
        std::vector<Exchange> exchanges;
    } cases[] = {
        {"next two requests fail",
         [](CS::ChatSim& s) {
             s.InjectNext(2, {.reply = CS::Reply{503, "down"}});
         },
         {{"cmd=327", 503, "down"}, {"cmd=304", 503, "down"}, {"cmd=327", 200, "1"}}},
        {"one command fails until cleared",
         [](CS::ChatSim& s) { s.InjectForCommand(304, CS::Fault{.reply = CS::Reply{500}}); },
         {{"cmd=304", 500, ""}, {"cmd=327", 200, "1"}, {"cmd=304", 500, ""}}},
        {"cleared command fault",
         [](CS::ChatSim& s) {
             s.InjectForCommand(304, CS::Fault{.reply = CS::Reply{500}});
             s.InjectForCommand(304, std::nullopt);
         },
         {{"cmd=304", 200, "1"}}},
        {"garbage",
         [](CS::ChatSim& s) {
             s.InjectNext(1, {.reply = CS::Reply{200, "<content><msg tp="}});
         },
         {{"cmd=303&lastMsgTime=-1", 200, "<content><msg tp="}, {"cmd=303&lastMsgTime=-1", 200, emptyDocument}}},
    };
    // Each fault is injected once, before the exchanges of its case. With a count of 2, the first
    // two requests take the fault and the third gets the normal answer.
    for (const auto& c : cases) {
        c.inject(sim);
        for (const Exchange& e : c.exchanges) {
            const auto result = Get(e.query);
            ASSERT_TRUE(result) << c.name;
            EXPECT_EQ(result->status, e.status) << c.name << " " << e.query;
            EXPECT_EQ(result->body, e.body) << c.name << " " << e.query;
        }
    }
}

TEST_F(ChatSimTest, StallOutlastsTheClientTimeOut)
{
    constexpr auto kPromptTimeout = 5s;
    // In the first case the stalled request uses up the fault, so the same command can serve as
    // the prompt one. In the second the fault stays on 303, so the prompt request has to be
    // another command.
    const struct
    {
        const char* name;
        std::function<void(CS::ChatSim&)> inject;
        const char* stalled;
        const char* prompt;
    } cases[] = {
        {"next request", [](CS::ChatSim& s) { s.InjectNext(1, {.delay = kStall}); }, "cmd=327", "cmd=327"},
        {"one command", [](CS::ChatSim& s) { s.InjectForCommand(303, CS::Fault{.delay = kStall}); }, "cmd=303",
         "cmd=327"},
    };
    for (const auto& c : cases) {
        c.inject(sim);
        // A read error means that the connection was made but no answer came in time. A connection
        // error would point to a server that is not there.
        const auto stalled = Client(kClientTimeout).Get(std::string(kServer) + "?" + c.stalled);
        EXPECT_EQ(stalled.error(), httplib::Error::Read) << c.name;
        // Generous: only the stalled request must miss its time-out, even on a slow sanitizer run.
        const auto prompt = Client(kPromptTimeout).Get(std::string(kServer) + "?" + c.prompt);
        ASSERT_TRUE(prompt) << c.name;
        EXPECT_EQ(prompt->body, "1") << c.name;
    }
}

// The client gives up after 100 ms, which leaves the stall almost 30 seconds to run when Stop() is
// called. Returning within 5 seconds is possible only if Stop() does not wait for the delay to
// end.
TEST_F(ChatSimTest, StopCutsAStallShort)
{
    constexpr auto kLongStall = 30s;
    constexpr auto kStopWithin = 5s;
    sim.InjectNext(1, {.delay = kLongStall});
    const auto stalled = Client(kClientTimeout).Get(std::string(kServer) + "?cmd=327");
    EXPECT_FALSE(stalled);
    // The clock starts after the client has given up, so that only Stop() is measured.
    const auto begin = std::chrono::steady_clock::now();
    sim.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, kStopWithin);
}

TEST_F(ChatSimTest, ForgottenSessionGetsTheScriptedReply)
{
    sim.QueueMessage({820, 5, {}, ""});
    const std::string live = std::string(kXmlHead) + R"(<content><msg tp="820" tm="5"></msg></content>)";
    // Each reply is a status, a body and a content type. The first looks like a valid but empty
    // poll, so only its body tells it from a live one; the second shows by its status.
    const CS::Reply cases[] = {
        {200, std::string(kXmlHead) + "<content></content>", "text/xml"},
        {401, "", "text/plain"},
    };
    for (const CS::Reply& reply : cases) {
        // From here on a poll without a known session gets this reply. Without such a setting the
        // queue is answered even when no cookie is sent, which other tests here make use of.
        sim.SetUnknownSessionReply(reply);
        const std::string session = Login();
        EXPECT_EQ(Get("cmd=303&lastMsgTime=-1", session)->body, live);
        EXPECT_EQ(Get("cmd=303&lastMsgTime=-1")->status, reply.status) << "no cookie";

        // Drops the sessions but not the account or the queued message: the old ID gets the
        // scripted reply, and after a new login the same message is answered again.
        sim.ForgetSessions();
        const auto forgotten = Get("cmd=303&lastMsgTime=-1", session);
        EXPECT_EQ(forgotten->status, reply.status);
        EXPECT_EQ(forgotten->body, reply.body);
        EXPECT_EQ(Get("cmd=327", session)->body, "1") << "the probe needs no session";
        EXPECT_EQ(Get("cmd=303&lastMsgTime=-1", Login())->body, live) << "a new login is live";
    }
}

TEST_F(ChatSimTest, RestartsOnTheSamePort)
{
    // Taken before Stop(), because the restart has to ask for this very port. A client that holds
    // the old address can then carry on with it.
    const int port = sim.Port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(sim.BaseUrl(), "http://127.0.0.1:" + std::to_string(port) + "/quorlex");
    sim.Stop();
    // Shows that the port was really given up, so that the request after the restart reaches a new
    // listener.
    EXPECT_EQ(Get("cmd=327").error(), httplib::Error::Connection);
    ASSERT_TRUE(sim.Start(port));
    EXPECT_EQ(sim.Port(), port);
    EXPECT_EQ(Get("cmd=327")->body, "1");
}

// Polls read the message queue while other threads add to it, and the four threads are recorded at
// the same time. The total must be 4 * 10 = 40, as QueueMessage() is a direct call and not a
// request.
TEST_F(ChatSimTest, ConcurrentClientsAreAllRecorded)
{
    constexpr int kThreads = 4;
    constexpr int kRequestsPerThread = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this] {
            for (int i = 0; i < kRequestsPerThread; ++i) {
                Get("cmd=303&lastMsgTime=-1");
                sim.QueueMessage({820, i, {}, ""});
            }
        });
    }
    // The threads use the fixture through `this`, and the count is final only once they have all
    // ended.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(sim.Requests().size(), static_cast<std::size_t>(kThreads * kRequestsPerThread));
}

} // namespace

namespace {

TEST_F(ChatSimTest, OneTimeIdsAreHandedOutUsedOnceAndReplacedPerSession)
{
    // This is 4294967295, the largest unsigned 32-bit value. The second ID handed out needs a
    // 64-bit counter; a 32-bit one would wrap to 0, which is also the reply for a rejected ID.
    constexpr std::int64_t kFirstId = (std::int64_t{1} << 32) - 1; // the chain crosses 2^32
    sim.SetLoginPolicy({.oneTimeId = "L1"});
    sim.SetCommandResult(347, "5");
    sim.EnableOneTimeIds(kFirstId);
    const std::string a = Login();
    const std::string b = Login();
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // The order matters: each row relies on the IDs left by the rows before it. One counter serves
    // both sessions, while each session accepts only its own current ID. A rejected request takes
    // no number from the counter, so the IDs run from 4294967295 to 4294967299 without a gap.
    const struct
    {
        std::string query;
        // Refers to `a` or `b` above instead of copying the ID, so both must outlive the table.
        const std::string& session;
        const char* reply;
    } exchanges[] = {
        {"cmd=304&visitorID=v&rid=L1", a, "4294967295"},  // the login's ID, used up
        {"cmd=304&visitorID=v&rid=L1", a, "0"},           // valid once
        {"cmd=305&operatorID=o&rid=L1", b, "4294967296"}, // sessions hold IDs apart
        {"cmd=325", a, "4294967297"},                     // replaces 4294967295
        {"cmd=306&visitorID=v&rid=4294967295", a, "0"},   // replaced
        {"cmd=331&rid=4294967297", a, "4294967298"},
        {"cmd=347&rid=4294967297", a, "0"},
        {"cmd=347&rid=4294967298", a, "5"}, // uses the ID, hands out none
        {"cmd=304&visitorID=v&rid=4294967298", a, "0"},
        {"cmd=306&visitorID=v&rid=4294967296", b, "4294967299"},
        {"cmd=327", a, "1"}, // other commands are not checked
    };
    for (const auto& e : exchanges) {
        const auto result = Get(e.query, e.session);
        ASSERT_TRUE(result) << e.query;
        EXPECT_EQ(result->body, e.reply) << e.query;
    }
    // A fault's reply uses and hands out nothing.
    sim.InjectNext(1, {.reply = CS::Reply{500, "down"}});
    EXPECT_EQ(Get("cmd=325", a)->status, 500);

    std::vector<std::string> issued;
    // Session, command and ID are joined into one string so that the whole list is compared at
    // once. It holds the two IDs given at login and the five from the counter; rejected requests,
    // 347 and the faulted 325 add nothing.
    for (const CS::IssuedOneTimeId& id : sim.IssuedOneTimeIds()) {
        issued.push_back(id.sessionId + ":" + std::to_string(id.command) + ":" + id.id);
    }
    EXPECT_EQ(issued,
              (std::vector<std::string>{a + ":301:L1", b + ":301:L1", a + ":304:4294967295", b + ":305:4294967296",
                                        a + ":325:4294967297", a + ":331:4294967298", b + ":306:4294967299"}));
    const auto requests = sim.Requests();
    ASSERT_FALSE(requests.empty());
    // Entries 0 and 1 are the two logins, so entry 2 is the first exchange of the table.
    EXPECT_EQ(requests[2].reply, "4294967295") << "each request is recorded with its reply";
    EXPECT_EQ(requests.back().reply, "down");
}

// An empty rid is accepted here, and 325 gives the default "1" instead of an ID.
TEST_F(ChatSimTest, OneTimeIdsAreNotCheckedUntilEnabled)
{
    EXPECT_EQ(Get("cmd=304&visitorID=v&rid=")->body, "1");
    EXPECT_EQ(Get("cmd=325")->body, "1");
    EXPECT_TRUE(sim.IssuedOneTimeIds().empty());
}

} // namespace

namespace {

// The customer records answer in order: a card saved, given, searched page by page; chats; lists; memos.
TEST(ChatSimCrmStore, AnswersCustomerRecordCommands)
{
    CS::CrmStore store;
    // A small page keeps the paging values in the replies easy to follow.
    store.SetPageSize(2);
    const std::string other = store.AddCard({{"na", "Bob"}, {"ph1", "555"}});
    store.AddCard({{"na", "Cy"}});
    const std::string chat = store.AddChat({{"cid", other}, {"sbj", "Sales"}, {"ip", "1.2.3.4"}}, "<t>hi</t>");
    // The steps share one store and build on each other. Bob's card is found by address through
    // the chat that names both, and "55" matches inside the phone number "555". An unknown card ID
    // gives "0"; the next step moves v1 to Bob's card, and only then is Bob's chat listed for v1.
    // The chat reads gra="5" until it is graded 2.
    const struct
    {
        int command;
        std::string form;
        std::vector<std::string> parts; // each in the reply; a single one-character part is the whole reply
    } steps[] = {
        {333, "action=4&visitorid=v1&name=Ann&memo=a%0Ab&", {"1"}},
        {334, "action=1&visitorid=v1&", {R"(tp="838")", R"(vid="v1")", R"(na="Ann")", R"(memo="a&#10;b")"}},
        {334, "action=3&visitorid=v1&ip=1.2.3.4&pagenumber=0&", {R"(rn="1")", R"(pn="2")", R"(cpn="0")", "Bob"}},
        {334, "action=3&visitorid=v1&ip=9.9.9.9&pagenumber=0&", {R"(rn="0")"}},
        {334, "action=4&visitorid=v1&phone=55&pagenumber=0&", {R"(rn="1")", R"(cid=")" + other + "\""}},
        {334, "action=4&visitorid=v1&name=Ann&pagenumber=1&", {R"(rn="1")", R"(cpn="1")"}},
        {333, "action=2&visitorid=v1&newcontactid=nope&", {"0"}},
        {333, "action=2&visitorid=v1&newcontactid=" + other + "&", {R"(tp="838")", R"(na="Bob")"}},
        {336, "action=1&visitorid=v1&pagenumber=0&", {R"(tp="841")", R"(act="1")", R"(mid=")" + chat + "\""}},
        {336, "action=2&msgid=" + chat + "&", {R"(tp="840")", R"(gra="5")", "<t>hi</t></msg>"}},
        {335, "action=5&msgid=" + chat + "&subject=S&grade=2&", {"1"}},
        {336, "action=2&msgid=" + chat + "&", {R"(sbj="S")", R"(gra="2")"}},
        {335, "action=1&msgid=unknown&", {"0"}},
        // A live chat the store never held is evaluated all the same, and kept.
        {335, "action=5&msgid=live9&subject=T&grade=1&", {"1"}},
        {336, "action=2&msgid=live9&", {R"(sbj="T")", R"(gra="1")"}},
        {411, "msgContent=%3Citem%3Ea%26lt;b%3C/item%3E%3Citem%3EB%3C/item%3E&", {"1"}},
        {337, "", {R"(tp="836")", "<s>a&lt;b</s><s>B</s>"}},
        {338, "", {R"(tp="837")"}},
        {333, "action=5&userid=u1&memo=m&", {"1"}},
        {334, "action=5&userid=u1&", {R"(uid="u1")", R"(memo="m")"}},
        {334, "action=5&userid=u2&", {"0"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.command) + " " + step.form);
        const std::optional<std::string> reply = store.Answer(step.command, CS::ParseForm(step.form));
        ASSERT_TRUE(reply);
        // Such a reply is compared as a whole, because a lone "1" or "0" could turn up somewhere
        // in almost any document.
        if (step.parts.size() == 1 && step.parts[0].size() == 1) {
            EXPECT_EQ(*reply, step.parts[0]);
        }
        for (const std::string& part : step.parts)
            EXPECT_NE(reply->find(part), std::string::npos) << *reply;
    }
    // The form carried the first subject as "a&lt;b". The store keeps it unescaped and escapes it
    // again when it answers.
    EXPECT_EQ(store.Subjects(), (std::vector<std::string>{"a<b", "B"}));
    EXPECT_EQ(store.CardOfVisitor("v1"), other);
    // A command that is no customer record command gives an empty optional, which differs from the
    // "0" of a record command that fails.
    EXPECT_FALSE(store.Answer(301, {}));
}

// The recommendations: chats from the visitor's address or with its cookie, not yet its own, and their
// cards or the cookie's card.
TEST(ChatSimCrmStore, RecommendsByAddressOrCookie)
{
    CS::CrmStore store;
    const std::string byIp = store.AddCard({{"na", "甲"}});
    const std::string byCookie = store.AddCard({{"na", "乙"}});
    const std::string own = store.AddCard({{"na", "丙"}});
    // This card has no chat and no link, so it must not be recommended.
    store.AddCard({{"na", "丁"}});
    store.LinkVisitor("v1", own);
    store.LinkCookie("k1", byCookie);
    const std::string fromIp = store.AddChat({{"cid", byIp}, {"ip", "1.2.3.4"}});
    // This chat names no card and comes from another address, so for v1 with cookie k1 only the
    // cookie leads to it.
    const std::string withCookie = store.AddChat({{"ck", "k1"}, {"ip", "5.5.5.5"}});
    store.AddChat({{"cid", own}, {"ip", "1.2.3.4"}});
    // In the first case the address leads to two chats, one of which belongs to the visitor's own
    // card and is left out, and the cookie adds its card. For v2, which has no card, both cards
    // behind the address are found. With neither address nor cookie nothing is recommended.
    const struct
    {
        int command;
        std::string form;
        std::vector<std::string> found;
    } cases[] = {
        {334, "action=3&visitorid=v1&cookieid=k1&ip=1.2.3.4&", {byIp, byCookie}},
        {334, "action=3&visitorid=v2&ip=1.2.3.4&", {byIp, own}},
        {334, "action=3&visitorid=v1&", {}},
        {336, "action=3&visitorid=v1&cookieid=k1&ip=1.2.3.4&", {fromIp, withCookie}},
        {336, "action=3&visitorid=v1&ip=5.5.5.5&", {withCookie}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const std::string reply = store.Answer(c.command, CS::ParseForm(c.form)).value_or("");
        // Checking the total as well as the single IDs makes an extra result fail too.
        EXPECT_NE(reply.find("rn=\"" + std::to_string(c.found.size()) + "\""), std::string::npos) << reply;
        for (const std::string& id : c.found)
            EXPECT_NE(reply.find((c.command == 334 ? "cid=\"" : "mid=\"") + id + "\""), std::string::npos) << reply;
    }
    // The cookie stored with a chat serves to find it and must not show up in the chat that is
    // sent.
    EXPECT_EQ(store.Answer(336, CS::ParseForm("action=2&msgid=" + withCookie + "&")).value_or("").find("ck="),
              std::string::npos);
}

// The demo's returning visitors are known by their cookies: a new visit finds the card and its chats,
// ten a page.
TEST(ChatSimCrm, TheDemosReturningVisitorsAreFoundByTheirCookies)
{
    CS::CrmStore store;
    store.SeedDemo();
    // The visitor ID belongs to the new visit and is not linked to a card here; the cookie alone
    // has to lead to it.
    const std::vector<CS::Field> card{{"action", "1"}, {"visitorid", "D1000"}, {"cookieid", CS::CrmStore::kZhangCookie}};
    const std::string zhang = store.Answer(334, card).value_or("");
    EXPECT_NE(zhang.find("na=\"张先生\""), std::string::npos) << zhang;
    // Pages count from 0, so this is the third. Of 25 chats at the default ten a page, pages 0 and
    // 1 are full and page 2 holds the last five.
    const std::vector<CS::Field> page{{"action", "1"}, {"visitorid", "D1000"}, {"cookieid", CS::CrmStore::kZhangCookie},
                                      {"pagenumber", "2"}};
    const std::string last = store.Answer(336, page).value_or("");
    EXPECT_NE(last.find("rn=\"25\""), std::string::npos) << last;
    EXPECT_NE(last.find("pn=\"10\" cpn=\"2\""), std::string::npos) << last;
    const std::vector<CS::Field> sato{{"action", "1"}, {"visitorid", "D1006"}, {"cookieid", CS::CrmStore::kSatoCookie}};
    EXPECT_NE(store.Answer(334, sato).value_or("").find("na=\"佐藤\""), std::string::npos);
    // A cookie that no card is linked to gives "0", not an empty card.
    const std::vector<CS::Field> stranger{{"action", "1"}, {"visitorid", "D1001"}, {"cookieid", "D1001"}};
    EXPECT_EQ(store.Answer(334, stranger), "0");
}

// The transcript style sheets lie under the base path, one per interface language.
TEST_F(ChatSimTest, ServesTheTranscriptStyleSheets)
{
    for (const char* suffix : {"", "_en", "_ja"}) {
        const auto result =
            Client().Get(std::string(CS::kBasePath) + "/chatHtmlFiles/chatContentDetailForOperator" + suffix + ".xsl");
        ASSERT_TRUE(result) << suffix;
        EXPECT_EQ(result->status, 200) << suffix;
        EXPECT_NE(result->body.find("<xsl:stylesheet"), std::string::npos) << suffix;
    }
    // An unknown language gets 404 and does not fall back to the sheet without a suffix.
    EXPECT_EQ(Client().Get(std::string(CS::kBasePath) + "/chatHtmlFiles/chatContentDetailForOperator_de.xsl")->status,
              404);
}

// A management page reads as the page the operator opened; what the tests check stays out of sight.
TEST_F(ChatSimTest, ManagementPagesAreTitledAfterThePageOpened)
{
    // The numbers are commands, not HTTP statuses: 404 opens the page of visitor messages.
    const struct
    {
        int command;
        const char* title;
    } cases[] = {{405, "对话记录"}, {404, "访客留言"}, {351, "IP阻止列表"}};
    for (const auto& c : cases) {
        const auto result = Client().Get(std::string(CS::kBasePath) + "/OperatorManagerServer?cmd=" +
                                         std::to_string(c.command));
        ASSERT_TRUE(result) << c.command;
        EXPECT_NE(result->body.find(std::string("<title>") + c.title + "</title>"), std::string::npos) << c.command;
        // The element with the cookie has to come after the hidden block opens. These requests
        // carry no session, so the cookie's name must not appear in the page at all.
        const std::size_t hidden = result->body.find("<div hidden>");
        ASSERT_NE(hidden, std::string::npos) << c.command;
        EXPECT_LT(hidden, result->body.find("id=\"cookie\"")) << c.command;
        EXPECT_EQ(result->body.find("JSESSIONID"), std::string::npos) << c.command;
    }
}

// Over HTTP the records answer unless a result is set for the command.
TEST_F(ChatSimTest, CustomerRecordsAnswerUnlessAResultIsSet)
{
    sim.Crm().SetSubjects({"S"});
    EXPECT_NE(Get("cmd=337")->body.find("<s>S</s>"), std::string::npos);
    // A set result takes precedence over the store: the subject is still held, yet the answer is
    // now "0".
    sim.SetCommandResult(337, "0");
    EXPECT_EQ(Get("cmd=337")->body, "0");
}

} // namespace

namespace {

// The types in a poll reply, in order ("tp" of each child).
std::vector<std::string> TypesIn(const std::string& body)
{
    std::vector<std::string> types;
    // The pattern is four characters long, so the value starts at `at + 4`. It is meant for poll
    // replies: in a login receipt it would also match inside rtp and ptp.
    for (std::size_t at = body.find("tp=\""); at != std::string::npos; at = body.find("tp=\"", at + 1)) {
        const std::size_t begin = at + 4;
        types.push_back(body.substr(begin, body.find('"', begin) - begin));
    }
    return types;
}

// Driven step by step: its thread is not started.
TEST_F(ChatSimTest, TheDemoSiteLivesArrivesAsksChatsWithThePickerAndLeaves)
{
    // Bound to the server ID of the test account, so that the operator who logs in next is the one
    // the visitors talk to.
    CS::DemoSite site(sim, "op-7");
    const std::string session = Login();
    std::vector<std::string> seen;
    // Each poll asks from -1 and replaces `seen`, so the counts cover everything since the start
    // and not just what is new. A failed assertion inside the lambda leaves only the lambda, not
    // the test.
    const auto poll = [&] {
        const auto reply = Get("cmd=303&lastMsgTime=-1", session);
        ASSERT_TRUE(reply);
        seen = TypesIn(reply->body);
    };
    const auto count = [&](const char* type) { return std::count(seen.begin(), seen.end(), type); };

    for (int step = 0; step < 12; ++step)
        site.Step();
    poll();
    EXPECT_GE(count("803"), 3) << "visitors arrive";
    EXPECT_GE(count("817"), 3) << "and browse";
    ASSERT_GE(count("801"), 1) << "one of three asks for a chat";

    // The operator picks every waiting visitor: each chats, writes its first line, then a line after each
    // answer of the operator, and goes.
    const auto reply = Get("cmd=303&lastMsgTime=-1", session);
    std::vector<std::string> picked;
    std::size_t at = 0;
    // Walks over the waiting messages and takes each visitor ID from behind its opening quote.
    // Moving `at` on by one keeps the search from finding the same message again.
    while ((at = reply->body.find("tp=\"801\"", at)) != std::string::npos) {
        const std::size_t vid = reply->body.find("vid=\"", at) + 5;
        picked.push_back(reply->body.substr(vid, reply->body.find('"', vid) - vid));
        Get("cmd=308&visitorID=" + picked.back(), session);
        ++at;
    }
    // The operator is silent during these steps, so a visitor who wrote a second line without
    // being answered would push the count above the number picked.
    for (int step = 0; step < 4; ++step)
        site.Step();
    poll();
    EXPECT_EQ(count("813"), static_cast<long>(picked.size())) << "one line each until the operator answers";
    // The operator writes to each picked visitor at steps 0, 3, 6 and so on up to 27, which is ten
    // rounds. This gives the visitors time to answer and leave.
    for (int step = 0; step < 30; ++step) {
        if (step % 3 == 0)
            for (const std::string& id : picked)
                Get("cmd=304&visitorID=" + id, session);
        site.Step();
    }
    poll();
    EXPECT_GE(count("802"), 1) << "a picked visitor chats with the operator";
    EXPECT_GE(count("813"), 3) << "and writes";
    // Arrivals minus those still present are the visitors who went: with 10 arrived and 6 present,
    // at least 4 departures must be reported.
    EXPECT_GE(count("806"), count("803") - static_cast<long>(site.VisitorCount())) << "every visitor who went left";
    EXPECT_LE(site.VisitorCount(), 8u);
}

} // namespace

namespace {

// The value of an attribute in the first message of a type in a poll reply; empty when none.
std::string FirstValue(const std::string& body, const std::string& type, const std::string& attribute)
{
    const std::size_t message = body.find("tp=\"" + type + "\"");
    if (message == std::string::npos)
        return {};
    const std::size_t end = body.find('>', message);
    // The leading space keeps "id" from matching inside "vid". The search starts at the type, so
    // only attributes written after it are found.
    const std::size_t at = body.find(" " + attribute + "=\"", message);
    // A match behind the closing bracket belongs to a later message, so this one lacks the
    // attribute.
    if (at == std::string::npos || at > end)
        return {};
    // The 3 covers the space before the name and the equals sign and quote after it.
    const std::size_t begin = at + attribute.size() + 3;
    return body.substr(begin, body.find('"', begin) - begin);
}

TEST_F(ChatSimTest, TheDemoSiteTellsTheAbilityAndTheColleagueTakesEveryOtherVisitorLeftWaiting)
{
    CS::DemoSite site(sim, "op-7");
    const std::string session = Login();
    // Polled before the first step, so the ability must be reported without the site having
    // advanced.
    const auto first = Get("cmd=303&lastMsgTime=-1", session);
    ASSERT_TRUE(first);
    EXPECT_EQ(FirstValue(first->body, "829", "ability"), "3");

    // Nobody answers during these steps, which leaves the waiting visitors to the colleague or to
    // giving up.
    for (int step = 0; step < 60; ++step)
        site.Step();
    const auto reply = Get("cmd=303&lastMsgTime=-1", session);
    ASSERT_TRUE(reply);
    std::vector<std::string> waiting, takenByHer;
    // Cuts out one start tag at a time, so FirstValue() cannot pick up a value from a neighbouring
    // message and an empty result means another type. Both lists keep the order of the reply,
    // which the comparisons below depend on.
    for (std::size_t at = 0; (at = reply->body.find("<msg ", at)) != std::string::npos; ++at) {
        const std::string one = reply->body.substr(at, reply->body.find('>', at) - at + 1);
        if (const std::string vid = FirstValue(one, "801", "vid"); !vid.empty())
            waiting.push_back(vid);
        if (FirstValue(one, "802", "oid") == "op-li")
            takenByHer.push_back(FirstValue(one, "802", "vid"));
    }
    // Two visitors have to be waiting before the second can be looked up by index.
    ASSERT_GE(waiting.size(), 2u);
    ASSERT_FALSE(takenByHer.empty());
    EXPECT_EQ(takenByHer.front(), waiting.front());
    // The second one waits on, untaken, and gives up.
    EXPECT_EQ(std::count(takenByHer.begin(), takenByHer.end(), waiting[1]), 0);
}

} // namespace

TEST_F(ChatSimTest, TheTrustedPageAddressComesWithTheNextPollAndThePageChecksItsSignature)
{
    const std::string session = Login();
    // Only its arrival matters here, since the page address is delivered as a message in the poll
    // that follows.
    ASSERT_TRUE(Get("cmd=345", session));
    const auto poll = Get("cmd=303&lastMsgTime=-1", session);
    ASSERT_TRUE(poll);
    const std::string url = sim.BaseUrl() + std::string(CS::kTrustedPagePath);
    EXPECT_NE(poll->body.find("tp=\"846\""), std::string::npos);
    EXPECT_NE(poll->body.find("url=\"" + url + "\""), std::string::npos);
    EXPECT_NE(poll->body.find("key=\"" + std::string(CS::kTrustedPageKey) + "\""), std::string::npos);

    const std::string path = "/quorlex" + std::string(CS::kTrustedPagePath);
    // The signature is the MD5 of user ID, time stamp and key written one after the other. It
    // covers the decoded ID "u<1>", not the "u%3C1%3E" of the query.
    const std::string signature = CS::Md5Hex("u<1>1700000000000" + std::string(CS::kTrustedPageKey));
    struct Case
    {
        std::string query;
        std::string cookie;
        // The first query is signed correctly and must show the user ID escaped. The second reuses
        // that signature for another user, so it is reported as wrong, and its cookie as present.
        // The third has no signature, which the page tells apart from a wrong one.
        std::vector<std::string> shown;
    } const cases[] = {
        {"userId=u%3C1%3E&timestamp=1700000000000&hashCode=" + signature, "",
         {"u&lt;1&gt;", "正确", "会话 Cookie: <span id=\"session\">无"}},
        {"userId=u1&timestamp=1700000000000&hashCode=" + signature, "JSESSIONID=" + session, {"错误", "\">有"}},
        {"userId=u1&timestamp=1", "", {"\">无</span></p><p>会话"}},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        if (!c.cookie.empty())
            headers.emplace("Cookie", c.cookie);
        const auto page = Client().Get(path + "?" + c.query, headers);
        ASSERT_TRUE(page) << c.query;
        EXPECT_EQ(page->status, 200);
        for (const std::string& text : c.shown)
            EXPECT_NE(page->body.find(text), std::string::npos) << c.query << " lacks " << text;
    }
    // Checks the hash against a fixed value for "u1", "1700000000000" and "k3y". The cases above
    // build their signature with the same Md5Hex(), so they could not reveal an error in it.
    EXPECT_EQ(CS::Md5Hex("u11700000000000k3y"), "92992c7ba9a254df4ba0a47217ff9e38");
}
