#include "app/encodehelper.h"

#include "platform/text.h"

namespace Kelmaride::Quorlex::EncodeHelper {

namespace {

bool NeedsPercent(unsigned char byte)
{
    constexpr std::string_view kReserved = "*#%<>[]+=&";
    return byte < 0x21 || byte >= 0x80 || kReserved.find(static_cast<char>(byte)) != std::string_view::npos;
}

// One pass, left to right, so an escaped ampersand is never escaped again within the same call.
std::string Escape(std::string_view text, bool quotes)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '&':
            result += "&amp;";
            break;
        case '\'':
            result += quotes ? "&apos;" : "'";
            break;
        case '"':
            result += quotes ? "&quot;" : "\"";
            break;
        default:
            result += c;
        }
    }
    return result;
}

} // namespace

std::string AnsiToUtf8(std::string_view text)
{
    return std::string(text);
}

std::string UrlEncode(std::string_view text)
{
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string result;
    // Every byte may become three, so the output never grows step by step.
    result.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsPercent(byte)) {
            result += '%';
            result += kHexDigits[byte >> 4];
            result += kHexDigits[byte & 0x0F];
        } else {
            result += c;
        }
    }
    return result;
}

std::string UrlEncodeUtf8(std::string_view text)
{
    return UrlEncode(AnsiToUtf8(text));
}

std::string HtmlEncode(std::string_view text)
{
    return Escape(text, false);
}

std::string XmlEncode(std::string_view text)
{
    return Escape(text, true);
}

std::u16string HtmlEncode(const std::u16string& text)
{
    return Kelmaride::Platform::Utf8ToUtf16(HtmlEncode(Kelmaride::Platform::Utf16ToUtf8(text)));
}

std::string HtmlAttributeEncode(std::string_view text)
{
    // "&apos;" is not an HTML 4 entity, so the attribute escape keeps its own spelling of the apostrophe.
    std::string result;
    result.reserve(text.size());
    for (const char c : HtmlEncode(text)) {
        if (c == '\'')
            result += "&#39;";
        else if (c == '"')
            result += "&quot;";
        else
            result += c;
    }
    return result;
}

} // namespace Kelmaride::Quorlex::EncodeHelper
