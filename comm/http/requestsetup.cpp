/*
 * Copies the current proxy settings and session ID into a request, and stamps URLs against the
 * clock.
 */
#include "comm/http/requestsetup.h"

#include <cstdint>

#include "app/appconfig.h"
#include "comm/http/sessionsource.h"
#include "platform/clock.h"

namespace Kelmaride::Net {

void ApplyEffectiveProxy(HttpRequest& request)
{
    const Quorlex::AppConfig::ProxyConfig& proxy = Quorlex::AppConfig::GetProxyConfig();
    request.SetProxy(proxy.GetServer(), proxy.GetPort(), proxy.GetUser(), proxy.GetPassword());
}

void ApplyProxyAndSession(HttpRequest& request)
{
    ApplyEffectiveProxy(request);
    request.SetJSessionID(CurrentSessionID());
}

std::string WithTickStamp(const std::string& url)
{
    // "&" is added unconditionally, so the URL must already have its "?". A tick count of
    // 3000000000 is written as -1294967296.
    return url + "&tm=" + std::to_string(static_cast<std::int32_t>(Platform::GetTickCount()));
}

} // namespace Kelmaride::Net
