/*
 * Sends a late logout to a simulated chat server under different proxy settings and checks whether
 * it came through a real tinyproxy or directly. The fixture starts the server and then the proxy;
 * the test writes the settings, creates the logout object and polls the server's recorded requests
 * until the logout arrives.
 */
#include "ui/login/lateloginlogout.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "comm/http/loopback.h"
#include "comm/http/tinyproxy.h"

#include "app/proxyconfig.h"
#include "app/test_appconfig_fixture.h"
#include "comm/http/httpglobal.h"
#include "tools/chatsim/chatsim.h"

namespace Quorlex = Kelmaride::Quorlex;
namespace ChatSim = Kelmaride::ChatSim;

namespace {

using namespace std::chrono_literals;

// The late logout against a local chat server, with a real proxy asking for "user pass" in between
// when the settings choose it.
class LateLoginLogoutTest : public AppConfigTest
{
protected:
    // Done here and not in a constructor, because the skip and the ASSERTs return from the
    // function and keep the test body from running.
    void SetUp() override
    {
        if (!Tinyproxy::Installed())
            GTEST_SKIP() << Tinyproxy::kProgram << " is missing (Debian package tinyproxy): the proxy tests need it";
        MakeFolder("data/chat");
        Start();
        ASSERT_TRUE(sim.Start());
        proxy.emplace(folder.Path(), "user pass");
        ASSERT_TRUE(proxy->Running()) << "tinyproxy did not start";
    }
    // Also runs after a skip, when there is no proxy; reset() on an empty optional does nothing.
    void TearDown() override { proxy.reset(); }

    Kelmaride::Net::HttpGlobal http;
    ChatSim::ChatSim sim;
    std::optional<Tinyproxy> proxy;
};

TEST_F(LateLoginLogoutTest, TheProxyTypeDecidesTheProxyOfTheLogout)
{
    struct Case
    {
        const char* name;
        std::uint8_t type;
        std::optional<std::int32_t> port; // the proxy's own when none
        bool viaProxy;
    };
    // A valid port lies between 1 and 65535, so 0, 70000 and -1 lie just outside or well beyond
    // it.
    const Case cases[] = {
        {"none keeps the HTTP proxy's values but goes direct", AppConfig::PROXY_TYPE_NONE, std::nullopt, false},
        {"HTTP with its user and password", AppConfig::PROXY_TYPE_HTTP, std::nullopt, true},
        {"HTTP on port 0 goes direct", AppConfig::PROXY_TYPE_HTTP, 0, false},
        {"HTTP on port 70000 goes direct", AppConfig::PROXY_TYPE_HTTP, 70000, false},
        {"HTTP on port -1 goes direct", AppConfig::PROXY_TYPE_HTTP, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& settings = AppConfig::GetProxyConfig();
        settings.SetType(c.type);
        settings.SetServer("127.0.0.1");
        settings.SetPort(c.port.value_or(proxy->Port()));
        settings.SetUser("user");
        settings.SetPassword("pass");
        // Drops the earlier cases' requests, so the single logout expected below belongs to this
        // case.
        sim.ClearRequests();
        std::vector<ChatSim::RecordedRequest> logouts;
        {
            // Lives until the closing brace, so the wait runs before its destructor does.
            const Quorlex::LateLoginLogout logout(sim.BaseUrl(), "S-9");
            // Waited for here, so a slow machine does not run into the logout's grace.
            const auto end = std::chrono::steady_clock::now() + 20s;
            while (logouts.empty() && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(5ms);
                for (const ChatSim::RecordedRequest& request : sim.Requests())
                    if (request.command == 302)
                        logouts.push_back(request);
            }
        }
        ASSERT_EQ(logouts.size(), 1u);
        EXPECT_EQ(logouts[0].sessionId, "S-9");
        // Tinyproxy adds a Via header with its name to what it forwards, so finding the name tells
        // which way the logout went.
        EXPECT_EQ(logouts[0].Header("Via").find("tinyproxy") != std::string::npos, c.viaProxy)
            << logouts[0].Header("Via");
    }
}

} // namespace
