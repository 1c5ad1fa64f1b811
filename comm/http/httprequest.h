#pragma once

#include <algorithm>
#include <cstdint>
#include <istream>
#include <limits>
#include <map>
#include <string>

namespace Kelmaride::Net {

// Every HTTP exchange with the chat server. An object belongs to one thread at a time. Narrow text is
// UTF-8, wide text UTF-16.
class HttpRequest
{
public:
    // Field name to value, ordered by name; values go on the wire as given (already URL-encoded).
    using FormFields = std::map<std::string, std::string>;

    HttpRequest() = default;
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // The virtual operations in their fixed slot order.
    virtual void SetProxy(const std::string& host, const std::int32_t& port, const std::string& user,
                          const std::string& password) = 0;
    virtual bool Get(const std::string& url, std::string& reply) = 0;
    virtual bool InternalPost(const std::string& url, const FormFields& fields, std::string& reply) = 0;
    virtual bool Post(const std::string& url, std::istream& body, std::string& reply) = 0;
    virtual std::string GetJSessionID() = 0;
    virtual void SetJSessionID(const std::string& sessionId) = 0;
    // Up to three attempts; the reply read as a number, 0 for failure. See ReplyNumberToInt32.
    virtual std::int32_t Post_MSG(const std::string& url, const FormFields& fields, std::int32_t readTimeoutMs,
                                  std::int32_t timeoutIncrementMs, std::int32_t watchdogIntervalMs) = 0;
    virtual std::int32_t Get_MSG(const std::string& url, std::int32_t readTimeoutMs, std::int32_t timeoutIncrementMs,
                                 std::int32_t watchdogIntervalMs) = 0;
    virtual bool GetHttpDataPickSession(const std::string& url, std::string& reply) = 0;
    virtual bool GetHttpDataByMethod(const std::string& url, const std::string& method, const std::u16string& body,
                                     std::u16string& reply) = 0;
    virtual bool InternalPost(const std::string& url, const FormFields& fields, std::u16string& reply) = 0;
    virtual ~HttpRequest() = default;

    // Any thread, while the object lives: the request in flight fails at once, and so does every later
    // one of this object. For owners that must stop a worker without waiting for a silent server.
    virtual void Abort() = 0;

    // Post_MSG and Get_MSG with the reply's whole 64-bit number, for callers that need more than 32 bits.
    virtual std::int64_t Post_MSG64(const std::string& url, const FormFields& fields, std::int32_t readTimeoutMs,
                                    std::int32_t timeoutIncrementMs, std::int32_t watchdogIntervalMs) = 0;
    virtual std::int64_t Get_MSG64(const std::string& url, std::int32_t readTimeoutMs, std::int32_t timeoutIncrementMs,
                                   std::int32_t watchdogIntervalMs) = 0;
};

// The 32-bit result of Post_MSG and Get_MSG: a number out of range saturates, so a non-zero reply never
// reads as the failure value 0 and keeps its sign.
inline std::int32_t ReplyNumberToInt32(std::int64_t number)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(number, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

} // namespace Kelmaride::Net
