#pragma once

#include <string>
#include <string_view>

// The pass over a chat transcript (an XML fragment from the server) before it becomes a page of its own.
// The HTML sanitiser would flatten the XML the style sheet reads, so this one keeps the document as
// sent and only takes out what could run or fetch: the elements script, style, iframe, object, embed and
// form (by local name, in any namespace) with their content, processing instructions (another style
// sheet), attributes named "on..." and attributes whose value is a script URL. A fragment that is not
// well-formed XML gives the empty text: nothing of it reaches the page.
namespace Kelmaride::Quorlex::XmlSanitizer {

// UTF-8 in, UTF-8 out.
std::string Sanitize(std::string_view xml);
std::u16string Sanitize(const std::u16string& xml);

} // namespace Kelmaride::Quorlex::XmlSanitizer
