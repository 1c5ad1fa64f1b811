/*
 * Checks a crowd of fixed size: all its visitors and chats arrive in the first step, and further
 * steps change nothing. PollAll reads the server's whole queue and sorts it by message type, so a
 * test can compare numbers and ids. The site moves only when a test calls Step.
 */
#include "tools/chatsim/chatsim.h"
#include "tools/chatsim/demosite.h"

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

namespace CS = Kelmaride::ChatSim;

namespace {

struct Polled
{
    std::string body;
    std::map<std::string, int> countByType;
    std::set<std::string> arrived;       // "vid" of 803
    // A list, not a set: a visitor with two chats would be in it twice, which the comparison of
    // its size with that of the set of chatters brings out.
    std::vector<std::string> chatting;   // "vid" of 802
    std::set<std::string> chatOperators; // "oid" of 802
    std::set<std::string> writers;       // "fid" of 813
};

// Everything queued so far (the crowd's site is driven by Step alone: its thread is not started).
Polled PollAll(const CS::ChatSim& sim)
{
    // A new client that asks from -1 gets the whole queue each time, so two calls can be compared
    // with one another.
    httplib::Client client("127.0.0.1", sim.Port());
    const auto reply = client.Get("/quorlex/OperatorServer?cmd=303&lastMsgTime=-1");
    Polled polled;
    if (!reply)
        return polled;
    polled.body = reply->body;
    // Matches the opening tag alone; the texts inside the elements are not needed here.
    const std::regex message(R"re(<msg tp="(\d+)"([^>]*)>)re");
    const auto value = [](const std::string& attributes, const std::string& name) {
        std::smatch found;
        // The blank before the name makes it match whole names, so "id" would not be found inside
        // "vid". An absent attribute gives an empty string.
        return std::regex_search(attributes, found, std::regex(" " + name + R"re(="([^"]*)")re")) ? found[1].str() : "";
    };
    for (auto it = std::sregex_iterator(polled.body.begin(), polled.body.end(), message); it != std::sregex_iterator();
         ++it) {
        const std::string type = (*it)[1];
        const std::string attributes = (*it)[2];
        ++polled.countByType[type];
        if (type == "803")
            polled.arrived.insert(value(attributes, "vid"));
        if (type == "802") {
            polled.chatting.push_back(value(attributes, "vid"));
            polled.chatOperators.insert(value(attributes, "oid"));
        }
        if (type == "813")
            polled.writers.insert(value(attributes, "fid"));
    }
    return polled;
}

TEST(DemoSiteCrowd, ArrivesAtOnceWithItsChatsAndThenStaysStill)
{
    CS::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    CS::DemoSite site(sim, "op-7", CS::DemoSite::kStepMs, CS::DemoSite::Crowd{.visitors = 40, .chats = 6});

    site.Step();
    const Polled first = PollAll(sim);
    EXPECT_EQ(site.VisitorCount(), 40u);
    EXPECT_EQ(first.arrived.size(), 40u) << "forty different visitors";
    // Forty messages for forty different ids: nobody arrived twice.
    EXPECT_EQ(first.countByType.at("803"), 40);
    EXPECT_EQ(first.countByType.at("817"), 40) << "each on one page";
    EXPECT_EQ(first.countByType.count("801"), 0u) << "nobody waits";
    ASSERT_EQ(first.chatting.size(), 6u);
    EXPECT_EQ(first.chatOperators, std::set<std::string>{"op-7"}) << "the chats are the operator's";
    const std::set<std::string> chatters(first.chatting.begin(), first.chatting.end());
    EXPECT_EQ(chatters.size(), 6u);
    for (const std::string& id : chatters)
        EXPECT_TRUE(first.arrived.contains(id)) << id << " chats from among the crowd";
    EXPECT_EQ(first.writers, chatters) << "each chatter has written a line";
    EXPECT_EQ(first.countByType.at("813"), 6);

    for (int step = 0; step < 40; ++step)
        site.Step();
    // Comparing the whole bodies catches any added message, whatever its type.
    EXPECT_EQ(PollAll(sim).body, first.body) << "then nothing happens and nobody leaves";
    EXPECT_EQ(site.VisitorCount(), 40u);
}

TEST(DemoSiteCrowd, HasNoMoreChatsThanVisitors)
{
    CS::ChatSim sim;
    ASSERT_TRUE(sim.Start());
    // Ten chats asked of three visitors give three, one for each.
    CS::DemoSite site(sim, "op-7", CS::DemoSite::kStepMs, CS::DemoSite::Crowd{.visitors = 3, .chats = 10});

    site.Step();
    const Polled polled = PollAll(sim);
    EXPECT_EQ(polled.countByType.at("803"), 3);
    EXPECT_EQ(polled.chatting.size(), 3u);
}

} // namespace
