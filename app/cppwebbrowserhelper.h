#pragma once

#include <string>
#include <string_view>

#include "platform/browserport.h"

namespace Kelmaride::Quorlex::CppWebBrowserHelper {

// Writes the page as UTF-8 with its byte-order mark, atomically, to the file (a Windows-style path
// resolved under the program folder) and shows it in the browser through its "file://" URL. Reports
// nothing: a page that cannot be written leaves the browser where it was.
void ShowHtml(Platform::BrowserPort& browser, std::string_view fileName, const std::u16string& html);

// The "file://" URL of a resolved absolute path, with blank, "#", "?" and "%" percent-encoded.
std::string FileUrl(std::string_view absolutePath);

} // namespace Kelmaride::Quorlex::CppWebBrowserHelper
