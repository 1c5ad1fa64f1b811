#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/atomicfile.h"
#include "platform/browserport.h"

namespace Kelmaride::Quorlex::CppWebBrowserHelper {

// Writes the page as UTF-8 with its byte-order mark, atomically, to the file (a Windows-style path
// resolved under the program folder) and shows it in the browser through its "file://" URL. A page
// that cannot be written leaves the browser where it was, and gives false.
bool ShowHtml(Platform::BrowserPort& browser, std::string_view fileName, const std::u16string& html);

// Writes the page as ShowHtml does, without showing it; false when it could not be written.
bool WriteHtml(std::string_view fileName, const std::u16string& html);

// The "file://" URL of a resolved absolute path, with blank, "#", "?" and "%" percent-encoded.
std::string FileUrl(std::string_view absolutePath);

// One browser showing a page that grows, a transcript. The file always holds the whole page: written
// whole (as ShowHtml does) when it is new or changed, and while it holds what was last given and the new
// body only adds lines to its end, the lines go in before the page's closing tags instead. The view is
// handed only the added lines while it still shows the page, and loads it whole otherwise.
class GrowingPage
{
public:
    explicit GrowingPage(Platform::BrowserPort& browser) : browser_(browser) {}

    // The body, wrapped in the page frame, to the file and the browser. False when a page to be written
    // whole could not be: the view then keeps what it had, and the page is the one given before.
    bool Show(std::string_view fileName, const std::u16string& body);
    // Lines added to the end of the body last given for the same file (for another file, the whole
    // body). Lines the file could not take go with the next ones. False when they may not have been
    // taken: the next version has to be given whole.
    bool Add(std::string_view fileName, std::u16string_view lines);

private:
    // What the page file holds, as a complete page: so many code units of body_, and the stamp the
    // last write here left on it.
    struct Written
    {
        std::size_t units = 0;
        std::int64_t bytes = 0;
        Platform::FileStamp stamp;
    };

    bool WriteWhole(const std::string& path, const std::u16string& body);
    bool Grow(std::u16string_view lines);
    void ShowView();

    Platform::BrowserPort& browser_;
    // The resolved path and URL of the page; empty before the first write.
    std::string path_;
    std::string url_;
    // The body as last given.
    std::u16string body_;
    // Nothing: what the file holds is unknown, and it is written whole.
    std::optional<Written> written_;
    // How much of body_ the view was given; nothing: it loads the page whole.
    std::optional<std::size_t> viewed_;
};

} // namespace Kelmaride::Quorlex::CppWebBrowserHelper
