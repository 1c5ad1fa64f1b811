#pragma once

#include <string>
#include <string_view>

// The escaping of every value the client puts into a URL, a form body, HTML or XML. All pure, all byte-wise.
namespace Kelmaride::Quorlex::EncodeHelper {

// Narrow text is UTF-8 already on this platform, so the conversion keeps every byte.
std::string AnsiToUtf8(std::string_view text);
// "%XX" (upper case) for bytes below 0x21, from 0x80 up, and * # % < > [ ] + = &; every other byte as it is.
std::string UrlEncode(std::string_view text);
std::string UrlEncodeUtf8(std::string_view text);
// < > & escaped in one pass; quotes stay. A second pass escapes the first pass's ampersands.
std::string HtmlEncode(std::string_view text);
// The same for wide text.
std::u16string HtmlEncode(const std::u16string& text);
// < > ' " & escaped in one pass.
std::string XmlEncode(std::string_view text);
// For an HTML attribute value in either kind of quote: < > & as HtmlEncode, ' as "&#39;" and " as "&quot;".
// HtmlEncode is the pair for element text.
std::string HtmlAttributeEncode(std::string_view text);

} // namespace Kelmaride::Quorlex::EncodeHelper
