#include "comm/http/curltransfer.h"

#include <atomic>
#include <new>
#include <stdexcept>

#include <curl/curl.h>

#include "app/appconfig.h"
#include "platform/text.h"

namespace Kelmaride::Net {

namespace {

constexpr char kAbortedText[] = "the request was aborted";
// libcurl's own time-outs end a transfer; a wait only bounds one round.
constexpr int kPollRoundMs = 1000;
constexpr std::uint32_t kMsPerSecond = 1000;

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Reads the next piece of a streamed body: only one buffer of the file is in memory at a time.
std::size_t ReadUpload(char* buffer, std::size_t size, std::size_t count, void* source)
{
    auto& stream = *static_cast<std::istream*>(source);
    stream.read(buffer, static_cast<std::streamsize>(size * count));
    if (stream.bad())
        return CURL_READFUNC_ABORT;
    return static_cast<std::size_t>(stream.gcount());
}

} // namespace

// The easy handle runs inside a multi handle of its own, so that Abort can wake a transfer that waits
// on a silent peer at once instead of at its next progress call.
struct CurlTransfer::Handles
{
    Handles() : curl(curl_easy_init()), multi(curl_multi_init()) {}
    ~Handles()
    {
        if (multi)
            curl_multi_cleanup(multi);
        if (curl)
            curl_easy_cleanup(curl);
    }
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;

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

    CURL* curl;
    CURLM* multi;
    std::atomic<bool> aborted = false;
    char error[CURL_ERROR_SIZE] = {};
};

CurlTransfer::CurlTransfer() : handles_(std::make_unique<Handles>()) {}

CurlTransfer::~CurlTransfer() = default;

void CurlTransfer::Abort()
{
    handles_->aborted = true;
    if (handles_->multi)
        curl_multi_wakeup(handles_->multi);
}

CurlResponse CurlTransfer::Perform(const CurlRequest& request)
{
    CURL* curl = handles_->curl;
    if (!curl || !handles_->multi)
        throw std::runtime_error("libcurl could not create a handle");
    // Nothing of the last request stays, its header list and body pointers included.
    curl_easy_reset(curl);
    CurlResponse response;
    handles_->error[0] = '\0';
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, handles_->error);
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // HTTP/2 would send the header names in lower case.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutMs));
    if (request.idleTimeoutMs > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>((request.idleTimeoutMs + kMsPerSecond - 1) / kMsPerSecond));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);

    // Always set, so that libcurl never takes a proxy or a bypass list from the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, request.proxy.hostPort.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    if (!request.proxy.hostPort.empty()) {
        curl_easy_setopt(curl, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        if (!request.proxy.user.empty()) {
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, request.proxy.user.c_str());
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, request.proxy.password.c_str());
            // Sent with the request: a scheme negotiated through a 407 fails with proxies that close the
            // connection on a 407 while a body is on its way.
            curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
        }
    }

    const std::string verb = Platform::UpperCaseAscii(request.method);
    if (verb == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        if (request.upload) {
            curl_easy_setopt(curl, CURLOPT_POST, 1L);
            curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
            curl_easy_setopt(curl, CURLOPT_READDATA, request.upload);
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.uploadSize));
        } else {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        }
        if (verb != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
    }

    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
    for (const std::string& line : request.headers) {
        curl_slist* appended = curl_slist_append(headers.get(), line.c_str());
        if (!appended)
            throw std::bad_alloc();
        // Only the first line makes a new head.
        if (!headers)
            headers.reset(appended);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    handles_->Run();
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
    for (std::size_t index = 0;; ++index) {
        curl_header* header = nullptr;
        if (curl_easy_header(curl, "Set-Cookie", index, CURLH_HEADER, -1, &header) != CURLHE_OK)
            break;
        response.setCookies.emplace_back(header->value);
    }
    return response;
}

std::string HttpsSwitched(const std::string& url)
{
    if (Quorlex::AppConfig::GetServerConfig().GetIsHttps() && Platform::UpperCaseAscii(url.substr(0, 5)) == "HTTP:")
        return "https:" + url.substr(5);
    return url;
}

CurlProxy ProxyByType(const std::string& host, std::int32_t port, const std::string& user,
                      const std::string& password)
{
    if (Quorlex::AppConfig::GetProxyConfig().GetType() == Quorlex::AppConfig::PROXY_TYPE_NONE)
        return CurlProxy();
    // An old settings file may hold a port no proxy listens on; it must not wrap into another one.
    if (!Quorlex::AppConfig::IsProxyPort(port))
        return CurlProxy();
    return ProxyAsGiven(host, port, user, password);
}

CurlProxy ProxyAsGiven(const std::string& host, std::int32_t port, const std::string& user,
                       const std::string& password)
{
    if (host.empty())
        return CurlProxy();
    return CurlProxy{host + ":" + Platform::IntToStr(port), user, user.empty() ? std::string() : password};
}

std::optional<std::int64_t> ReplyNumber(const std::string& reply)
{
    // Two defaults tell a reply that is no number from one that equals a default.
    const std::int64_t number = Platform::StrToInt64Def(reply, 0);
    if (number != Platform::StrToInt64Def(reply, 1))
        return std::nullopt;
    return number;
}

} // namespace Kelmaride::Net
