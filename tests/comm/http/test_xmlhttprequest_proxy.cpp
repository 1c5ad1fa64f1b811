/*
 * Sends one GET and one POST under each row of a table of proxy settings and tells from the
 * simulator's records which road they took. The fixture runs two real proxies on loopback, one
 * open and one asking for credentials. Each row lays its variables over the environment, writes
 * the shared proxy settings and then makes a fresh request object. A row that should succeed
 * leaves two recorded requests, whose Via header tells proxied from direct; a row that should fail
 * leaves none.
 */
#include "comm/http/xmlhttprequest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "loopback.h"
#include "tinyproxy.h"
#include "xmlhttprequestfixture.h"

namespace {

namespace AppConfig = Quorlex::AppConfig;

// Proxy variables of the environment for one case, restored afterwards.
class ScopedEnvironment
{
public:
    explicit ScopedEnvironment(const std::vector<std::pair<std::string, std::string>>& values)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // A name may stand only once in the list: the restore runs front to back, so a second
        // entry would put back the value set by the first.
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class XmlHttpRequestProxyTest : public XmlHttpRequestTest
{
protected:
    void SetUp() override
    {
        // Checked before anything is started. TearDown runs after a skip too, and then resets two
        // empty optionals.
        if (!Tinyproxy::Installed())
            GTEST_SKIP() << Tinyproxy::kProgram << " is missing (Debian package tinyproxy): the proxy tests need it";
        XmlHttpRequestTest::SetUp();
        open.emplace(folder.Path(), "");
        guarded.emplace(folder.Path(), "user pass");
        ASSERT_TRUE(open->Running() && guarded->Running()) << "tinyproxy did not start";
    }
    void TearDown() override
    {
        guarded.reset();
        open.reset();
    }

    std::optional<Tinyproxy> open;
    std::optional<Tinyproxy> guarded;
};

} // namespace

TEST_F(XmlHttpRequestProxyTest, TheSettingsDecideTheProxyOfEveryRequest)
{
    enum Proxy
    {
        kNone,
        kOpen,
        kGuarded
    };
    struct Case
    {
        const char* name;
        std::uint8_t type;
        Proxy proxy;
        const char* user;
        const char* password;
        std::optional<Proxy> callerProxy; // a SetProxy call before the request
        std::vector<std::pair<std::string, std::string>> environment;
        bool ok;
        bool viaProxy;
    };
    // A free port with no listener: a request that obeyed the environment would fail, so success
    // in that row shows the variables were not used.
    const std::string closedProxy = "http://127.0.0.1:" + std::to_string(Loopback::FreePort());
    const Case cases[] = {
        {"HTTP proxy", AppConfig::PROXY_TYPE_HTTP, kOpen, "", "", std::nullopt, {}, true, true},
        {"with credentials", AppConfig::PROXY_TYPE_HTTP, kGuarded, "user", "pass", std::nullopt, {}, true, true},
        {"wrong password", AppConfig::PROXY_TYPE_HTTP, kGuarded, "user", "nope", std::nullopt, {}, false, false},
        {"no credentials", AppConfig::PROXY_TYPE_HTTP, kGuarded, "", "pass", std::nullopt, {}, false, false},
        {"type none goes direct", AppConfig::PROXY_TYPE_NONE, kOpen, "", "", std::nullopt, {}, true, false},
        {"no host goes direct", AppConfig::PROXY_TYPE_HTTP, kNone, "", "", std::nullopt, {}, true, false},
        {"a caller's proxy lasts until the request", AppConfig::PROXY_TYPE_NONE, kNone, "", "", kOpen, {}, true, false},
        {"the environment's proxy is ignored",
         AppConfig::PROXY_TYPE_NONE,
         kNone,
         "",
         "",
         std::nullopt,
         {{"http_proxy", closedProxy}, {"HTTP_PROXY", closedProxy}, {"ALL_PROXY", closedProxy}},
         true,
         false},
        {"the environment's bypass list is ignored",
         AppConfig::PROXY_TYPE_HTTP,
         kOpen,
         "",
         "",
         std::nullopt,
         {{"no_proxy", "*"}, {"NO_PROXY", "127.0.0.1"}},
         true,
         true},
    };
    // Only for a real proxy: kNone would yield the guarded port, so the settings below test for it
    // first.
    const auto portOf = [this](Proxy proxy) { return proxy == kOpen ? open->Port() : guarded->Port(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment(c.environment);
        // The settings are shared by all rows, so each row writes all five fields and inherits
        // nothing from the row before.
        AppConfig::ProxyConfig& settings = AppConfig::GetProxyConfig();
        settings.SetType(c.type);
        settings.SetServer(c.proxy == kNone ? "" : "127.0.0.1");
        settings.SetPort(c.proxy == kNone ? 0 : portOf(c.proxy));
        settings.SetUser(c.user);
        settings.SetPassword(c.password);
        server.ClearRequests();
        Net::XmlHttpRequest request(kTestTimeoutMs);
        // The open proxy could carry the request, so a reply without its Via header shows that the
        // stored type none won over this call.
        if (c.callerProxy)
            request.SetProxy("127.0.0.1", portOf(*c.callerProxy), "", "");
        std::string reply;
        EXPECT_EQ(request.Get(CommandUrl(327), reply), c.ok);
        EXPECT_EQ(request.InternalPost(CommandUrl(306), {{"msgContent", "x"}}, reply), c.ok);
        const std::vector<ChatSim::RecordedRequest> seen = server.Requests();
        // Fatal, because seen[1] is read below. A proxy that refuses the credentials forwards
        // neither request, hence 0.
        ASSERT_EQ(seen.size(), c.ok ? 2u : 0u);
        if (!c.ok) {
            // The GET's refusal, in the status the proxy chose; a POST's connection is dropped at once.
            EXPECT_NE(LogText().find("xmlhttp->readyState = 4url = " + CommandUrl(327)), std::string::npos)
                << LogText();
            continue;
        }
        for (const ChatSim::RecordedRequest& r : seen) {
            EXPECT_EQ(r.Header("Via").find("tinyproxy") != std::string::npos, c.viaProxy) << r.Header("Via");
            EXPECT_EQ(r.Header("Cookie"), "JSESSIONID=S-1");
            EXPECT_EQ(r.Header("AcceptEncoding"), "utf-8");
            // The credentials are meant for the proxy alone and must not travel on to the server.
            EXPECT_EQ(r.Header("Proxy-Authorization"), "");
        }
        EXPECT_EQ(seen[1].body, "msgContent=x&");
    }
}
