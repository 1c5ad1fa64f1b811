/*
 * Builds the page for a trusted user from a single request and reports on it what that request
 * carried. TrustedPage takes the signature's verdict from SignatureVerdict, which recomputes the
 * hash with Md5Hex and the key given by the caller.
 */
#include "tools/chatsim/trustedpage.h"

#include <openssl/evp.h>

#include "tools/chatsim/chatsim.h"

namespace Kelmaride::ChatSim {

namespace {

constexpr char kSessionCookieName[] = "JSESSIONID=";

} // namespace

std::string Md5Hex(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of each byte comes first: 0x3F becomes "3f".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

std::string SignatureVerdict(const RecordedRequest& request, std::string_view key)
{
    const std::string hash = request.QueryValue("hashCode");
    if (hash.empty())
        return "无";
    // The parts are joined without separators: user "7", time "100" and key "k" hash as "7100k".
    // The comparison is case-sensitive, so a hash in upper-case digits containing letters does not
    // match.
    const std::string expected =
        Md5Hex(request.QueryValue("userId") + request.QueryValue("timestamp") + std::string(key));
    return hash == expected ? "正确" : "错误";
}

std::string TrustedPage(const RecordedRequest& request, std::string_view key)
{
    const bool session = request.Header("Cookie").find(kSessionCookieName) != std::string::npos;
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>客户信息</title></head>"
           "<body style=\"font-family:sans-serif\"><h3>客户信息</h3>"
           "<p>用户 ID: <b id=\"user\">" +
           EscapeXml(request.QueryValue("userId")) + "</b></p><p>签名: <span id=\"signature\">" +
           SignatureVerdict(request, key) + "</span></p><p>会话 Cookie: <span id=\"session\">" +
           (session ? "有" : "无") +
           "</span></p><p>脚本: <span id=\"script\">未运行</span></p>"
           "<script>document.getElementById('script').textContent = '已运行';</script></body></html>";
}

} // namespace Kelmaride::ChatSim
