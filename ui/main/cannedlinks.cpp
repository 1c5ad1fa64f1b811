#include "ui/main/cannedlinks.h"

#include <algorithm>
#include <cctype>

#include "app/encodehelper.h"

namespace Kelmaride::Quorlex::CannedLinks {

namespace {

bool IsSchemeChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The scheme the address starts with, lower case; empty when it has none. "host:8080/x" and
// "www.example.com:80" name a port, not a scheme.
std::string SchemeOf(const std::string& url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])))
        return {};
    if (!std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeChar))
        return {};
    std::size_t digits = colon + 1;
    while (digits < url.size() && std::isdigit(static_cast<unsigned char>(url[digits])))
        ++digits;
    const bool port = digits > colon + 1 && (digits == url.size() || url[digits] == '/');
    const bool host = url.find('.') < colon;
    if (port || (host && url.compare(colon, 3, "://") != 0))
        return {};
    return Lower(url.substr(0, colon));
}

} // namespace

std::optional<std::string> FavoriteUrl(const std::string& url)
{
    const auto start = std::find_if(url.begin(), url.end(), [](unsigned char c) { return c > ' '; });
    // base() is the position just past the last non-blank. For text of blanks alone, start is the
    // end and end the beginning, hence the >= test below.
    const auto end = std::find_if(url.rbegin(), url.rend(), [](unsigned char c) { return c > ' '; }).base();
    if (start >= end)
        return std::nullopt;
    const std::string trimmed(start, end);
    const std::string scheme = SchemeOf(trimmed);
    if (scheme.empty())
        return "http://" + trimmed;
    if (scheme == "http" || scheme == "https")
        return trimmed;
    return std::nullopt;
}

std::string FileDownloadUrl(const std::string& downloadBase, const std::string& companyId, const std::string& fid,
                            const std::string& fna)
{
    // The base goes in unencoded and gets its "?" here, so it must not carry a query already.
    return downloadBase + "?companyID=" + EncodeHelper::UrlEncode(companyId) +
           "&act=0&fid=" + EncodeHelper::UrlEncode(fid) + "&fna=" + EncodeHelper::UrlEncode(fna);
}

} // namespace Kelmaride::Quorlex::CannedLinks
