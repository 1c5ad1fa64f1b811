/*
 * Feeds WininetDetectionStrategy::IsConnected hand-built interface lists, so the decision is
 * tested without asking the machine about its own network. Each case turns its flags into a linked
 * ifaddrs chain and compares the answer.
 */
#include "comm/http/wininetdetectionstrategy.h"

#include <vector>

#include <ifaddrs.h>
#include <net/if.h>

#include <gtest/gtest.h>

using Kelmaride::Net::WininetDetectionStrategy;

TEST(WininetDetectionStrategyTest, OnlyAnInterfaceBesideLoopbackThatIsUpCounts)
{
    struct Case
    {
        const char* name;
        // Plays the part of the getifaddrs result; at -1 the answer is true although the list is
        // empty.
        int listResult;
        std::vector<unsigned int> flags; // one interface each
        bool connected;
    };
    const Case cases[] = {
        {"the check fails", -1, {}, true},
        {"no interface", 0, {}, false},
        {"loopback only", 0, {IFF_UP | IFF_LOOPBACK}, false},
        {"a network interface down", 0, {IFF_UP | IFF_LOOPBACK, IFF_BROADCAST}, false},
        {"a network interface up", 0, {IFF_UP | IFF_LOOPBACK, IFF_UP | IFF_BROADCAST}, true},
        {"up and running first", 0, {IFF_UP | IFF_RUNNING, IFF_LOOPBACK}, true},
    };
    for (const Case& c : cases) {
        std::vector<ifaddrs> list(c.flags.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].ifa_flags = c.flags[i];
            // Pointers into the vector stay valid because it is sized once and never grows.
            list[i].ifa_next = i + 1 < list.size() ? &list[i + 1] : nullptr;
        }
        EXPECT_EQ(WininetDetectionStrategy::IsConnected(c.listResult, list.empty() ? nullptr : list.data()),
                  c.connected)
            << c.name;
    }
}
