/*
 * Sends GET and POST requests over one CurlTransfer and reports failure by return value instead of
 * by exception. Requests go through Perform, which builds the request, picks up a session cookie
 * from the answer and throws on a transport error or a status outside 200-299; its callers turn
 * that into false or 0 and a log entry. The message methods first take proxy, session and
 * time-outs afresh, then make up to three attempts. Time-outs, proxy and session header stay in
 * the object between calls, so one call's settings can shape the next.
 */
#include "comm/http/indyhttprequest.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "comm/http/logmask.h"
#include "comm/http/requestsetup.h"
#include "comm/http/sessionsource.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace Kelmaride::Net {

namespace {

constexpr int kAttempts = 3;
constexpr std::uint32_t kInitialReadTimeoutMs = 5000;
// The watchdog's running average: reset after this many requests, acted on only past the minimum count
// and above the slow average, then widened to a factor of it.
constexpr std::uint32_t kAverageResetCount = 2000;
constexpr std::uint32_t kAverageResetTotalMs = 8000;
constexpr std::uint32_t kAverageMinCount = 50;
constexpr std::uint32_t kSlowAverageMs = 5000;
constexpr double kWatchdogFactor = 1.2;
constexpr long kFirstSuccessStatus = 200;
constexpr long kLastSuccessStatus = 299;

constexpr char kSessionCookie[] = "JSESSIONID";
constexpr char kCookieLine[] = "Cookie:JSESSIONID=";
constexpr char kGetModule[] = "IndyHttpRequest Get Error";

Quorlex::Loger& Log()
{
    return Quorlex::QuorlexBuilder::GetInstance().GetLoger();
}

// The fields as the HTTP client joins its list of lines: no "&" after the last one.
std::string FormLines(const HttpRequest::FormFields& fields)
{
    // Fields a=1 and b=2 give "a=1&b=2", in name order and without any encoding here. The body is
    // empty only before the first field, since each field adds at least its "=", so the test
    // places the separators correctly even for an empty name.
    std::string body;
    for (const auto& [name, value] : fields)
        body.append(body.empty() ? "" : "&").append(name).append("=").append(value);
    return body;
}

std::uint32_t NonNegative(std::int32_t ms)
{
    // Cast directly, -1 would become a time-out of 4294967295 ms. As a limit the resulting 0 means
    // no bound; as an increment it changes nothing.
    return static_cast<std::uint32_t>(std::max<std::int32_t>(ms, 0));
}

// What is left of a stream from its position; -1 when it cannot tell.
std::int64_t Remaining(std::istream& stream)
{
    // A stream of 100 bytes that stands at 40 gives 60. The position is restored because the
    // upload reads from there. A result of -1 makes the transfer send the body chunked.
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1))
        return -1;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    return end == std::istream::pos_type(-1) ? -1 : static_cast<std::int64_t>(end - here);
}

} // namespace

IndyHttpRequest::IndyHttpRequest() : readTimeoutMs_(kInitialReadTimeoutMs) {}

IndyHttpRequest::~IndyHttpRequest() = default;

void IndyHttpRequest::Abort()
{
    // Touches nothing but the transfer, so it can run while another thread is inside Perform.
    transfer_.Abort();
}

void IndyHttpRequest::SetProxy(const std::string& host, const std::int32_t& port, const std::string& user,
                               const std::string& password)
{
    // Holds until the next Post_MSG or Get_MSG, which replaces it by the proxy of the settings.
    proxy_ = ProxyAsGiven(host, port, user, password);
}

std::string IndyHttpRequest::Perform(const std::string& url, const std::string& method, const std::string& body,
                                     std::istream* upload, std::int64_t uploadSize, bool watchdog)
{
    CurlRequest request;
    request.url = url;
    request.method = method;
    request.body = body;
    request.upload = upload;
    request.uploadSize = uploadSize;
    request.proxy = proxy_;
    request.connectTimeoutMs = kConnectTimeoutMs;
    request.idleTimeoutMs = readTimeoutMs_;
    // 0 means no limit on the whole request; the idle limit then remains to end a stalled one.
    request.totalTimeoutMs = watchdog ? watchdogMs_ : 0;
    // The empty "Expect:" keeps libcurl from adding its own "Expect: 100-continue" and waiting for
    // the server's go-ahead before it sends a body.
    request.headers = {"Accept: text/html, */*", "Accept-Language: zh-cn", "User-Agent: Kelmaride.Quorlex.Operator",
                       "Expect:"};
    if (Platform::UpperCaseAscii(method) != "GET")
        request.headers.emplace_back("Content-Type: application/x-www-form-urlencoded");
    request.headers.insert(request.headers.end(), customHeaders_.begin(), customHeaders_.end());
    const CurlResponse response = transfer_.Perform(request);
    // Cookies are taken before the status is judged, so a session that arrives with a 302, which
    // counts as a failure here, is still kept.
    for (const std::string& cookie : response.setCookies)
        OnNewCookie(cookie);
    if (response.status < kFirstSuccessStatus || response.status > kLastSuccessStatus)
        throw std::runtime_error("HTTP/1.1 " + Platform::IntToStr(response.status));
    return response.body;
}

void IndyHttpRequest::OnNewCookie(const std::string& setCookie)
{
    // "JSESSIONID=abc; Path=/" is cut to "JSESSIONID=abc" and yields "abc". Splitting at the first
    // "=" keeps a value whole that contains another one.
    const std::string pair = setCookie.substr(0, setCookie.find(';'));
    const std::size_t equals = pair.find('=');
    // Another cookie must not take the session's place.
    if (equals == std::string::npos || !Platform::SameText(Platform::Trim(pair.substr(0, equals)), kSessionCookie))
        return;
    SetJSessionID(Platform::Trim(pair.substr(equals + 1)));
}

void IndyHttpRequest::AdjustWatchdog(std::uint32_t elapsedMs)
{
    // The request that finds the count at 2000 is not added itself. The average restarts from 8000
    // ms over one request, and fifty more must follow before it is acted on again.
    if (requestCount_ >= kAverageResetCount) {
        totalMs_ = kAverageResetTotalMs;
        requestCount_ = 1;
    } else {
        totalMs_ += elapsedMs;
        ++requestCount_;
    }
    // The count is at least 1 on both paths, so the division is defined. For example, 51 requests
    // that took 306000 ms average 6000 ms and raise a smaller watchdog to 7200 ms; an average of
    // exactly 5000 ms changes nothing.
    const std::uint64_t average = totalMs_ / requestCount_;
    if (average > kSlowAverageMs && requestCount_ > kAverageMinCount)
        // Only ever widened: a narrower watchdog would cut the slow requests it reacts to.
        watchdogMs_ = std::max(watchdogMs_, static_cast<std::uint32_t>(kWatchdogFactor * static_cast<double>(average)));
}

void IndyHttpRequest::ReadWithinWatchdog()
{
    // Keeps the idle limit below the limit of the whole request. Without the test, a watchdog
    // smaller than the margin would wrap to a huge time-out, and one equal to it would give 0,
    // which is no limit.
    readTimeoutMs_ = watchdogMs_ > kWatchdogReadMarginMs ? watchdogMs_ - kWatchdogReadMarginMs : watchdogMs_;
}

bool IndyHttpRequest::Get(const std::string& url, std::string& reply)
{
    ReadWithinWatchdog();
    const std::uint32_t start = Platform::GetTickCount();
    try {
        reply = Perform(url, "GET", std::string(), nullptr, 0, true);
        // Only a successful Get enters the average. A watchdog widened here takes effect from the
        // next request on.
        AdjustWatchdog(Platform::GetTickCount() - start);
        return true;
    } catch (const std::exception& e) {
        reply.clear();
        Log().Debug(kGetModule, e.what());
        Log().Debug(kGetModule, MaskPasswords(url));
        return false;
    }
}

bool IndyHttpRequest::InternalPost(const std::string& url, const FormFields& fields, std::string& reply)
{
    // Uses the watchdog as it stands; the time of a post is not fed into the average.
    ReadWithinWatchdog();
    const std::string body = FormLines(fields);
    try {
        reply = Perform(url, "POST", body, nullptr, 0, true);
        return true;
    } catch (const std::exception& e) {
        reply.clear();
        Log().Debug("InternalPost Error", e.what());
        Log().Debug("Internal Post Error", MaskPasswords(body));
        return false;
    }
}

bool IndyHttpRequest::Post(const std::string& url, std::istream& body, std::string& reply)
{
    try {
        // Runs without the watchdog, so a long upload is not cut off while bytes still move. The
        // idle limit is the one the last call left behind, or 5000 ms on a new object. There is
        // one attempt only, as the stream has been read from by then.
        reply = Perform(url, "POST", std::string(), &body, Remaining(body), false);
        return true;
    } catch (const std::exception& e) {
        reply.clear();
        Log().Debug("IndyHttpRequest.Post Stream Error", e.what());
        return false;
    }
}

std::string IndyHttpRequest::GetJSessionID()
{
    if (customHeaders_.empty())
        return std::string();
    // The first custom header is the session's cookie line, so the id is what follows its first
    // "=".
    const std::size_t equals = customHeaders_.front().find('=');
    return equals == std::string::npos ? std::string() : customHeaders_.front().substr(equals + 1);
}

void IndyHttpRequest::SetJSessionID(const std::string& sessionId)
{
    // Replaces the whole list, so that no second Cookie line is ever sent and GetJSessionID finds
    // the current one in front.
    customHeaders_ = {kCookieLine + sessionId};
}

void IndyHttpRequest::PrepareMessageRequest(std::int32_t readTimeoutMs, std::int32_t watchdogIntervalMs)
{
    // Runs once per call and not per attempt: a session cookie that comes with a failed attempt is
    // therefore used by the next one. The values set here outlast the call.
    watchdogMs_ = NonNegative(watchdogIntervalMs);
    readTimeoutMs_ = NonNegative(readTimeoutMs);
    const Quorlex::AppConfig::ProxyConfig& proxy = Quorlex::AppConfig::GetProxyConfig();
    proxy_ = ProxyByType(proxy.GetServer(), proxy.GetPort(), proxy.GetUser(), proxy.GetPassword());
    SetJSessionID(CurrentSessionID());
}

template <class Attempt, class Failed>
bool IndyHttpRequest::Attempts(std::int32_t timeoutIncrementMs, Attempt attempt, Failed failed)
{
    // With a read time-out of 5000 ms and an increment of 2000 ms the attempts run with 5000, 7000
    // and 9000 ms, without a pause between them. The watchdog is not raised along with them and
    // bounds each attempt separately. After Abort the remaining attempts fail at once.
    for (int index = 0; index < kAttempts; ++index) {
        try {
            attempt();
            return true;
        } catch (const std::exception& e) {
            failed(index, e);
            readTimeoutMs_ += NonNegative(timeoutIncrementMs);
        }
    }
    return false;
}

std::int32_t IndyHttpRequest::Post_MSG(const std::string& url, const FormFields& fields, std::int32_t readTimeoutMs,
                                       std::int32_t timeoutIncrementMs, std::int32_t watchdogIntervalMs)
{
    // The same exchange as Post_MSG64; a reply of 5000000000 comes back as 2147483647.
    return ReplyNumberToInt32(Post_MSG64(url, fields, readTimeoutMs, timeoutIncrementMs, watchdogIntervalMs));
}

std::int32_t IndyHttpRequest::Get_MSG(const std::string& url, std::int32_t readTimeoutMs,
                                      std::int32_t timeoutIncrementMs, std::int32_t watchdogIntervalMs)
{
    return ReplyNumberToInt32(Get_MSG64(url, readTimeoutMs, timeoutIncrementMs, watchdogIntervalMs));
}

std::int64_t IndyHttpRequest::Post_MSG64(const std::string& url, const FormFields& fields,
                                         std::int32_t readTimeoutMs, std::int32_t timeoutIncrementMs,
                                         std::int32_t watchdogIntervalMs)
{
    try {
        // Inside the outer try, so that an error while preparing also ends as 0 instead of
        // reaching the caller.
        PrepareMessageRequest(readTimeoutMs, watchdogIntervalMs);
        // Stamped once, so all attempts of this call send the same URL.
        const std::string requestUrl = WithTickStamp(url);
        const std::string body = FormLines(fields);
        std::string reply;
        const bool ok = Attempts(
            timeoutIncrementMs, [&] { reply = Perform(requestUrl, "POST", body, nullptr, 0, true); },
            [&](int attempt, const std::exception& e) {
                if (attempt == kAttempts - 1) {
                    Log().Debug("Post_MSG failed 3 time failed:", e.what());
                    Log().Debug("Post_MSG Error", MaskPasswords(body));
                }
                Log().Debug("Post_MSG Error Failed time ", Platform::IntToStr(attempt));
            });
        // A failed request, a reply that is no number and a reply of "0" all give 0; the caller
        // cannot tell them apart.
        return ok ? ReplyNumber(reply).value_or(0) : 0;
    } catch (const std::exception& e) {
        Log().Debug("Post_MSG Error", e.what());
        return 0;
    }
}

std::int64_t IndyHttpRequest::Get_MSG64(const std::string& url, std::int32_t readTimeoutMs,
                                        std::int32_t timeoutIncrementMs, std::int32_t watchdogIntervalMs)
{
    try {
        PrepareMessageRequest(readTimeoutMs, watchdogIntervalMs);
        const std::string requestUrl = WithTickStamp(url);
        // Taken before the first attempt, so the whole call enters the average as one request,
        // failures included: three attempts of 4000 ms count as 12000 ms.
        const std::uint32_t start = Platform::GetTickCount();
        std::string reply;
        const bool ok = Attempts(
            timeoutIncrementMs, [&] { reply = Perform(requestUrl, "GET", std::string(), nullptr, 0, true); },
            [&](int attempt, const std::exception&) {
                if (attempt == kAttempts - 1) {
                    Log().Debug("Post_MSG failed 3 time failed:", "ERROR");
                    Log().Debug("Post_MSG Error", MaskPasswords(url));
                }
                Log().Debug("Get_MSG Error at try times:", Platform::IntToStr(attempt));
            });
        AdjustWatchdog(Platform::GetTickCount() - start);
        return ok ? ReplyNumber(reply).value_or(0) : 0;
    } catch (const std::exception& e) {
        Log().Debug(kGetModule, e.what());
        Log().Debug(kGetModule, MaskPasswords(url));
        return 0;
    }
}

bool IndyHttpRequest::GetHttpDataPickSession(const std::string& /*url*/, std::string& /*reply*/)
{
    return false;
}

bool IndyHttpRequest::GetHttpDataByMethod(const std::string& url, const std::string& method,
                                          const std::u16string& /*body*/, std::u16string& reply)
{
    reply.clear();
    // Any other method is refused without a request and with an empty reply. The body is ignored,
    // as a GET sends none.
    if (Platform::UpperCaseAscii(method) != "GET")
        return false;
    std::string narrow;
    const bool ok = Get(url, narrow);
    reply = Platform::Utf8ToUtf16(narrow);
    return ok;
}

bool IndyHttpRequest::InternalPost(const std::string& url, const FormFields& fields, std::u16string& reply)
{
    std::string narrow;
    // The narrow string selects the other overload, which leaves it empty on failure, so the wide
    // reply is then empty too.
    const bool ok = InternalPost(url, fields, narrow);
    reply = Platform::Utf8ToUtf16(narrow);
    return ok;
}

} // namespace Kelmaride::Net
