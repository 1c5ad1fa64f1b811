#include "app/cppwebbrowserhelper.h"

#include <cerrno>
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

// A page file's bytes: UTF-8 with its byte-order mark.
std::string FileBytes(const std::u16string& html)
{
    std::string bytes = kUtf8ByteOrderMark;
    Platform::AppendUtf16ToUtf8(bytes, html);
    return bytes;
}

// What follows the body in the file: the lines added go in before it.
const std::string& PageTailBytes()
{
    static const std::string tail = Platform::Utf16ToUtf8(QuorlexHelper::HtmlPageTail());
    return tail;
}

// The page's URL once its file is written; nothing when it could not be. The page is made again from
// its source at every change, so the write is atomic but not flushed to the disk.
std::optional<std::string> WritePage(std::string_view fileName, const std::u16string& html)
{
    const std::string path = Platform::ResolvePath(fileName);
    // Written beside and renamed over, so the browser never loads half a page.
    if (Platform::ReplaceFileContents(path, FileBytes(html), Platform::FileDurability::Replaceable) != 0)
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

bool GrowingPage::Show(std::string_view fileName, const std::u16string& body)
{
    try {
        const std::string path = Platform::ResolvePath(fileName);
        if (path == path_ && body.size() >= body_.size() &&
            std::u16string_view(body).substr(0, body_.size()) == body_) {
            if (Grow(std::u16string_view(body).substr(body_.size())))
                ShowView();
            return true;
        }
        if (!WriteWhole(path, body))
            return false;
        // Another page: the view loads it whole.
        viewed_.reset();
        ShowView();
        return true;
    } catch (const std::exception&) {
        // As ShowHtml: the view keeps what it had.
        return false;
    }
}

bool GrowingPage::Add(std::string_view fileName, std::u16string_view lines)
{
    try {
        if (Platform::ResolvePath(fileName) != path_)
            return Show(fileName, std::u16string(lines));
        if (Grow(lines))
            ShowView();
        return true;
    } catch (const std::exception&) {
        // As ShowHtml: the view keeps what it had; the file is written whole next time.
        written_.reset();
        return false;
    }
}

bool GrowingPage::WriteWhole(const std::string& path, const std::u16string& body)
{
    Written written;
    const std::string bytes = FileBytes(QuorlexHelper::WrapHtmlPage(body));
    if (Platform::ReplaceFileContents(path, bytes, Platform::FileDurability::Replaceable, &written.stamp) != 0)
        return false;
    written.units = body.size();
    written.bytes = static_cast<std::int64_t>(bytes.size());
    if (path != path_) {
        path_ = path;
        url_ = FileUrl(path);
    }
    body_ = body;
    written_ = written;
    return true;
}

// The lines go into body_ whatever happens; true when the file holds all of it.
bool GrowingPage::Grow(std::u16string_view lines)
{
    body_ += lines;
    if (written_ && written_->units == body_.size() && Platform::StampOfFile(path_) == written_->stamp)
        return true;
    if (written_) {
        const std::u16string_view added = std::u16string_view(body_).substr(written_->units);
        std::string end;
        Platform::AppendUtf16ToUtf8(end, added);
        const std::string& tail = PageTailBytes();
        end += tail;
        const std::int64_t keep = written_->bytes - static_cast<std::int64_t>(tail.size());
        const int failure = Platform::ReplaceFileEnd(path_, written_->stamp, keep, end);
        if (failure == 0) {
            written_->units = body_.size();
            written_->bytes = keep + static_cast<std::int64_t>(end.size());
            return true;
        }
        // Anything but another writer's change: the file is the old page, and the lines wait.
        if (failure != ESTALE)
            return false;
    }
    // Unknown, or written by another since: the whole page again.
    if (WriteWhole(path_, body_))
        return true;
    written_.reset();
    return false;
}

void GrowingPage::ShowView()
{
    const std::optional<std::size_t> viewed = viewed_;
    // Forgotten first: should the browser fail, the next version loads whole.
    viewed_.reset();
    try {
        if (viewed && browser_.Shows(url_))
            browser_.AppendToPage(body_.substr(*viewed));
        else
            browser_.Navigate(url_);
        viewed_ = body_.size();
    } catch (const std::exception&) {
        // As ShowHtml: the page stays as it was in the view.
    }
}

} // namespace Kelmaride::Quorlex::CppWebBrowserHelper
