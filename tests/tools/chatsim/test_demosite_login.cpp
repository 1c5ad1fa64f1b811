#include "tools/chatsim/chatsim.h"
#include "tools/chatsim/demosite.h"

#include <string>

#include <gtest/gtest.h>
#include <httplib.h>

namespace CS = Kelmaride::ChatSim;

namespace {

// After a login the demo shows the operators' departments and what the server tells a new session.
TEST(DemoSiteLogin, ALoginBringsTheDepartmentsTrafficAccountAndLeaveWords)
{
    CS::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    sim.AddAccount({.company = "1000", .operatorId = "demo", .password = "demo", .serverId = "op-demo"});
    CS::DemoSite site(sim, "op-demo");
    httplib::Client client("127.0.0.1", sim.Port());
    const auto poll = [&] {
        const auto reply = client.Get("/quorlex/OperatorServer?cmd=303");
        return reply ? reply->body : std::string();
    };
    EXPECT_EQ(poll().find("tp=\"824\""), std::string::npos);
    ASSERT_TRUE(client.Get("/quorlex/OperatorServer?cmd=301&companyID=1000&operatorID=demo&password=demo"));
    const std::string body = poll();
    for (const char* expected :
         {"<msg tp=\"824\"", "<g id=\"1\" na=\"客服部\" des=\"\"><g id=\"2\" na=\"售前组\" des=\"\"></g></g>",
          "<msg tp=\"831\"", "sg=\"1\"", "<msg tp=\"850\""}) {
        EXPECT_NE(body.find(expected), std::string::npos) << expected;
    }
    // The operator heads the department, his colleagues are in the team inside it.
    EXPECT_NE(body.find("oid=\"op-demo\" gid=\"1\""), std::string::npos);
    EXPECT_NE(body.find("oid=\"op-li\" gid=\"2\""), std::string::npos);
}

} // namespace

namespace {

std::size_t Count(const std::string& body, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = body.find(what); at != std::string::npos; at = body.find(what, at + what.size()))
        ++n;
    return n;
}

// A busy poll on demand: the requests and the colleague's offer come in one poll, a few steps after the
// login, and only once.
TEST(DemoSiteLogin, ARushBringsItsRequestsAndAnOfferInOnePollAfterTheLogin)
{
    CS::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    sim.AddAccount({.company = "1000", .operatorId = "demo", .password = "demo", .serverId = "op-demo"});
    CS::DemoSite site(sim, "op-demo");
    site.SetRush(30);
    httplib::Client client("127.0.0.1", sim.Port());
    // Each poll asks for what came after the last message it saw, as the client does.
    std::string last = "-1";
    const auto poll = [&] {
        const auto reply = client.Get("/quorlex/OperatorServer?cmd=303&lastMsgTime=" + last);
        const std::string body = reply ? reply->body : std::string();
        if (const std::size_t at = body.rfind(" tm=\""); at != std::string::npos)
            last = body.substr(at + 5, body.find('"', at + 5) - at - 5);
        return body;
    };
    // The rush counts its steps from the login, not from the start.
    for (int i = 0; i < 2 * CS::DemoSite::kStepsBeforeRush; ++i)
        site.Step();
    ASSERT_TRUE(client.Get("/quorlex/OperatorServer?cmd=301&companyID=1000&operatorID=demo&password=demo"));
    EXPECT_LT(Count(poll(), "tp=\"801\""), 5u);
    for (int i = 0; i < CS::DemoSite::kStepsBeforeRush; ++i) {
        site.Step();
        EXPECT_LT(Count(poll(), "tp=\"801\""), 2u) << "step " << i;
    }
    const std::string rush = (site.Step(), poll());
    EXPECT_EQ(Count(rush, "tp=\"801\""), 30u);
    EXPECT_EQ(Count(rush, "tp=\"823\""), 1u);
    EXPECT_GT(rush.find("tp=\"823\""), rush.rfind("tp=\"801\""));
    for (int i = 0; i < 3; ++i) {
        site.Step();
        EXPECT_LT(Count(poll(), "tp=\"801\""), 2u);
    }
}

} // namespace
