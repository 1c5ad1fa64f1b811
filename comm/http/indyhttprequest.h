#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comm/http/curltransfer.h"
#include "comm/http/httprequest.h"

namespace Kelmaride::Net {

// The second request class, for the proxy test: it uses the proxy it is given, carries a session cookie
// only through SetJSessionID or a JSESSIONID that a reply sets, bounds each request with a watchdog that
// widens when requests are slow, and lengthens the read time-out after each failed attempt of Post_MSG
// and Get_MSG. A failure gives false and an empty reply; success is a 2xx status.
class IndyHttpRequest : public HttpRequest
{
public:
    static constexpr std::uint32_t kInitialWatchdogMs = 20000;
    // Get reads with a time-out this much shorter than the watchdog.
    static constexpr std::uint32_t kWatchdogReadMarginMs = 1000;
    // Connecting never waits longer than this, whatever the proxy does.
    static constexpr std::uint32_t kConnectTimeoutMs = 10000;

    IndyHttpRequest();
    ~IndyHttpRequest() override;

    // Used as given, whatever the proxy type of the settings; an empty host goes direct.
    void SetProxy(const std::string& host, const std::int32_t& port, const std::string& user,
                  const std::string& password) override;
    bool Get(const std::string& url, std::string& reply) override;
    // The fields joined with "&", with no "&" at the end.
    bool InternalPost(const std::string& url, const FormFields& fields, std::string& reply) override;
    // The stream's bytes from its position on, read piece by piece.
    bool Post(const std::string& url, std::istream& body, std::string& reply) override;
    std::string GetJSessionID() override;
    void SetJSessionID(const std::string& sessionId) override;
    // Proxy (by the settings' type), session and "&tm=" added here; the read time-out grows by the increment
    // after each failed attempt, under a watchdog of watchdogIntervalMs.
    std::int32_t Post_MSG(const std::string& url, const FormFields& fields, std::int32_t readTimeoutMs,
                          std::int32_t timeoutIncrementMs, std::int32_t watchdogIntervalMs) override;
    std::int32_t Get_MSG(const std::string& url, std::int32_t readTimeoutMs, std::int32_t timeoutIncrementMs,
                         std::int32_t watchdogIntervalMs) override;
    // Makes no request: false.
    bool GetHttpDataPickSession(const std::string& url, std::string& reply) override;
    // GET only; any other method gives false with no request.
    bool GetHttpDataByMethod(const std::string& url, const std::string& method, const std::u16string& body,
                             std::u16string& reply) override;
    bool InternalPost(const std::string& url, const FormFields& fields, std::u16string& reply) override;
    void Abort() override;

    std::int64_t Post_MSG64(const std::string& url, const FormFields& fields, std::int32_t readTimeoutMs,
                            std::int32_t timeoutIncrementMs, std::int32_t watchdogIntervalMs) override;
    std::int64_t Get_MSG64(const std::string& url, std::int32_t readTimeoutMs, std::int32_t timeoutIncrementMs,
                           std::int32_t watchdogIntervalMs) override;

    // The bound of the whole next request, and the read time-out that the last operation used (grown by
    // its failed attempts).
    std::uint32_t WatchdogIntervalMs() const { return watchdogMs_; }
    std::uint32_t ReadTimeoutMs() const { return readTimeoutMs_; }

private:
    // One request; a non-2xx status throws like a transport failure. Every Set-Cookie of the reply
    // passes the cookie handler.
    std::string Perform(const std::string& url, const std::string& method, const std::string& body,
                        std::istream* upload, std::int64_t uploadSize, bool watchdog);
    void OnNewCookie(const std::string& setCookie);
    // After a request of elapsedMs: widens the watchdog when requests are slow on average.
    void AdjustWatchdog(std::uint32_t elapsedMs);
    // The read time-out of Get and InternalPost: a margin inside the watchdog.
    void ReadWithinWatchdog();
    // The settings' proxy and the business agent's session, for Post_MSG and Get_MSG.
    void PrepareMessageRequest(std::int32_t readTimeoutMs, std::int32_t watchdogIntervalMs);
    // Attempts 0 to 2 until one succeeds; each failure lengthens the read time-out. False when all failed.
    template <class Attempt, class Failed> bool Attempts(std::int32_t timeoutIncrementMs, Attempt attempt,
                                                         Failed failed);

    CurlTransfer transfer_;
    CurlProxy proxy_;
    // Sent as given; SetJSessionID and the cookie handler keep the one line "Cookie:JSESSIONID=...".
    std::vector<std::string> customHeaders_;
    std::uint32_t totalMs_ = 10000;
    std::uint32_t requestCount_ = 1;
    std::uint32_t watchdogMs_ = kInitialWatchdogMs;
    std::uint32_t readTimeoutMs_ = 5000;
};

} // namespace Kelmaride::Net
