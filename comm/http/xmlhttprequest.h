#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "comm/http/curltransfer.h"
#include "comm/http/httprequest.h"

namespace Kelmaride::Net {

// The request class of the whole client, over one libcurl easy handle. Every request carries the fixed
// headers and the business agent's session cookie, switches to HTTPS when the server settings ask for
// it, applies the proxy settings anew and succeeds only with status 200. Transport failures (refused,
// timed out, a certificate not trusted) are logged at error level; other statuses at debug level.
class XmlHttpRequest : public HttpRequest
{
public:
    // Bounds each request as a whole, connecting included.
    static constexpr std::uint32_t kRequestTimeoutMs = 60000;

    explicit XmlHttpRequest(std::uint32_t timeoutMs = kRequestTimeoutMs);

    // The host is used only while the configured proxy type is not PROXY_TYPE_NONE; each request
    // calls this again with the effective proxy settings.
    void SetProxy(const std::string& host, const std::int32_t& port, const std::string& user,
                  const std::string& password) override;
    bool Get(const std::string& url, std::string& reply) override;
    bool InternalPost(const std::string& url, const FormFields& fields, std::string& reply) override;
    // Not supported here: false, and no request is made.
    bool Post(const std::string& url, std::istream& body, std::string& reply) override;
    // The ID that GetHttpDataPickSession picked last.
    std::string GetJSessionID() override;
    // Has no lasting effect: every request carries the business agent's session ID.
    void SetJSessionID(const std::string& sessionId) override;
    // The three numbers are ignored: the attempts repeat the same request without a pause.
    std::int32_t Post_MSG(const std::string& url, const FormFields& fields, std::int32_t readTimeoutMs,
                          std::int32_t timeoutIncrementMs, std::int32_t watchdogIntervalMs) override;
    std::int32_t Get_MSG(const std::string& url, std::int32_t readTimeoutMs, std::int32_t timeoutIncrementMs,
                         std::int32_t watchdogIntervalMs) override;
    // A GET whose reply's JSESSIONID cookie becomes this object's and the business agent's session ID.
    bool GetHttpDataPickSession(const std::string& url, std::string& reply) override;
    // Quiet: no log lines.
    bool GetHttpDataByMethod(const std::string& url, const std::string& method, const std::u16string& body,
                             std::u16string& reply) override;
    bool InternalPost(const std::string& url, const FormFields& fields, std::u16string& reply) override;
    void Abort() override;
    ~XmlHttpRequest() override;

    std::int64_t Post_MSG64(const std::string& url, const FormFields& fields, std::int32_t readTimeoutMs,
                            std::int32_t timeoutIncrementMs, std::int32_t watchdogIntervalMs) override;
    std::int64_t Get_MSG64(const std::string& url, std::int32_t readTimeoutMs, std::int32_t timeoutIncrementMs,
                           std::int32_t watchdogIntervalMs) override;

    // The same request with logging; password values in logged URLs are masked.
    bool GetHttpDataByMethod(const std::string& url, const std::string& method, const std::string& body,
                             std::string& reply);

private:
    struct MessageLogLines
    {
        std::string lastFailure;
        std::string attemptFailure;
        std::string notANumber;
        bool notANumberWithReply = false;
    };
    std::int64_t MessageNumber(const std::string& url, const std::string& method, const std::string& body,
                               const MessageLogLines& lines);
    // Throws std::runtime_error when no response arrived.
    CurlResponse Perform(const std::string& url, const std::string& method, const std::string& body);
    bool Quiet(const std::string& url, const std::string& method, const std::string& body, std::u16string& reply);
    // The logging core; setCookie, when given, receives the Set-Cookie lines of a successful reply.
    bool Logged(const std::string& url, const std::string& method, const std::string& body, std::string& reply,
                std::string* setCookie);

    CurlTransfer transfer_;
    std::uint32_t timeoutMs_;
    std::string sessionId_;
    CurlProxy proxy_;
};

} // namespace Kelmaride::Net
