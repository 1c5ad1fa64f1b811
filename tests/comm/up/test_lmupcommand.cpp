/*
 * Checks the text that operator commands put on the wire (method, URL and body) and the size limit
 * of a pushed file. The first tests build commands without sending them: RequestOf flattens a
 * command into three strings, which are compared with literals written out in full. The tests on
 * LMUpMessage2Test have a chat simulator; there a probe command really posts, and the simulator's
 * recorded requests, the kept reply and the log are compared. The last test sends nothing, but its
 * result depends on surroundings it must set up first: server URL, session, clock and time zone.
 */
#include "comm/up/lmupcommand.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "comm/http/fastserverdetector.h"
#include "comm/http/xmlhttprequestfixture.h"
#include "comm/up/lmupcommand2.h"
#include "comm/up/pushfile.h"
#include "platform/exception.h"
#include "platform/fakeclock.h"
#include "support/files.h"
#include "support/scopedenv.h"
#include "support/tempfolder.h"

namespace {

using namespace Kelmaride::Quorlex;
using ::testing::HasSubstr;

// What an executing thread sends for a command after the server base URL; a form as "name=value".
struct Request
{
    std::string method;
    std::string url;
    std::string body;
};

// The form decides the method: no form fields means GET with an empty body, a form means POST. A
// form with an empty value still counts, so AcceptTransfer with the message "" is expected as POST
// with "msgContent=".
template <class Command> Request RequestOf(const Command& command)
{
    const std::optional<Net::HttpRequest::FormFields> form = FormFieldsOf(command);
    if (!form)
        return {"GET", command.ToUrl(), ""};
    // Values are joined as they come, without encoding, so the expected bodies show the encoding
    // done before this point. Encoding here as well would turn "%20" into "%2520". The "&" is
    // added only once the body has text, so a form of one field has no separator.
    std::string body;
    for (const auto& [name, value] : *form)
        body += (body.empty() ? "" : "&") + name + "=" + value;
    return {"POST", command.ToUrl(), body};
}

// Overload resolution prefers this plain function to the template for a PushFile, whose body is
// the raw file instead of a form. Its expected URL is also a bare query, with no servlet path
// before "cmd=331" and with the session inside it as jsessionid.
Request RequestOf(const PushFile& command)
{
    // The stream-buffer iterator takes characters unformatted, so spaces and line ends stay in the
    // body. It leaves the command's stream at its end: a second call on the same command would
    // give an empty body.
    return {"POST", command.ToUrl(), std::string(std::istreambuf_iterator<char>(*command.file), {})};
}

} // namespace

TEST(UpCommandTest, EveryCommandGivesItsMethodUrlAndBody)
{
    TempFolder folder;
    // The name has non-ASCII letters and a space, so fna must come out percent-encoded and without
    // the folder. The five bytes of "hello" are what fsz=5 counts. The file must exist before the
    // table is built, because the PushFile constructor opens it.
    WriteFile(folder / "报告 1.txt", "hello");

    struct Case
    {
        const char* name;
        Request actual;
        Request expected;
    };
    // Message texts follow different rules, so a new row must not copy its neighbour's encoding.
    // SendMsg and the uploads are only percent-encoded: "<" becomes "%3C". Push and TransferChat
    // first replace markup by entities: "<" becomes "&lt;" and then "%26lt;". DelFreUFile takes a
    // list that is already encoded and leaves "a%2Cb" alone.
    const Case cases[] = {
        {"Login without lan",
         RequestOf(Login("c&1", "op#2", "p w=+", "6.1", "", false)),
         {"GET", "/OperatorServer?cmd=301&companyID=c%261&operatorID=op%232&password=p%20w%3D%2B&version=6.1&isHide=0",
          ""}},
        {"Login with lan",
         RequestOf(Login("c1", "op", "pw", "6.1", "ja", true)),
         {"GET", "/OperatorServer?cmd=301&companyID=c1&operatorID=op&password=pw&version=6.1&isHide=1&lan=ja", ""}},
        {"Logout", RequestOf(Logout()), {"GET", "/OperatorServer?cmd=302", ""}},
        {"GetMsg", RequestOf(GetMsg(-1)), {"GET", "/OperatorServer?cmd=303&lastMsgTime=-1", ""}},
        {"SendMsg",
         [] {
             // rid is a field, not a constructor argument, so the command has to be a named object
             // that is filled in before RequestOf reads its URL.
             SendMsg command("v&1", "你好 <b>&");
             command.rid = "r#2";
             return RequestOf(command);
         }(),
         {"POST", "/OperatorServer?cmd=304&visitorID=v%261&rid=r%232", "msgContent=%E4%BD%A0%E5%A5%BD%20%3Cb%3E%26"}},
        {"SendMsgToOperator",
         [] {
             // The "+" must go out as "%2B", since a form decoder reads a bare plus as a space.
             SendMsgToOperator command("op1", "a+b <i>");
             command.rid = "7";
             return RequestOf(command);
         }(),
         {"POST", "/OperatorServer?cmd=305&operatorID=op1&rid=7", "msgContent=a%2Bb%20%3Ci%3E"}},
        {"Push",
         [] {
             Push command("v1", "<a href='x'>y</a>");
             command.rid = "8";
             return RequestOf(command);
         }(),
         {"POST", "/OperatorServer?cmd=306&visitorID=v1&rid=8",
          "msgContent=%26lt;a%20href%3D'x'%26gt;y%26lt;/a%26gt;"}},
        {"Typing", RequestOf(Typing("v 1")), {"GET", "/OperatorServer?cmd=307&visitorID=v%201", ""}},
        {"PickVisitor", RequestOf(PickVisitor("v1")), {"GET", "/OperatorServer?cmd=308&visitorID=v1", ""}},
        {"CloseVisitorChat",
         RequestOf(CloseVisitorChat("v1", true)),
         {"GET", "/OperatorServer?cmd=309&visitorID=v1&popSurvey=1", ""}},
        {"SetViewInstantTyping",
         RequestOf(SetViewInstantTyping("v1", false)),
         {"GET", "/OperatorServer?cmd=310&visitorID=v1&view=0", ""}},
        {"TransferChat",
         RequestOf(TransferChat("v1", "op%2", "busy & <late>")),
         {"POST", "/OperatorServer?cmd=311&visitorID=v1&operatorID=op%252",
          "msgContent=busy%20%26amp;%20%26lt;late%26gt;"}},
        {"AcceptTransfer",
         RequestOf(AcceptTransfer("op2", "v1", true, false, "")),
         {"POST", "/OperatorServer?cmd=312&operatorID=op2&visitorID=v1&accept=1&view=0", "msgContent="}},
        {"RefuseTransfer",
         RequestOf(AcceptTransfer("op2", "v1", false, true, "no")),
         {"POST", "/OperatorServer?cmd=312&operatorID=op2&visitorID=v1&accept=0&view=1", "msgContent=no"}},
        {"InvitedChat", RequestOf(InvitedChat("v1")), {"GET", "/OperatorServer?cmd=314&visitorID=v1", ""}},
        {"InitiatedChat", RequestOf(InitiatedChat("v1")), {"GET", "/OperatorServer?cmd=315&visitorID=v1", ""}},
        {"SetStatus", RequestOf(SetStatus(3)), {"GET", "/OperatorServer?cmd=316&status=3", ""}},
        {"GetFAQ", RequestOf(GetFAQ("-1")), {"GET", "/OperatorServer?cmd=320&ver=-1", ""}},
        {"ChangePassword",
         RequestOf(ChangePassword("a=b", "c d")),
         {"GET", "/OperatorServer?cmd=323&oldPassword=a%3Db&newPassword=c%20d", ""}},
        {"GetVisitorInfo", RequestOf(GetVisitorInfo("v1")), {"GET", "/OperatorServer?cmd=324&visitorID=v1", ""}},
        {"GetRandomID", RequestOf(GetRandomID()), {"GET", "/OperatorServer?cmd=325", ""}},
        {"ConnectivityTest", RequestOf(ConnectivityTest()), {"GET", "/OperatorServer?cmd=327", ""}},
        {"PushFile",
         RequestOf(PushFile("v&1", 2, folder / "报告 1.txt", 0, "r1", 0, "S#1")),
         {"POST",
          "cmd=331&pid=v%261&ptp=2&fna=%E6%8A%A5%E5%91%8A%201.txt&fsz=5&act=0&rid=r1&isFreUFile=0&jsessionid=S%231",
          "hello"}},
        {"VisitorInfoUrl", RequestOf(VisitorInfoUrl()), {"GET", "/OperatorServer?cmd=345", ""}},
        {"DelFreUFile", RequestOf(DelFreUFile("a%2Cb")), {"POST", "/OperatorServer?cmd=346", "msgContent=a%2Cb"}},
        {"SendFreUFile",
         RequestOf(SendFreUFile("2", "v1", "f&9", "a b.png", 1234)),
         {"GET", "/OperatorServer?cmd=347&pid=v1&ptp=2&fid=f%269&fna=a%20b.png&fsz=1234&rid=", ""}},
        {"GetCannedUrl", RequestOf(GetCannedUrl("3")), {"GET", "/OperatorServer?cmd=349&ver=3", ""}},
        {"SendQuestionary", RequestOf(SendQuestionary("v1")), {"GET", "/OperatorServer?cmd=352&visitorID=v1", ""}},
        {"SendCollectInfoTable",
         RequestOf(SendCollectInfoTable("v1")),
         {"GET", "/OperatorServer?cmd=353&visitorID=v1", ""}},
        {"MonitorOperator",
         RequestOf(MonitorOperator("op2", true)),
         {"GET", "/OperatorManagerServer?cmd=401&operatorID=op2&monitor=1", ""}},
        {"CloseOperator",
         RequestOf(CloseOperator("op2")),
         {"GET", "/OperatorManagerServer?cmd=402&operatorID=op2", ""}},
        {"UploadFAQ",
         RequestOf(UploadFAQ("<faq v='1'/>")),
         {"POST", "/OperatorManagerServer?cmd=406", "msgContent=%3Cfaq%20v%3D'1'/%3E"}},
        {"UploadCannedUrl",
         RequestOf(UploadCannedUrl("<u>&amp;</u>")),
         {"POST", "/OperatorManagerServer?cmd=407", "msgContent=%3Cu%3E%26amp;%3C/u%3E"}},
        {"UploadFavor",
         RequestOf(UploadFavor("<f>网</f>")),
         {"POST", "/OperatorManagerServer?cmd=410", "msgContent=%3Cf%3E%E7%BD%91%3C/f%3E"}},
    };
    // The checks are non-fatal and the trace names the row, so one run shows all the rows that
    // differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual.method, c.expected.method);
        EXPECT_EQ(c.actual.url, c.expected.url);
        EXPECT_EQ(c.actual.body, c.expected.body);
    }
}

TEST(UpCommandTest, PushFileRefusesAFileItCannotOpen)
{
    TempFolder folder;
    const std::string missing = folder / "missing.png";
    try {
        PushFile("v1", 2, missing, 0, "r1", 0, "S1");
        FAIL() << "no exception";
    } catch (const Kelmaride::Platform::Exception& error) {
        // The message has to name the file, so that whoever reads it knows which one failed.
        EXPECT_THAT(error.Message(), HasSubstr(missing));
    }
    // A directory is a separate case from a missing file: on some platforms a file stream opens
    // one without an error and fails only when read.
    EXPECT_THROW(PushFile("v1", 2, folder.Path(), 0, "r1", 0, "S1"), Kelmaride::Platform::Exception);
}

// fsz is signed 32-bit: sparse files probe both sides of 2 GiB without writing it.
TEST(UpCommandTest, PushFileRefusesTwoGibibytesAndMore)
{
    TempFolder folder;
    const std::string largest = folder / "largest.bin";
    const std::string tooLarge = folder / "too large.bin";
    WriteFile(largest, "");
    WriteFile(tooLarge, "");
    // The shift is done in the wide type because 1 << 31 does not fit a 32-bit int. The value is
    // 2147483648, one more than the largest signed 32-bit number.
    constexpr std::uintmax_t kTwoGiB = std::uintmax_t{1} << 31;
    std::filesystem::resize_file(largest, kTwoGiB - 1);
    std::filesystem::resize_file(tooLarge, kTwoGiB);

    // The largest accepted size is exactly 2^31 - 1, which fsz must hold unchanged and not as a
    // negative number.
    EXPECT_EQ(PushFile("v1", 2, largest, 0, "r1", 0, "S1").fsz, 2147483647);
    try {
        PushFile("v1", 2, tooLarge, 0, "r1", 0, "S1");
        FAIL() << "no exception";
    } catch (const Kelmaride::Platform::Exception& error) {
        EXPECT_THAT(error.Message(), HasSubstr(tooLarge));
        // This number is the limit, not the size of the refused file, which is 2147483648 bytes.
        EXPECT_THAT(error.Message(), HasSubstr("2147483647 bytes"));
    }
}

namespace {

// A customer-record command that posts two fields to a URL of the test's choosing.
class ListChatProbe : public LMUpMessage2
{
public:
    explicit ListChatProbe(std::string url) : LMUpMessage2(LM_U_CMD_LISTCHAT), url_(std::move(url)) {}
    // The second value is encoded by the caller, as SendMsgToServer expects. The test calls Send
    // directly, so no executing thread is involved.
    void Send() override { SendMsgToServer(url_, {{"a", "1"}, {"b", "x%20y"}}); }
    void OnSendDone() override {}

private:
    std::string url_;
};

// Exists only to get at PageUrl; the browser is not needed, so Send is left empty. The number
// given picks both the cmd value and the servlet: LM_U_CMD_CONTACTMANAGE gives OperatorServer,
// LM_U_CMD_LEAVEWORD gives OperatorManagerServer.
class Page : public LMUWebsite
{
public:
    explicit Page(std::int32_t page) : LMUWebsite(page) {}
    void Send(Kelmaride::Platform::BrowserPort&) override {}
};

} // namespace

// Adds nothing to its base, but gives these tests a suite of their own: GoogleTest does not allow
// TEST and TEST_F to share a suite name, and UpCommandTest is already used with TEST.
class LMUpMessage2Test : public XmlHttpRequestTest
{
};

TEST_F(LMUpMessage2Test, SendMsgToServerPostsTheFieldsAndKeepsTheReplyEvenAnError)
{
    const std::string url = CommandUrl(LM_U_CMD_LISTCHAT);
    server.SetCommandResult(LM_U_CMD_LISTCHAT, "42");
    ListChatProbe answered(url);
    answered.Send();
    // Injected after the first Send, so that the fault meets the second request and the first gets
    // "42".
    server.InjectNext(1, ChatSim::Fault{std::chrono::milliseconds(0), ChatSim::Reply{500, "down"}});
    ListChatProbe failed(url);
    failed.Send();

    EXPECT_EQ(answered.reply, u"42");
    // A status of 500 leaves the fixed word "error" as the reply; the server's own text "down" is
    // dropped.
    EXPECT_EQ(failed.reply, u"error");
    const std::vector<ChatSim::RecordedRequest> requests = server.Requests();
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/quorlex/OperatorServer");
    EXPECT_EQ(requests[0].query, "cmd=336");
    // The values go on the wire as given: decoded once, "x%20y" is "x y".
    EXPECT_EQ(ChatSim::ParseForm(requests[0].body), (std::vector<ChatSim::Field>{{"a", "1"}, {"b", "x y"}}));
    EXPECT_EQ(requests[0].sessionId, "S-1");
    const std::string log = LogText();
    // Both outcomes are logged at debug level with the same URL, so only the text after "ret="
    // tells them apart.
    EXPECT_THAT(log, HasSubstr("debug  LMUpMessage2::SendMsgToServer    ret=42 " + url + "\n"));
    EXPECT_THAT(log, HasSubstr("debug  LMUpMessage2::SendMsgToServer    ret=error " + url + "\n"));
}

TEST_F(LMUpMessage2Test, AWebsitePageCarriesTheEncodedSessionAndLocalSeconds)
{
    // The pages are not handed the detector, yet their URLs start with its fast URL, so it has to
    // stay alive until the last check.
    TFastServerDetector detector;
    detector.SetFastUrl("http://srv:81/q");
    session.id = "S&1";
    Kelmaride::Platform::FakeClock clock;
    // The 600 ms show how the fraction is treated: tm is expected to go up to the next second, and
    // cutting it off would give 1705305600.
    clock.SetNow(Kelmaride::Platform::FakeClock::kDefaultStart + std::chrono::milliseconds(600));
    Kelmaride::Platform::ScopedClock useClock(clock);
    // 2024-01-15 00:00:00.6 UTC is 08:00:00.6 in UTC+8, counted as if it were UTC.
    ScopedTimeZone zone("CST-8");

    // In POSIX notation "CST-8" lies eight hours ahead of UTC, so 28800 is added to 1705276800,
    // and the 0.6 s round up to 1705305601. The session appears twice, as a path parameter and in
    // the query, with its "&" encoded both times; left bare, it would end the query value early.
    EXPECT_EQ(Page(LM_U_CMD_CONTACTMANAGE).PageUrl(),
              "http://srv:81/q/OperatorServer;jsessionid=S%261?jsessionid=S%261&tm=1705305601&cmd=343");
    EXPECT_EQ(Page(LM_U_CMD_LEAVEWORD).PageUrl(),
              "http://srv:81/q/OperatorManagerServer;jsessionid=S%261?jsessionid=S%261&tm=1705305601&cmd=404");
}
