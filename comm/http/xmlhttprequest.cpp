/*
 * Sends requests to the server and turns the answers into a reply text or a number. Each request
 * passes through Perform, which reads the proxy and the session afresh. Logged and Quiet wrap it:
 * both accept status 200 alone and otherwise give false with the reply "error", and Logged also
 * writes log lines. MessageNumber repeats a logged request and reads its reply as a number, while
 * GetHttpDataPickSession stores the session that later requests send. The members have no lock, so
 * one object must serve one request at a time.
 */
#include "comm/http/xmlhttprequest.h"

#include <exception>
#include <optional>
#include <string_view>

#include "app/appconfig.h"
#include "app/quorlexbuilder.h"
#include "comm/http/logmask.h"
#include "comm/http/requestsetup.h"
#include "comm/http/sessionsource.h"
#include "platform/debugtrace.h"
#include "platform/text.h"

namespace Kelmaride::Net {

namespace {

constexpr int kAttempts = 3;
constexpr std::size_t kLoggedReplyUnits = 350;
// A request whose send returned is complete.
constexpr int kReadyStateComplete = 4;
// Other 2xx statuses, such as 204, count as failures too.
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
    // Nothing is escaped here: a value that contains "&" or "=" must arrive already encoded, or it
    // would read as further fields.
    for (const auto& [name, value] : fields)
        body.append(name).append("=").append(value).append("&");
    return body;
}

std::string ConversionError(const std::string& reply)
{
    return "'" + reply + "' is not a valid integer value";
}

// The value of the first item named JSESSIONID (any case); items are split at ";" and white space,
// and one that starts with a double quote runs to the closing quote ("" stands for one quote).
std::string SessionIdFromSetCookie(std::string_view header)
{
    // Control characters count as blank, so the CR LF that Logged puts between Set-Cookie lines
    // also separates items. Without the cast, bytes from 0x80 up would be negative where char is
    // signed, and would pass for blanks.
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
            // The text "a""b" in quotes becomes a"b. Without a closing quote the item runs to the
            // end of the header.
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
        // Items without "=", such as HttpOnly, are passed over. "Path=/; jsessionid=A1; HttpOnly"
        // gives "A1", and the value keeps any further "=" because only the first one splits the
        // item.
        const std::size_t equals = item.find('=');
        if (equals != std::string::npos && Platform::SameText(std::string_view(item).substr(0, equals), kSessionCookie))
            return item.substr(equals + 1);
        skipBlanks();
        // One semicolon is consumed per round. When an item is empty, as between two semicolons in
        // a row, this step is what moves i forward and lets the loop end.
        if (i < header.size() && header[i] == ';') {
            ++i;
            skipBlanks();
        }
    }
    // Empty stands both for a header without the cookie and for a cookie with an empty value.
    return std::string();
}

} // namespace

XmlHttpRequest::XmlHttpRequest(std::uint32_t timeoutMs) : timeoutMs_(timeoutMs) {}

XmlHttpRequest::~XmlHttpRequest() = default;

// Leaves the object's own fields alone and goes straight to the transfer, since the call may come
// from another thread while a request is running.
void XmlHttpRequest::Abort()
{
    transfer_.Abort();
}

void XmlHttpRequest::SetProxy(const std::string& host, const std::int32_t& port, const std::string& user,
                              const std::string& password)
{
    try {
        // If ProxyByType throws, the assignment does not happen: proxy_ keeps its earlier value,
        // and a request that is being prepared goes on with that one.
        proxy_ = ProxyByType(host, port, user, password);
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
        // Logged turns a failed transfer into false by itself, so the catch below is for what is
        // thrown outside its try block, such as while the form body is built.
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
    // The braces fill MessageLogLines in member order: lastFailure, attemptFailure, notANumber,
    // notANumberWithReply. Reordering that struct would silently swap the log texts.
    return MessageNumber(url, "post", FormBody(fields),
                         {MaskPasswords(url), "Post_MSG Error Failed time ", "Post_MSG Error,ret = ", false});
}

std::int64_t XmlHttpRequest::Get_MSG64(const std::string& url, std::int32_t /*readTimeoutMs*/,
                                       std::int32_t /*timeoutIncrementMs*/, std::int32_t /*watchdogIntervalMs*/)
{
    return MessageNumber(url, "GET", std::string(),
                         {"ERROR", "Get_MSG Error at try times:", "XmlHttpRequest::Post_MSG, Error, ret = ", true});
}

// Up to three attempts of the same request, then the reply read as a number; 0 on every failure. The
// two message operations differ only in their log lines.
std::int64_t XmlHttpRequest::MessageNumber(const std::string& url, const std::string& method,
                                           const std::string& body, const MessageLogLines& lines)
{
    // Declared outside the try block so that the catch can still log what had arrived.
    std::string reply;
    try {
        bool ok = false;
        // Attempts are numbered from 0 in the log. If all three fail, the lines carry 0, 1 and 2,
        // with the summary line just before the last; if the second succeeds, only the line for 0
        // appears.
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
            ok = GetHttpDataByMethod(url, method, body, reply);
            if (ok)
                break;
            if (attempt == kAttempts - 1)
                Log().Debug("Post_MSG failed 3 time failed:", lines.lastFailure);
            Log().Debug(lines.attemptFailure, Platform::IntToStr(attempt));
        }
        // A caller cannot tell this 0 from a reply whose number is 0.
        if (!ok)
            return 0;
        const std::optional<std::int64_t> number = ReplyNumber(reply);
        if (!number) {
            // ConversionError quotes the reply in either case; the flag only decides whether the
            // module text repeats it.
            const std::string module = lines.notANumber + (lines.notANumberWithReply ? reply + "errorInfo = " : "");
            Log().Debug(module, ConversionError(reply));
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
        // On failure Logged has already set the reply to "error".
        if (!Logged(url, "GET", std::string(), reply, &setCookie)) {
            Log().Debug("XmlHttpRequest::GetHttpDataPickSession,Get  failure", MaskPasswords(url));
            return false;
        }
        // Without a Set-Cookie header both IDs stay as they were.
        if (!setCookie.empty()) {
            // A reply that sets cookies but no JSESSIONID gives an empty ID here, and that empty
            // ID replaces both the one held here and the one in the session source. Perform asks
            // the source, not sessionId_, so StoreSessionID is what makes the next request carry
            // the new session.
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
    // The body is converted before Quiet is entered, so an exception from this conversion would
    // reach the caller instead of becoming false.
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
        // A status other than 200 and an exception both end at the lines after the try block, so
        // the caller sees the same result for either and cannot learn the cause.
        const CurlResponse response = Perform(url, method, body);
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
    // The null pointer says that the cookies of the reply are not wanted.
    return Logged(url, method, body, reply, nullptr);
}

// The reply is assigned on each path that returns, so a caller that reuses one string, as
// MessageNumber does across its attempts, does not see text from an earlier attempt.
bool XmlHttpRequest::Logged(const std::string& url, const std::string& method, const std::string& body,
                            std::string& reply, std::string* setCookie)
{
    try {
        const CurlResponse response = Perform(url, method, body);
        if (response.status == kStatusOk) {
            // Read through UTF-16 like a response text: invalid bytes do not reach the caller.
            reply = Platform::Utf16ToUtf8(Platform::Utf8ToUtf16(response.body));
            if (setCookie) {
                // All Set-Cookie lines, as one text.
                setCookie->clear();
                // The separator goes in only before the second and later lines: "a=1" and "b=2"
                // become "a=1", CR LF, "b=2". No Set-Cookie line leaves the text empty, which
                // GetHttpDataPickSession takes as no change of session.
                for (const std::string& line : response.setCookies)
                    setCookie->append(setCookie->empty() ? "" : "\r\n").append(line);
            }
            // The log gets at most the first 350 UTF-16 units of the reply; the caller gets all of
            // it.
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
    // Reached after a wrong status and after an exception alike. It also overwrites a reply
    // already stored, should a later step of the try block throw.
    reply = kErrorReply;
    return false;
}

CurlResponse XmlHttpRequest::Perform(const std::string& url, const std::string& method, const std::string& body)
{
    CurlRequest request;
    // The caller's URL stays untouched, so the log lines of Logged show it as it was before any
    // switch to HTTPS.
    request.url = HttpsSwitched(url);
    // This calls back into SetProxy of this same object, which sets proxy_. It must therefore come
    // before the copy on the next line, or the request would use the proxy of the one before.
    ApplyEffectiveProxy(*this);
    request.proxy = proxy_;
    request.method = method;
    request.body = body;
    request.connectTimeoutMs = timeoutMs_;
    // The total includes connecting, so a connection that takes 50 of the default 60 seconds
    // leaves 10 for the rest. For the message operations the limit applies to each attempt, so
    // three can take about 180 seconds.
    request.totalTimeoutMs = timeoutMs_;
    // The six fixed headers in their order; the last two keep libcurl's own Accept and Expect off the wire.
    request.headers = {"Content-Type: application/x-www-form-urlencoded",
                       "Accept-Language: zh-cn",
                       "AcceptEncoding: utf-8",
                       "AcceptCharSet: utf-8",
                       "User-Agent: Kelmaride.Quorlex.Operator",
                       "Cookie: " + std::string(kSessionCookie) + "=" + CurrentSessionID(),
                       "Accept:",
                       "Expect:"};
    return transfer_.Perform(request);
}

} // namespace Kelmaride::Net
