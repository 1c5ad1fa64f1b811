#include "app/proxyconfig.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "app/appconfig.h"
#include "platform/exception.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

// Whatever the settings path.
constexpr char kProxyFileName[] = "data\\chat\\Config.ini";
constexpr char kSection[] = "Proxy";
// The file's numbers: 0 browser, 1 HTTP, 2 none.
constexpr Key<std::int32_t> kType{"Type", 0};
constexpr Key<const char*> kServer{"Server", ""};
constexpr Key<std::int32_t> kPort{"Port", 80};
constexpr Key<const char*> kUser{"User", ""};
constexpr Key<const char*> kPassword{"Password", ""};

constexpr std::int32_t kMinPort = 1;
// A port is 16 bits.
constexpr std::int32_t kMaxPort = std::numeric_limits<std::uint16_t>::max();

// The requests only ever ask for the browser's "http" proxy.
constexpr char kRequestProtocol[] = "http";

Platform::IniFile ProxyFile()
{
    return Platform::IniFile(Platform::ResolvePath(kProxyFileName));
}

std::uint8_t TypeFromFile(std::int32_t stored)
{
    switch (stored) {
    case 0:
        return PROXY_TYPE_IE;
    case 1:
        return PROXY_TYPE_HTTP;
    default:
        return PROXY_TYPE_NONE;
    }
}

std::int32_t TypeToFile(std::uint8_t type)
{
    switch (type) {
    case PROXY_TYPE_IE:
        return 0;
    case PROXY_TYPE_HTTP:
        return 1;
    default:
        return 2;
    }
}

// No copy is kept: nothing here writes the environment once threads run.
std::string_view EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

// "scheme://user:password@host:port/path" becomes "host:port"; a bare "host:port" stays as it is.
std::string HostAndPort(std::string_view url)
{
    if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos)
        url.remove_prefix(scheme + 3);
    url = url.substr(0, url.find_first_of("/?#"));
    if (const std::size_t credentials = url.rfind('@'); credentials != std::string_view::npos)
        url.remove_prefix(credentials + 1);
    return std::string(url);
}

// The position of the colon before the port: after the closing bracket of an IPv6 literal ("[::1]:3128"),
// else the first one; npos without one.
std::size_t PortColon(std::string_view hostAndPort)
{
    std::size_t from = 0;
    if (!hostAndPort.empty() && hostAndPort.front() == '[') {
        from = hostAndPort.find(']');
        if (from == std::string_view::npos)
            return std::string_view::npos;
    }
    return hostAndPort.find(':', from);
}

} // namespace

ProxyConfig::ProxyConfig()
{
    Values& values = values_.Unshared();
    values.type = TypeFromFile(kType.defaultValue);
    values.server = kServer.defaultValue;
    values.port = kPort.defaultValue;
    values.user = kUser.defaultValue;
    values.password = kPassword.defaultValue;
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

// Not yet shared while the constructor runs, so no lock.
void ProxyConfig::Read()
{
    Values& values = values_.Unshared();
    const Platform::IniFile file = ProxyFile();
    values.type = TypeFromFile(AppConfig::Read(file, kSection, kType));
    values.server = AppConfig::Read(file, kSection, kServer);
    values.port = AppConfig::Read(file, kSection, kPort);
    values.user = AppConfig::Read(file, kSection, kUser);
    values.password = AppConfig::Read(file, kSection, kPassword);
}

void ProxyConfig::Save()
{
    try {
        Write(values_.Snapshot());
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

void ProxyConfig::Write(const Values& values)
{
    Platform::IniFile file = ProxyFile();
    file.WriteInteger(kSection, kType.name, TypeToFile(values.type));
    file.WriteString(kSection, kServer.name, values.server);
    file.WriteInteger(kSection, kPort.name, values.port);
    file.WriteString(kSection, kUser.name, values.user);
    file.WriteString(kSection, kPassword.name, values.password);
}

// Each getter reads type and value in one step, so a reload cannot pair the old type with a new value.
std::pair<std::string, std::int32_t> ProxyConfig::EffectiveHostAndPort() const
{
    const Values values = values_.Snapshot();
    if (values.type != PROXY_TYPE_IE)
        return {values.server, values.port};
    std::pair<std::string, std::int32_t> desktop{std::string(), 0};
    ParseIEProxy(kRequestProtocol, desktop.first, desktop.second);
    return desktop;
}

std::string ProxyConfig::GetServer() const
{
    return EffectiveHostAndPort().first;
}

std::int32_t ProxyConfig::GetPort() const
{
    return EffectiveHostAndPort().second;
}

std::string ProxyConfig::GetUser() const
{
    const Values values = values_.Snapshot();
    return values.type == PROXY_TYPE_IE ? std::string() : values.user;
}

std::string ProxyConfig::GetPassword() const
{
    const Values values = values_.Snapshot();
    return values.type == PROXY_TYPE_IE ? std::string() : values.password;
}

bool IsProxyPort(std::int32_t port)
{
    return port >= kMinPort && port <= kMaxPort;
}

std::optional<std::int32_t> ProxyPortOf(const std::string& text)
{
    std::int32_t port = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, port);
    if (text.empty() || error != std::errc() || stop != end || !IsProxyPort(port))
        return std::nullopt;
    return port;
}

ProxyConfig::HttpProxy ProxyConfig::GetConfigured() const
{
    const Values values = values_.Snapshot();
    return {values.server, values.port, values.user, values.password};
}

// The desktop keeps its proxy in the environment; unset or empty means the browser uses none.
std::string ProxyConfig::ReadIEProxyServer()
{
    std::string_view value = EnvironmentValue("http_proxy");
    if (value.empty())
        value = EnvironmentValue("HTTP_PROXY");
    return HostAndPort(value);
}

void ProxyConfig::ParseIEProxy(const std::string& protocol, std::string& host, std::int32_t& port)
{
    host.clear();
    port = 0;
    const std::string value = ReadIEProxyServer();
    if (value.empty())
        return;
    // Only a list has "=": a host name may contain a protocol word ("proxyhttp:8080") and still be the
    // one proxy for all protocols.
    if (value.find('=') == std::string::npos) {
        const std::size_t colon = PortColon(value);
        if (colon == std::string::npos) {
            port = Platform::StrToIntDef(value, 0);
            return;
        }
        host = value.substr(0, colon);
        port = Platform::StrToIntDef(std::string_view(value).substr(colon + 1), 0);
        return;
    }
    const std::string name = protocol + "=";
    const std::size_t found = value.find(name);
    if (found == std::string::npos)
        return;
    std::string_view entry = std::string_view(value).substr(found + name.size());
    entry = entry.substr(0, entry.find(';'));
    const std::size_t colon = PortColon(entry);
    if (colon == std::string_view::npos)
        return;
    host = std::string(entry.substr(0, colon));
    port = Platform::StrToIntDef(entry.substr(colon + 1), 0);
}

} // namespace Kelmaride::Quorlex::AppConfig
