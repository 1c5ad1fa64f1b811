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
