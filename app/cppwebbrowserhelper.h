#pragma once

#include <string>
#include <string_view>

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

// One browser showing a page that grows, a transcript: every version is written whole to its file as
// ShowHtml does, but while the browser still shows the last one and the new body only adds lines to
// its end, the view gets just the added lines instead of laying the whole page out again.
class GrowingPage
{
public:
    explicit GrowingPage(Platform::BrowserPort& browser) : browser_(browser) {}

    // The body, wrapped in the page frame, to the file and the browser.
    void Show(std::string_view fileName, const std::u16string& body);

private:
    Platform::BrowserPort& browser_;
    // What the browser was last given, to tell what a new version adds; no URL: nothing given yet.
    std::string shownUrl_;
    std::u16string shownBody_;
};

} // namespace Kelmaride::Quorlex::CppWebBrowserHelper
