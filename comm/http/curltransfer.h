#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The libcurl core that both request classes share: one easy handle, run so that any thread can abort
// it at once. Each class decides its own headers, time-outs, proxy rule and success test.
namespace Kelmaride::Net {

// Where a request goes through; an empty hostPort is a direct connection.
struct CurlProxy
{
    std::string hostPort;
    std::string user;
    std::string password;
};

struct CurlRequest
{
    std::string url;
    // Any case; "GET" sends no body.
    std::string method = "GET";
    std::string body;
    // When set, the body is streamed from here (uploadSize bytes; -1: unknown, sent chunked) instead of
    // taken from `body`.
    std::istream* upload = nullptr;
    std::int64_t uploadSize = 0;
    // Whole lines ("Name: value"), sent as given.
    std::vector<std::string> headers;
    CurlProxy proxy;
    std::uint32_t connectTimeoutMs = 0;
    // The whole request, connecting included; 0: no bound.
    std::uint32_t totalTimeoutMs = 0;
    // No byte moving for this long ends the request (whole seconds, rounded up); 0: no bound.
    std::uint32_t idleTimeoutMs = 0;
};

struct CurlResponse
{
    long status = 0;
    std::string body;
    // The values of every Set-Cookie header, in order.
    std::vector<std::string> setCookies;
};

class CurlTransfer
{
public:
    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Throws std::runtime_error when no response arrived: refused, timed out, aborted, a read error.
    CurlResponse Perform(const CurlRequest& request);
    // Any thread, while the object lives: the request in flight fails at once, and so does every later one.
    void Abort();

private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
};

// "http:" (any case) becomes "https:" while the server settings ask for HTTPS.
std::string HttpsSwitched(const std::string& url);
// The proxy as the settings' type decides: PROXY_TYPE_NONE, no host, or a port outside 1-65535 goes direct. The password
// counts only with a user.
CurlProxy ProxyByType(const std::string& host, std::int32_t port, const std::string& user,
                      const std::string& password);
// The proxy as given; no host goes direct.
CurlProxy ProxyAsGiven(const std::string& host, std::int32_t port, const std::string& user,
                       const std::string& password);
// The reply as a whole signed decimal 64-bit number, or nothing when it is none.
std::optional<std::int64_t> ReplyNumber(const std::string& reply);

} // namespace Kelmaride::Net
