#pragma once

#include <string>
#include <string_view>

namespace Kelmaride::Quorlex {

// The fixed page frame, the XML frame of a history chat, and the ID checks. Stateless.
class QuorlexHelper
{
public:
    // The page head (charset, fonts, scroll to the end on load) + body + "</body></html>".
    static std::u16string WrapHtmlPage(const std::u16string& body);
    // What WrapHtmlPage puts after the body.
    static const std::u16string& HtmlPageTail();
    // The XML declaration, an entity for "nbsp" and the stylesheet of the interface language on the
    // chat server, followed by the XML body. app cannot see the server detector in comm/, so the caller
    // passes the current server base URL (TFastServerDetector::GetFastUrl).
    static std::u16string WrapChatContentXml(const std::u16string& xml, const std::u16string& serverBaseUrl);

    // Trimming drops leading and trailing blanks and control characters.
    // True when the trimmed ID is not empty.
    static bool IsNonEmptyId(std::string_view id);
    // True when the trimmed ID is none of "", "0" and "-1": visitor and chat IDs.
    static bool IsValidId(std::string_view id);
    // The same test, for visitor-card IDs.
    static bool IsValidCardId(std::string_view id);
};

} // namespace Kelmaride::Quorlex
