/*
 * Carries the proxy settings between the configuration and the plain values a dialog edits, and
 * finds the first fault in a typed host and port. One table ties the list index to the stored
 * type, and Read and Apply both go through it, in opposite directions.
 */
#include "ui/login/proxyfields.h"

#include "app/appconfig.h"
#include "app/proxyconfig.h"

namespace Kelmaride::Quorlex {

namespace {

// Ordered by list index, so the HTTP entry must stay at kHttpIndex.
constexpr std::uint8_t kProxyTypeOfIndex[ProxyFields::kTypeCount] = {
    AppConfig::PROXY_TYPE_IE, AppConfig::PROXY_TYPE_HTTP, AppConfig::PROXY_TYPE_NONE};

int IndexOfProxyType(std::uint8_t type)
{
    for (int index = 0; index < ProxyFields::kTypeCount; ++index) {
        if (kProxyTypeOfIndex[index] == type)
            return index;
    }
    // A stored type the table lacks is shown as index 0.
    return 0;
}

} // namespace

ProxyFields ProxyFields::Read()
{
    const auto& proxy = AppConfig::GetProxyConfig();
    const AppConfig::ProxyConfig::HttpProxy http = proxy.GetConfigured();
    return {IndexOfProxyType(proxy.GetType()), http.server, std::to_string(http.port), http.user, http.password};
}

void ProxyFields::Apply() const
{
    auto& proxy = AppConfig::GetProxyConfig();
    // An index out of range, such as -1, stores the first type and leaves the HTTP fields alone.
    proxy.SetType(kProxyTypeOfIndex[typeIndex >= 0 && typeIndex < kTypeCount ? typeIndex : 0]);
    if (typeIndex != kHttpIndex)
        return;
    proxy.SetServer(server);
    proxy.SetPort(AppConfig::ProxyPortOf(port).value_or(proxy.GetConfigured().port));
    proxy.SetUser(user);
    proxy.SetPassword(password);
}

std::optional<ProxyRefusal> CheckHttpProxy(const std::string& host, const std::string& port)
{
    // The host comes first: with both empty, only its refusal is returned.
    if (host.empty())
        return ProxyRefusal{50087, u"请输入代理服务器地址！"};
    if (port.empty())
        return ProxyRefusal{50088, u"请输入代理服务器端口！"};
    if (!AppConfig::ProxyPortOf(port))
        return ProxyRefusal{50089, u"无效的代理服务器端口！"};
    return std::nullopt;
}

} // namespace Kelmaride::Quorlex
