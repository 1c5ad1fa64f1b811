/*
 * Checks the proxy settings stored in data/chat/Config.ini and the desktop's proxy, which is taken
 * from two environment variables. The type picks the source: PROXY_TYPE_IE makes the getters look
 * at the environment, while the HTTP and none types return the configured values.
 * ReadIEProxyServer cuts a variable down to host and port, and ParseIEProxy picks the part for one
 * protocol. Unlike the other settings, these reach the file just through Save or SaveAll, not when
 * an object ends. Because the tests change the environment of the whole process, the fixture puts
 * it back.
 */
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "test_appconfig_fixture.h"

namespace {

constexpr char kProxyFile[] = "data/chat/Config.ini";
// Positions here match those in saved_, so the two must keep the same order and size.
constexpr const char* kVariables[] = {"http_proxy", "HTTP_PROXY"};

// Both proxy variables unset for the test, and as they were afterwards.
class ProxyEnvironment
{
public:
    ProxyEnvironment()
    {
        for (std::size_t i = 0; i < std::size(kVariables); ++i) {
            // The value is copied before unsetenv, since the pointer from getenv may not survive a
            // change to the environment.
            if (const char* value = std::getenv(kVariables[i]))
                saved_[i] = value;
            unsetenv(kVariables[i]);
        }
    }
    // A variable that was not set before is unset again, not left as an empty one.
    ~ProxyEnvironment()
    {
        for (std::size_t i = 0; i < std::size(kVariables); ++i)
            Put(kVariables[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    // A copy would restore the environment a second time, at the end of its own life.
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

    // nullptr leaves a variable unset.
    void Set(const char* lower, const char* upper)
    {
        // Both variables are replaced together, so nothing of the previous case remains.
        Put("http_proxy", lower);
        Put("HTTP_PROXY", upper);
    }

private:
    static void Put(const char* name, const char* value)
    {
        // The final 1 makes setenv overwrite a value that is already there.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    // No value means the variable was not set, as opposed to set but empty.
    std::optional<std::string> saved_[std::size(kVariables)];
};

} // namespace

class ProxyConfigTest : public AppConfigTest
{
protected:
    // Returns the bytes as they are, so a comparison also covers order and line ends. A file that
    // cannot be opened gives an empty text.
    std::string FileText(const std::string& relative) const
    {
        std::ifstream in(PathOf(relative), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // As a member it clears the variables before the test body and restores them even when an
    // ASSERT leaves the body early.
    ProxyEnvironment environment;
};

TEST_F(ProxyConfigTest, TypeIsMappedOnReadingAndWriting)
{
    struct Case
    {
        // With nullptr the file is written empty, so the key is missing.
        const char* stored;
        std::uint8_t type;
        const char* written;
    };
    // A number out of range, such as 5, becomes PROXY_TYPE_NONE and is written back as 2. A
    // missing or non-numeric type becomes PROXY_TYPE_IE, written as 0.
    const Case cases[] = {
        {nullptr, AppConfig::PROXY_TYPE_IE, "0"}, {"0", AppConfig::PROXY_TYPE_IE, "0"},
        {"1", AppConfig::PROXY_TYPE_HTTP, "1"},   {"2", AppConfig::PROXY_TYPE_NONE, "2"},
        {"5", AppConfig::PROXY_TYPE_NONE, "2"},   {"word", AppConfig::PROXY_TYPE_IE, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        WriteFile(kProxyFile, c.stored ? std::string("[Proxy]\nType=") + c.stored + "\n" : "");
        AppConfig::ProxyConfig proxy;
        EXPECT_EQ(static_cast<int>(proxy.GetType()), c.type);
        // Needed before the check, because the destructor does not write.
        proxy.Save();
        EXPECT_EQ(Value(kProxyFile, "Proxy", "Type"), c.written);
    }
    EXPECT_TRUE(failures.empty());
}

// The desktop's proxy is set throughout: only the browser type may use it.
TEST_F(ProxyConfigTest, OwnTypesGiveTheConfiguredValues)
{
    // Two decoys with different ports: if either showed up in a getter, the port would tell which
    // variable leaked.
    environment.Set("desktop:1", "desktop:2");
    struct Case
    {
        const char* name;
        std::string file;
        std::string server;
        std::int32_t port;
        std::string user;
        std::string password;
    };
    // A missing port reads as 80, while the missing texts read as empty. Type 2 still returns what
    // is configured, so a caller has to look at the type before using the server.
    const Case cases[] = {
        {"HTTP, nothing else stored", "[Proxy]\nType=1\n", "", 80, "", ""},
        {"HTTP", "[Proxy]\nType=1\nServer=h\nPort=3128\nUser=u\nPassword=p\n", "h", 3128, "u", "p"},
        {"none still shows them", "[Proxy]\nType=2\nServer=h\nPort=8\nUser=u\nPassword=p\n", "h", 8, "u", "p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(kProxyFile, c.file);
        const AppConfig::ProxyConfig proxy;
        EXPECT_EQ(proxy.GetServer(), c.server);
        EXPECT_EQ(proxy.GetPort(), c.port);
        EXPECT_EQ(proxy.GetUser(), c.user);
        EXPECT_EQ(proxy.GetPassword(), c.password);
    }
}

// Read anew at each call; the configured user and password never show.
TEST_F(ProxyConfigTest, BrowserTypeGivesTheDesktopsProxyNow)
{
    // The configured values are filled in to prove that type 0 hides them.
    WriteFile(kProxyFile, "[Proxy]\nType=0\nServer=h\nPort=3128\nUser=u\nPassword=p\n");
    // Built once, before the variables are set, so values remembered from construction would fail
    // the later cases.
    const AppConfig::ProxyConfig proxy;
    struct Case
    {
        const char* lower;
        const char* upper;
        std::string server;
        std::int32_t port;
    };
    // An empty lower-case variable counts as unset and lets the upper-case one through. The login
    // part of a URL is dropped, and "http" inside a host name is not taken for a protocol.
    const Case cases[] = {
        {nullptr, nullptr, "", 0},
        {"host:8080", nullptr, "host", 8080},
        {"http://user:pw@proxy.example:3128/", nullptr, "proxy.example", 3128},
        {"proxyhttp:8080", nullptr, "proxyhttp", 8080},
        {"", "upper:3", "upper", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower ? c.lower : "unset");
        environment.Set(c.lower, c.upper);
        EXPECT_EQ(proxy.GetServer(), c.server);
        EXPECT_EQ(proxy.GetPort(), c.port);
        EXPECT_EQ(proxy.GetUser(), "");
        EXPECT_EQ(proxy.GetPassword(), "");
    }
}

TEST_F(ProxyConfigTest, ReadIEProxyServerKeepsHostAndPortOfTheDesktopsProxy)
{
    struct Case
    {
        const char* lower;
        const char* upper;
        std::string expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, ""},
        {"", "", ""},
        {"proxy.example:3128", nullptr, "proxy.example:3128"},
        {"http://user:pw@proxy.example:3128/", nullptr, "proxy.example:3128"},
        {"http://proxy.example:3128", nullptr, "proxy.example:3128"},
        {"https://p:1/path?q=1", nullptr, "p:1"},
        {"http://p:1?q=1", nullptr, "p:1"},
        {"user@p:1", nullptr, "p:1"},
        {"http://proxy.example/", nullptr, "proxy.example"},
        {"http=a:1;https=b:2", nullptr, "http=a:1;https=b:2"},
        {nullptr, "http://upper:2/", "upper:2"},
        {"", "upper:2", "upper:2"},
        {"lower:1", "upper:2", "lower:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lower ? c.lower : "unset") + " / " + (c.upper ? c.upper : "unset"));
        environment.Set(c.lower, c.upper);
        EXPECT_EQ(AppConfig::ProxyConfig::ReadIEProxyServer(), c.expected);
    }
}

TEST_F(ProxyConfigTest, ParseIEProxyReadsOneProxyForAllOrTheProtocolsEntry)
{
    struct Case
    {
        const char* name;
        const char* proxy;
        const char* protocol;
        std::string host;
        std::int32_t port;
    };
    // A value without "=" serves whichever protocol is asked for; in a list the entry's name must
    // match in full, so "https=b:2" is nothing for http. A host without a colon gives no result, a
    // lone number is taken as the port, and a port that is no number becomes 0 while the host
    // stays. In "[::1]:3128" the port follows the bracket, not the first colon.
    const Case cases[] = {
        {"none", nullptr, "http", "", 0},
        {"one proxy", "host:8080", "http", "host", 8080},
        {"one proxy, any protocol", "host:8080", "ftp", "host", 8080},
        {"list", "http=a:1;https=b:2", "http", "a", 1},
        {"list, http last", "https=b:2;http=a:1", "http", "a", 1},
        {"list, other protocol", "http=a:1;https=b:2", "https", "b", 2},
        {"https alone is no http entry", "https=b:2", "http", "", 0},
        {"host without port", "proxy.example", "http", "", 0},
        {"port alone", "8080", "http", "", 8080},
        {"protocol word in the host", "proxyhttp:8080", "http", "proxyhttp", 8080},
        {"list entry without colon", "ftp=f:21;http=a", "http", "", 0},
        {"port not a number", "host:port", "http", "host", 0},
        {"entry port not a number", "http=a:x;https=b:2", "http", "a", 0},
        {"IPv6 literal", "http://[::1]:3128", "http", "[::1]", 3128},
        {"IPv6 literal in a list", "http=[fe80::2]:8080;https=b:2", "http", "[fe80::2]", 8080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        environment.Set(c.proxy, nullptr);
        // Values that no case expects, so ParseIEProxy has to set both outputs even when it finds
        // nothing.
        std::string host = "stale";
        std::int32_t port = -1;
        AppConfig::ProxyConfig::ParseIEProxy(c.protocol, host, port);
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
    }
}

TEST_F(ProxyConfigTest, LoadRereadsTheProxyFileWhateverThePath)
{
    WriteFile(kProxyFile, "[Proxy]\nType=1\nServer=h\nPort=1\nUser=u\nPassword=p\n");
    Start();
    AppConfig::ProxyConfig& proxy = AppConfig::GetProxyConfig();
    // Unsaved changes to all five values, which Load must throw away.
    proxy.SetType(AppConfig::PROXY_TYPE_NONE);
    proxy.SetServer("x");
    proxy.SetPort(2);
    proxy.SetUser("y");
    proxy.SetPassword("z");

    // Names another file on purpose: the proxy settings are still reread from their own.
    AppConfig::Load("op@corp@Config.ini");
    EXPECT_EQ(static_cast<int>(proxy.GetType()), AppConfig::PROXY_TYPE_HTTP);
    EXPECT_EQ(proxy.GetServer(), "h");
    EXPECT_EQ(proxy.GetPort(), 1);
    EXPECT_EQ(proxy.GetUser(), "u");
    EXPECT_EQ(proxy.GetPassword(), "p");
    // The write-back of Load must not put proxy settings into the operator's file.
    EXPECT_FALSE(Platform::IniFile(PathOf("op@corp@Config.ini")).SectionExists("Proxy"));
    EXPECT_TRUE(failures.empty());
}

TEST_F(ProxyConfigTest, SaveAllWritesTheSectionInItsOrder)
{
    // Save does not create the folder, so without this the file could not be written.
    MakeFolder("data/chat");
    Start();
    AppConfig::ProxyConfig& proxy = AppConfig::GetProxyConfig();
    proxy.SetType(AppConfig::PROXY_TYPE_HTTP);
    proxy.SetServer("h");
    proxy.SetPort(3128);
    proxy.SetUser("u");
    proxy.SetPassword("p");
    AppConfig::SaveAll();
    // Comparing the full text fixes the order of the keys and would reveal an additional one.
    EXPECT_EQ(FileText(kProxyFile), "[Proxy]\nType=1\nServer=h\nPort=3128\nUser=u\nPassword=p\n");
    EXPECT_TRUE(failures.empty());
}

// A change that was never saved, say from a login that failed, is gone when the program ends.
TEST_F(ProxyConfigTest, TheEndWritesNothing)
{
    // With the folder in place a write would succeed, so a missing file at the end proves that
    // none was tried.
    MakeFolder("data/chat");
    Start();
    AppConfig::GetProxyConfig().SetType(AppConfig::PROXY_TYPE_HTTP);
    AppConfig::GetProxyConfig().SetServer("h");
    Stop();
    {
        // The same for an object outside the singletons, whose destructor runs at the end of this
        // block.
        AppConfig::ProxyConfig proxy;
        proxy.SetServer("h");
    }
    EXPECT_FALSE(Platform::FileExists(PathOf(kProxyFile)));
}

TEST_F(ProxyConfigTest, SaveReportsAFileThatCannotBeWritten)
{
    // The folder data/chat is not created here, which makes the save fail. The failure goes to the
    // handler once and no exception reaches the caller.
    AppConfig::ProxyConfig proxy;
    proxy.Save();
    // Stops the test when the list is empty, since the next line reads its first entry.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].starts_with(kFailureText));
}
