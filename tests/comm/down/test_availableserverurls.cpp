/*
 * Checks how a server message's list of URLs is read, with the current server's URL taken from the
 * application configuration. The fixture starts the configuration and sets that URL before a
 * message is parsed, because an empty entry is replaced by it during parsing.
 */
#include "comm/down/availableserverurls.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/test_appconfig_fixture.h"
#include "test_sessiondownmessage_fixture.h"

namespace {

using Kelmaride::Quorlex::AvailableServerUrls;

constexpr char kCurrentUrl[] = "http://current/quorlex";

class AvailableServerUrlsTest : public AppConfigTest
{
protected:
    AvailableServerUrlsTest()
    {
        Start();
        AppConfig::GetServerConfig().SetCurrentUrl(kCurrentUrl);
    }
};

TEST_F(AvailableServerUrlsTest, AnEmptyEntryStandsForTheCurrentServerAndEndsTheList)
{
    struct Row
    {
        const char* name;
        const char* body;
        bool parses;
        std::vector<std::string> urls;
    };
    const Row rows[] = {
        {"A, B, empty, C",
         "<u>http://a</u><u>http://b</u><u/><u>http://c</u>",
         true,
         {"http://a", "http://b", kCurrentUrl}},
        {"no empty entry",
         "<u>http://a?x=1&amp;y=2</u><server>http://b</server>",
         true,
         {"http://a?x=1&y=2", "http://b"}},
        {"first entry empty", "<u></u><u>http://b</u>", true, {kCurrentUrl}},
        {"no entries", "", true, {}},
        {"entry holding an element", "<u>http://a</u><u><b>http://b</b></u><u>http://c</u>", false, {"http://a"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AvailableServerUrls message;
        EXPECT_EQ(ParsesInto(message, "", row.body), row.parses);
        EXPECT_EQ(message.urls, row.urls);
    }
}

} // namespace
