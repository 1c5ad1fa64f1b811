#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "business/chatinfo.h"
#include "comm/http/sessionsource.h"

using Kelmaride::Quorlex::BusinessAgent;
namespace Net = Kelmaride::Net;

TEST(BusinessAgentTest, SessionTextsStartEmptyAndKeepWhatIsSet)
{
    struct Case
    {
        const char* name;
        std::function<std::string(const BusinessAgent&)> get;
        std::function<void(BusinessAgent&, const std::string&)> set;
    };
    const Case cases[] = {
        {"session ID", &BusinessAgent::GetSessionID, &BusinessAgent::SetSessionID},
        {"company ID", &BusinessAgent::GetCompanyID, &BusinessAgent::SetCompanyID},
        {"my server ID", &BusinessAgent::GetMyOperatorServerID, &BusinessAgent::SetMyOperatorServerID},
        {"my login ID", &BusinessAgent::GetMyOperatorLoginID, &BusinessAgent::SetMyOperatorLoginID},
        {"one-time ID", &BusinessAgent::GetOneTimeID, &BusinessAgent::SetOneTimeID},
        {"file upload URL", &BusinessAgent::GetFileUploadUrl, &BusinessAgent::SetFileUploadUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BusinessAgent agent;
        EXPECT_EQ(c.get(agent), "");
        c.set(agent, c.name);
        EXPECT_EQ(c.get(agent), c.name);
        // The worker threads empty the held one-time ID this way.
        c.set(agent, "");
        EXPECT_EQ(c.get(agent), "");
    }
}

TEST(BusinessAgentTest, PollPeriodStartsAtOneSecond)
{
    BusinessAgent agent;
    EXPECT_EQ(agent.GetPollPeriod(), 1.0f);
    agent.SetPollPeriod(2.5f);
    EXPECT_EQ(agent.GetPollPeriod(), 2.5f);
}

TEST(BusinessAgentTest, RequestsFindTheSessionOfTheAgentWhileItExists)
{
    EXPECT_EQ(Net::CurrentSessionID(), "");
    {
        BusinessAgent agent;
        agent.SetSessionID("s1");
        EXPECT_EQ(Net::CurrentSessionID(), "s1");
        Net::StoreSessionID("s2");
        EXPECT_EQ(agent.GetSessionID(), "s2");
        EXPECT_EQ(Net::CurrentSessionID(), "s2");
    }
    EXPECT_EQ(Net::CurrentSessionID(), "");
    Net::StoreSessionID("s3");
    EXPECT_EQ(Net::CurrentSessionID(), "");
}

// Run under TSan: a login replaces the session ID while a request thread reads it.
TEST(BusinessAgentTest, AReaderSeesOnlyWholeSessionIds)
{
    constexpr int kReads = 2000;
    const std::string first(64, 'a');
    const std::string second(80, 'b');
    BusinessAgent agent;
    agent.SetSessionID(first);

    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; !done; ++i)
            agent.SetSessionID(i % 2 ? first : second);
    });
    int badReads = 0;
    for (int i = 0; i < kReads; ++i) {
        const std::string read = Net::CurrentSessionID();
        badReads += read != first && read != second;
    }
    done = true;
    writer.join();
    EXPECT_EQ(badReads, 0);
}
