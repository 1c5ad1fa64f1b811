/*
 * Supplies what the customer-record commands and the management pages share: the session ID, the
 * server addresses, the posting of a form and the URL of a page. The addresses are asked of the
 * server detector at each call, so a URL holds for the server found at that moment and is best
 * built just before use.
 */
#include "comm/up/lmupcommand2.h"

#include <cmath>

#include "app/encodehelper.h"
#include "app/quorlexbuilder.h"
#include "comm/http/fastserverdetector.h"
#include "comm/http/httprequestfactory.h"
#include "comm/http/sessionsource.h"
#include "platform/datetime.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

// The class library's date-time value of 1970-01-01 00:00.
constexpr double kUnixEpochDays = 25569.0;
constexpr double kSecondsPerDay = 86400.0;
// Page 404 therefore goes to the manager's path and page 354 to the operator's.
constexpr std::int32_t kFirstManagerPage = 400;

} // namespace

LMUpMessage2Base::~LMUpMessage2Base() = default;

std::string LMUpMessage2Base::GetSessionID()
{
    return Net::CurrentSessionID();
}

std::string LMUpMessage2Base::GetOperatorServerUrl()
{
    return TFastServerDetector::GetInstance().GetFastUrl() + "/OperatorServer";
}

std::string LMUpMessage2Base::GetOperatorManagerServerUrl()
{
    return TFastServerDetector::GetInstance().GetFastUrl() + "/OperatorManagerServer";
}

LMUpMessage2::LMUpMessage2(std::int32_t command)
    : LMUpMessage2Base(command), request(Net::HttpRequestFactory::CreateHttpRequest())
{
}

LMUpMessage2::~LMUpMessage2() = default;

void LMUpMessage2::SendMsgToServer(const std::string& url, const Net::HttpRequest::FormFields& fields)
{
    request->InternalPost(url, fields, reply);
    QuorlexBuilder::GetInstance().GetLoger().Debug("LMUpMessage2::SendMsgToServer",
                                                   " ret=" + Platform::Utf16ToUtf8(reply) + " " + url);
}

LMUWebsite::~LMUWebsite() = default;

std::string LMUWebsite::PageUrl() const
{
    const std::string server = command >= kFirstManagerPage ? GetOperatorManagerServerUrl() : GetOperatorServerUrl();
    const std::string session = EncodeHelper::UrlEncodeUtf8(GetSessionID());
    // The clock counts in days: 25570.5 is 1.5 days after the epoch, hence 129600 seconds.
    // Rounding matters because a fraction of a day is rarely exact in a double, and truncation
    // could lose a second.
    const auto seconds = std::llround((Platform::Now() - kUnixEpochDays) * kSecondsPerDay);
    return server + ";jsessionid=" + session + "?jsessionid=" + session + "&tm=" + std::to_string(seconds) +
           "&cmd=" + std::to_string(command);
}

} // namespace Kelmaride::Quorlex
