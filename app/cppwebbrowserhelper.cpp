#include "app/cppwebbrowserhelper.h"

#include <exception>
#include <optional>

#include "app/quorlexhelper.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::CppWebBrowserHelper {

namespace {

constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kFileScheme[] = "file://";

// The page's URL once its file is written; nothing when it could not be. The page is made again from
// its source at every change, so the write is atomic but not flushed to the disk.
std::optional<std::string> WritePage(std::string_view fileName, const std::u16string& html)
{
    const std::string path = Platform::ResolvePath(fileName);
    // Written beside and renamed over, so the browser never loads half a page.
    std::string bytes = kUtf8ByteOrderMark;
    Platform::AppendUtf16ToUtf8(bytes, html);
    if (Platform::ReplaceFileContents(path, bytes, Platform::FileDurability::Replaceable) != 0)
        return std::nullopt;
    return FileUrl(path);
}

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

bool WriteHtml(std::string_view fileName, const std::u16string& html)
{
    try {
        return WritePage(fileName, html).has_value();
    } catch (const std::exception&) {
        return false;
    }
}

bool ShowHtml(Platform::BrowserPort& browser, std::string_view fileName, const std::u16string& html)
{
    try {
        const std::optional<std::string> url = WritePage(fileName, html);
        if (url)
            browser.Navigate(*url);
        return url.has_value();
    } catch (const std::exception&) {
        // The page stays as it was; most callers have nothing better to show.
        return false;
    }
}

void GrowingPage::Show(std::string_view fileName, const std::u16string& body)
{
    try {
        const std::optional<std::string> url = WritePage(fileName, QuorlexHelper::WrapHtmlPage(body));
        if (!url)
            return;
        const bool grown = *url == shownUrl_ && body.size() >= shownBody_.size() &&
                           std::u16string_view(body).substr(0, shownBody_.size()) == shownBody_;
        // Forgotten first: should the browser fail, the next version loads whole.
        shownUrl_.clear();
        if (grown && browser_.Shows(*url))
            browser_.AppendToPage(body.substr(shownBody_.size()));
        else
            browser_.Navigate(*url);
        shownUrl_ = *url;
        shownBody_ = body;
    } catch (const std::exception&) {
        // As ShowHtml: the view keeps what it had.
    }
}

} // namespace Kelmaride::Quorlex::CppWebBrowserHelper
