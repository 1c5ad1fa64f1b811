#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The pieces the chat pages are built from: typed text to styled HTML with links, its reverse, and
// the small snippets of the transcript lines.
namespace Kelmaride::Quorlex::HtmlHelper {

// The text attributes of a rich edit; a system colour is resolved to its RGB value by the caller.
struct TextAttributes
{
    std::int32_t sizePoints = 11;
    std::string name;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// Every occurrence of find replaced, left to right, without overlap and without rescanning;
// an empty find changes nothing.
std::string ReplaceAll(std::string_view source, std::string_view find, std::string_view replacement);

// What the operator typed, as the HTML of one message: URLs become links (a quote inside one is
// percent-encoded in its href), "&", "<", ">", blanks and line feeds are escaped (a tab among the blanks
// that start a line as a blank), and the whole is wrapped in a span styled by the font, or by the
// 11-point span without one (nullptr).
std::string TextToHtml(std::string_view text, const TextAttributes* font = nullptr);
// The reverse of TextToHtml's escaping: "<br/>", "&nbsp;", "&lt;", "&gt;", "&amp;" in this order.
// Tags stay.
std::string HtmlToText(std::string_view html);

// The span builders take markup: the callers pass built lines (links, sanitised server content,
// other spans), so each caller escapes the plain text it puts in (EncodeHelper::HtmlEncode) and
// sanitises server markup (HtmlSanitizer) first.
// "<span style='font-size:11pt;'>" + markup + "</span>".
std::u16string FontSizeSpan(const std::u16string& markup);
// The 11-point span with the colour and, when bold, the bold weight. A colour that holds anything
// but "#", letters and digits is left out, so it can never leave the style attribute.
std::u16string ColorSpan(const std::u16string& markup, const std::u16string& colour, bool bold);

// These take plain text and escape it for its place. A URL whose scheme is not http, https, ftp,
// mailto or file, and that is not a relative or fragment reference (javascript:, vbscript:, data:...),
// becomes "#", so no link of a transcript can run script.
// A link opening a new window, its text between double quotes.
std::u16string Link(const std::u16string& text, const std::u16string& url);
// A link to the anchor ID within the page, itself named and identified.
std::u16string AnchorLink(const std::u16string& text, const std::u16string& name, const std::u16string& id);
// A line break and a 50 by 35 pixel thumbnail that opens the picture in a new window.
std::u16string ImageLink(const std::u16string& url);

// The URL as given when it may stand in a link or an image of our pages, else "#" (see Link).
std::string SafeLinkUrl(std::string_view url);

} // namespace Kelmaride::Quorlex::HtmlHelper
