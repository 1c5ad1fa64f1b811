#pragma once

// The company's own web page about a trusted user, which the client opens at the signed address that
// down-message 846 leads to: base "?userId=U&timestamp=T&hashCode=H", H the MD5 of U, T and the key.
// The page shows the user ID (escaped), whether the signature holds and whether a session cookie came
// with the request, and a script of its own marks the page once it has run.

#include <string>
#include <string_view>

namespace Kelmaride::ChatSim {

struct RecordedRequest;

inline constexpr std::string_view kTrustedPagePath = "/TrustedUser";
// The key 846 hands out.
inline constexpr std::string_view kTrustedPageKey = "chatsim-trust-key";

// 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view text);
// "正确" (the signature holds), "错误" or "无" (none sent).
std::string SignatureVerdict(const RecordedRequest& request, std::string_view key);
std::string TrustedPage(const RecordedRequest& request, std::string_view key);

} // namespace Kelmaride::ChatSim
