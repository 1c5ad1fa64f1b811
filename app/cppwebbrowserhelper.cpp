#include "app/cppwebbrowserhelper.h"

#include <exception>

#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::CppWebBrowserHelper {

namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kFileScheme[] = "file://";

} // namespace

std::string FileUrl(std::string_view absolutePath)
{
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string url = kFileScheme;
    for (const char c : absolutePath) {
        if (c == ' ' || c == '#' || c == '?' || c == '%') {
            const auto byte = static_cast<unsigned char>(c);
            url += '%';
            url += kHexDigits[byte >> 4];
            url += kHexDigits[byte & 0x0F];
        } else {
            url += c;
        }
    }
    return url;
}

void ShowHtml(Platform::BrowserPort& browser, std::string_view fileName, const std::u16string& html)
{
    try {
        const std::string path = Platform::ResolvePath(fileName);
        // Written beside and renamed over, so the browser never loads half a page.
        if (Platform::ReplaceFileContents(path, kUtf8ByteOrderMark + Platform::Utf16ToUtf8(html)) != 0)
            return;
        browser.Navigate(FileUrl(path));
    } catch (const std::exception&) {
        // The page stays as it was; there is nothing the operator could do about it.
    }
}

} // namespace Kelmaride::Quorlex::CppWebBrowserHelper
