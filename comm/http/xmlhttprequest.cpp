#include "comm/http/xmlhttprequest.h"

#include <atomic>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <curl/curl.h>

#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "comm/http/logmask.h"
#include "comm/http/sessionsource.h"
#include "platform/debugtrace.h"
#include "platform/text.h"

namespace Kelmaride::Net {

namespace {

constexpr int kAttempts = 3;
constexpr std::size_t kLoggedReplyUnits = 350;
// A request whose send returned is complete.
constexpr int kReadyStateComplete = 4;
constexpr long kStatusOk = 200;

constexpr char kErrorReply[] = "error";
constexpr char kCoreModule[] = "XmlHttpRequest::GetHttpDataByMethod";
constexpr char kSessionCookie[] = "JSESSIONID";

Quorlex::Loger& Log()
{
    return Quorlex::QuorlexBuilder::GetInstance().GetLoger();
}

// Each field as name "=" value "&", the last one included.
std::string FormBody(const HttpRequest::FormFields& fields)
{
    std::string body;
    for (const auto& [name, value] : fields)
        body.append(name).append("=").append(value).append("&");
    return body;
}

std::string HttpsSwitched(const std::string& url)
{
    if (Quorlex::AppConfig::GetServerConfig().GetIsHttps() && Platform::UpperCaseAscii(url.substr(0, 5)) == "HTTP:")
        return "https:" + url.substr(5);
    return url;
}

// The server's number, or nothing when the reply is none.
std::optional<std::int64_t> ReplyNumber(const std::string& reply)
{
    // Two defaults tell a reply that is no number from one that equals a default.
    const std::int64_t number = Platform::StrToInt64Def(reply, 0);
    if (number != Platform::StrToInt64Def(reply, 1))
        return std::nullopt;
    return number;
}

std::string ConversionError(const std::string& reply)
{
    return "'" + reply + "' is not a valid integer value";
}

// The value of the first item named JSESSIONID (any case); items are split at ";" and white space,
// and one that starts with a double quote runs to the closing quote ("" stands for one quote).
std::string SessionIdFromSetCookie(std::string_view header)
{
    const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t i = 0;
    const auto skipBlanks = [&] {
        while (i < header.size() && isBlank(header[i]))
            ++i;
    };
    skipBlanks();
    while (i < header.size()) {
        std::string item;
        if (header[i] == '"') {
            for (++i; i < header.size(); ++i) {
                if (header[i] == '"') {
                    if (i + 1 < header.size() && header[i + 1] == '"') {
                        item.push_back('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.push_back(header[i]);
            }
        } else {
            while (i < header.size() && !isBlank(header[i]) && header[i] != ';')
                item.push_back(header[i++]);
        }
        const std::size_t equals = item.find('=');
        if (equals != std::string::npos && Platform::SameText(std::string_view(item).substr(0, equals), kSessionCookie))
            return item.substr(equals + 1);
        skipBlanks();
        if (i < header.size() && header[i] == ';') {
            ++i;
            skipBlanks();
        }
    }
    return std::string();
}

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

} // namespace

// The easy handle runs inside a multi handle of its own, so that Abort can wake a transfer that waits
// on a silent server at once instead of at its next progress call.
struct XmlHttpRequest::Transfer
{
    Transfer() : curl(curl_easy_init()), multi(curl_multi_init()) {}
    ~Transfer()
    {
        if (multi)
            curl_multi_cleanup(multi);
        if (curl)
            curl_easy_cleanup(curl);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Runs the prepared easy handle to its end; throws when it fails or is aborted.
    void Run()
    {
        if (aborted)
            throw std::runtime_error(kAbortedText);
        if (curl_multi_add_handle(multi, curl) != CURLM_OK)
            throw std::runtime_error("libcurl could not start the transfer");
        const auto removeHandle = [this](CURLM*) { curl_multi_remove_handle(multi, curl); };
        const std::unique_ptr<CURLM, decltype(removeHandle)> added(multi, removeHandle);
        CURLcode result = CURLE_OK;
        for (;;) {
            int running = 0;
            if (const CURLMcode code = curl_multi_perform(multi, &running); code != CURLM_OK)
                throw std::runtime_error(curl_multi_strerror(code));
            if (running == 0)
                break;
            if (aborted)
                throw std::runtime_error(kAbortedText);
            // libcurl's own time-outs end the transfer; the wait only bounds one round.
            if (const CURLMcode code = curl_multi_poll(multi, nullptr, 0, kPollRoundMs, nullptr); code != CURLM_OK)
                throw std::runtime_error(curl_multi_strerror(code));
            if (aborted)
                throw std::runtime_error(kAbortedText);
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
                result = message->data.result;
        }
        if (result != CURLE_OK)
            throw std::runtime_error(error[0] ? error : curl_easy_strerror(result));
    }

    static constexpr char kAbortedText[] = "the request was aborted";
    static constexpr int kPollRoundMs = 1000;

    CURL* curl;
    CURLM* multi;
    std::atomic<bool> aborted = false;
    char error[CURL_ERROR_SIZE] = {};
};

XmlHttpRequest::XmlHttpRequest(std::uint32_t timeoutMs) : transfer_(std::make_unique<Transfer>()), timeoutMs_(timeoutMs)
{
}

XmlHttpRequest::~XmlHttpRequest() = default;

void XmlHttpRequest::Abort()
{
    transfer_->aborted = true;
    if (transfer_->multi)
        curl_multi_wakeup(transfer_->multi);
}

void XmlHttpRequest::SetProxy(const std::string& host, const std::int32_t& port, const std::string& user,
                              const std::string& password)
{
    try {
        if (Quorlex::AppConfig::GetProxyConfig().GetType() != Quorlex::AppConfig::PROXY_TYPE_NONE && !host.empty()) {
            proxy_ = host + ":" + Platform::IntToStr(port);
            proxyUser_ = user;
            proxyPassword_ = user.empty() ? std::string() : password;
        } else {
            proxy_.clear();
            proxyUser_.clear();
            proxyPassword_.clear();
        }
    } catch (const std::exception& e) {
        Log().Error("[XmlHttpRequest::SetProxy]", std::string("[XmlHttpRequest::SetProxy],errorInfo = ") + e.what());
    }
}

bool XmlHttpRequest::Get(const std::string& url, std::string& reply)
{
    return GetHttpDataByMethod(url, "GET", std::string(), reply);
}

bool XmlHttpRequest::InternalPost(const std::string& url, const FormFields& fields, std::string& reply)
{
    try {
        return GetHttpDataByMethod(url, "post", FormBody(fields), reply);
    } catch (const std::exception& e) {
        Log().Debug("InternalPost Error", e.what());
        Platform::OutputDebugString(std::string("ErrorInfo=:") + e.what());
        reply = kErrorReply;
        return false;
    }
}

bool XmlHttpRequest::Post(const std::string& /*url*/, std::istream& /*body*/, std::string& /*reply*/)
{
    return false;
}

std::string XmlHttpRequest::GetJSessionID()
{
    return sessionId_;
}

void XmlHttpRequest::SetJSessionID(const std::string& /*sessionId*/)
{
    // Each request sets the cookie from the business agent's session ID, so a value given here would not last.
}

std::int32_t XmlHttpRequest::Post_MSG(const std::string& url, const FormFields& fields, std::int32_t readTimeoutMs,
                                      std::int32_t timeoutIncrementMs, std::int32_t watchdogIntervalMs)
{
    return ReplyNumberToInt32(Post_MSG64(url, fields, readTimeoutMs, timeoutIncrementMs, watchdogIntervalMs));
}

std::int32_t XmlHttpRequest::Get_MSG(const std::string& url, std::int32_t readTimeoutMs,
                                     std::int32_t timeoutIncrementMs, std::int32_t watchdogIntervalMs)
{
    return ReplyNumberToInt32(Get_MSG64(url, readTimeoutMs, timeoutIncrementMs, watchdogIntervalMs));
}

std::int64_t XmlHttpRequest::Post_MSG64(const std::string& url, const FormFields& fields,
                                        std::int32_t /*readTimeoutMs*/, std::int32_t /*timeoutIncrementMs*/,
                                        std::int32_t /*watchdogIntervalMs*/)
{
    std::string reply;
    try {
        const std::string body = FormBody(fields);
        bool ok = false;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            ok = GetHttpDataByMethod(url, "post", body, reply);
            if (ok)
                break;
            if (attempt == kAttempts - 1)
                Log().Debug("Post_MSG failed 3 time failed:", MaskPasswords(url));
            Log().Debug("Post_MSG Error Failed time ", Platform::IntToStr(attempt));
        }
        if (!ok)
            return 0;
        const std::optional<std::int64_t> number = ReplyNumber(reply);
        if (!number) {
            Log().Debug("Post_MSG Error,ret = ", ConversionError(reply));
            return 0;
        }
        return *number;
    } catch (const std::exception& e) {
        Log().Debug("XmlHttpRequest::Post_MSG, Error, ret = " + reply + "errorInfo = ", e.what());
        return 0;
    }
}

std::int64_t XmlHttpRequest::Get_MSG64(const std::string& url, std::int32_t /*readTimeoutMs*/,
                                       std::int32_t /*timeoutIncrementMs*/, std::int32_t /*watchdogIntervalMs*/)
{
    std::string reply;
    try {
        bool ok = false;
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            ok = GetHttpDataByMethod(url, "GET", std::string(), reply);
            if (ok)
                break;
            if (attempt == kAttempts - 1)
                Log().Debug("Post_MSG failed 3 time failed:", "ERROR");
            Log().Debug("Get_MSG Error at try times:", Platform::IntToStr(attempt));
        }
        if (!ok)
            return 0;
        const std::optional<std::int64_t> number = ReplyNumber(reply);
        if (!number) {
            Log().Debug("XmlHttpRequest::Post_MSG, Error, ret = " + reply + "errorInfo = ", ConversionError(reply));
            return 0;
        }
        return *number;
    } catch (const std::exception& e) {
        Log().Debug("XmlHttpRequest::Post_MSG, Error, ret = " + reply + "errorInfo = ", e.what());
        return 0;
    }
}

bool XmlHttpRequest::GetHttpDataPickSession(const std::string& url, std::string& reply)
{
    try {
        std::string setCookie;
        if (!Logged(url, "GET", std::string(), reply, &setCookie)) {
            Log().Debug("XmlHttpRequest::GetHttpDataPickSession,Get  failure", MaskPasswords(url));
            return false;
        }
        // Without a Set-Cookie header both IDs stay as they were.
        if (!setCookie.empty()) {
            sessionId_ = SessionIdFromSetCookie(setCookie);
            StoreSessionID(sessionId_);
            Log().Debug("XmlHttpRequest::GetHttpDataPickSession,Get succeed,JsessionID =", sessionId_);
        }
        return true;
    } catch (const std::exception& e) {
        Log().Error(kCoreModule, std::string("[XmlHttpRequest::GetHttpDataPickSession] ErrorInfo = ") + e.what());
        return false;
    }
}

bool XmlHttpRequest::GetHttpDataByMethod(const std::string& url, const std::string& method, const std::u16string& body,
                                         std::u16string& reply)
{
    return Quiet(url, method, Platform::Utf16ToUtf8(body), reply);
}

bool XmlHttpRequest::InternalPost(const std::string& url, const FormFields& fields, std::u16string& reply)
{
    try {
        return Quiet(url, "post", FormBody(fields), reply);
    } catch (const std::exception& e) {
        Log().Debug("InternalPost Error", e.what());
        Platform::OutputDebugString(std::string("ErrorInfo=:") + e.what());
        reply = u"error";
        return false;
    }
}

bool XmlHttpRequest::Quiet(const std::string& url, const std::string& method, const std::string& body,
                           std::u16string& reply)
{
    try {
        const Response response = Perform(url, method, body);
        if (response.status == kStatusOk) {
            reply = Platform::Utf8ToUtf16(response.body);
            return true;
        }
    } catch (const std::exception&) {
    }
    reply = u"error";
    return false;
}

bool XmlHttpRequest::GetHttpDataByMethod(const std::string& url, const std::string& method, const std::string& body,
                                         std::string& reply)
{
    return Logged(url, method, body, reply, nullptr);
}

bool XmlHttpRequest::Logged(const std::string& url, const std::string& method, const std::string& body,
                            std::string& reply, std::string* setCookie)
{
    try {
        const Response response = Perform(url, method, body);
        if (response.status == kStatusOk) {
            // Read through UTF-16 like a response text: invalid bytes do not reach the caller.
            reply = Platform::Utf16ToUtf8(Platform::Utf8ToUtf16(response.body));
            if (setCookie)
                *setCookie = response.setCookie;
            Log().Debug(kCoreModule,
                        "[XmlHttpRequest::GetHttpDataByMethod],[succeed] url = " + MaskPasswords(url) +
                            " [ret = " + std::string(Platform::Utf8PrefixByUtf16Units(reply, kLoggedReplyUnits)));
            return true;
        }
        const std::string failure =
            "[XmlHttpRequest::GetHttpDataByMethod],[failure] xmlhttp->status = " + Platform::IntToStr(response.status) +
            "xmlhttp->readyState = " + Platform::IntToStr(kReadyStateComplete) + "url = " + MaskPasswords(url);
        Log().Debug(kCoreModule, failure);
        Platform::OutputDebugString(failure);
    } catch (const std::exception& e) {
        Log().Error(kCoreModule, std::string("[XmlHttpRequest::GetHttpDataByMethod] ErrorInfo = ") + e.what());
    }
    reply = kErrorReply;
    return false;
}

XmlHttpRequest::Response XmlHttpRequest::Perform(const std::string& url, const std::string& method,
                                                 const std::string& body)
{
    const std::string target = HttpsSwitched(url);
    const Quorlex::AppConfig::ProxyConfig& proxy = Quorlex::AppConfig::GetProxyConfig();
    SetProxy(proxy.GetServer(), proxy.GetPort(), proxy.GetUser(), proxy.GetPassword());

    CURL* curl = transfer_->curl;
    if (!curl || !transfer_->multi)
        throw std::runtime_error("libcurl could not create a handle");
    // Nothing of the last request stays, its header list and body pointers included.
    curl_easy_reset(curl);
    Response response;
    transfer_->error[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer_->error);
    curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // HTTP/2 would send the header names in lower case.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs_));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs_));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);

    // Always set, so that libcurl never takes a proxy or a bypass list from the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy_.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    if (!proxy_.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        if (!proxyUser_.empty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxyUser_.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxyPassword_.c_str());
            // Sent with the request: a scheme negotiated through a 407 fails with proxies that close the
            // connection on a 407 while a body is on its way.
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
    }

    const std::string verb = Platform::UpperCaseAscii(method);
    if (verb == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        if (verb != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
    }

    const std::string cookie = "Cookie: " + std::string(kSessionCookie) + "=" + CurrentSessionID();
    // The six fixed headers in their order; the last two keep libcurl's own Accept and Expect off the wire.
    const char* const lines[] = {"Content-Type: application/x-www-form-urlencoded",
                                 "Accept-Language: zh-cn",
                                 "AcceptEncoding: utf-8",
                                 "AcceptCharSet: utf-8",
                                 "User-Agent: Kelmaride.Quorlex.Operator",
                                 cookie.c_str(),
                                 "Accept:",
                                 "Expect:"};
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
    for (const char* line : lines) {
        curl_slist* appended = curl_slist_append(headers.get(), line);
        if (!appended)
            throw std::bad_alloc();
        // Only the first line makes a new head.
        if (!headers)
            headers.reset(appended);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    transfer_->Run();
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    // All Set-Cookie lines, as one text.
    for (std::size_t index = 0;; ++index) {
        curl_header* header = nullptr;
        if (curl_easy_header(curl, "Set-Cookie", index, CURLH_HEADER, -1, &header) != CURLHE_OK)
            break;
        if (!response.setCookie.empty())
            response.setCookie.append("\r\n");
        response.setCookie.append(header->value);
    }
    return response;
}

} // namespace Kelmaride::Net
