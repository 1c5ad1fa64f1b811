/*
 * Sends one logout request on a worker thread, started only when the request is fully set up, and
 * has the destructor limit the wait for it.
 */
#include "ui/login/lateloginlogout.h"

#include <chrono>
#include <cstdint>

#include "app/appconfig.h"
#include "app/proxyconfig.h"
#include "comm/http/curltransfer.h"
#include "comm/http/httprequest.h"
#include "comm/http/httprequestfactory.h"
#include "comm/up/lmupcommanddefine.h"

namespace Kelmaride::Quorlex {

LateLoginLogout::LateLoginLogout(const std::string& serverUrl, const std::string& sessionId)
    : request_(Net::HttpRequestFactory::CreateIndyHttpRequest())
{
    const auto& proxy = AppConfig::GetProxyConfig();
    const std::string server = proxy.GetServer();
    const std::int32_t port = proxy.GetPort();
    // The type decides as for every other request: under "none" the kept HTTP proxy is not used.
    const Net::CurlProxy chosen = Net::ProxyByType(server, port, proxy.GetUser(), proxy.GetPassword());
    if (!chosen.hostPort.empty())
        request_->SetProxy(server, port, chosen.user, chosen.password);
    request_->SetJSessionID(sessionId);
    const std::string url = serverUrl + "/OperatorServer?cmd=" + std::to_string(LM_U_CMD_LOGOUT);
    worker_ = std::thread([this, url] {
        std::string reply;
        request_->Get(url, reply);
        done_.set_value();
    });
}

LateLoginLogout::~LateLoginLogout()
{
    // The promise is set once Get returns, whatever its result, so a quick failure ends the wait
    // early too.
    if (done_.get_future().wait_for(std::chrono::milliseconds(kGraceMs)) != std::future_status::ready)
        request_->Abort();
    // Needed on both paths: the worker uses request_ and done_, and destroying a joinable
    // std::thread terminates the program.
    worker_.join();
}

} // namespace Kelmaride::Quorlex
