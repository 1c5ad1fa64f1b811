#include "ui/login/lateloginlogout.h"

#include <chrono>

#include "app/appconfig.h"
#include "app/proxyconfig.h"
#include "comm/http/httprequest.h"
#include "comm/http/httprequestfactory.h"
#include "comm/up/lmupcommanddefine.h"

namespace Kelmaride::Quorlex {

LateLoginLogout::LateLoginLogout(const std::string& serverUrl, const std::string& sessionId)
    : request_(Net::HttpRequestFactory::CreateIndyHttpRequest())
{
    const auto& proxy = AppConfig::GetProxyConfig();
    request_->SetProxy(proxy.GetServer(), proxy.GetPort(), proxy.GetUser(), proxy.GetPassword());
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
    if (done_.get_future().wait_for(std::chrono::milliseconds(kGraceMs)) != std::future_status::ready)
        request_->Abort();
    worker_.join();
}

} // namespace Kelmaride::Quorlex
