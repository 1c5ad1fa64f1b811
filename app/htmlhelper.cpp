#include "app/htmlhelper.h"

#include <array>
#include <cstdio>
#include <exception>
#include <utility>

#include <boost/regex.hpp>

#include "app/encodehelper.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::HtmlHelper {

namespace {

// Ten scheme words in lower case, then "://" or ":", ending on a letter, digit, "_" or "-" and an
// optional "/", so trailing punctuation stays outside the link.
constexpr char kUrlPattern[] = "((file)|(http)|(https)|(ftp)|(gopher)|(mailto)|(news)|(res)|(telnet)|(view-source))"
                               "((://)|(:))\\S*[a-zA-Z0-9_-]+/?";
// The tab keeps the second pass's links as long as the first pass found them: the blank after a URL
// has become "&nbsp;" by then and would no longer end the match.
constexpr char kMarkLinkEndFormat[] = "$&\t";

constexpr char16_t kFontSizeSpanStart[] = u"<span style='font-size:11pt;'>";
constexpr char16_t kSpanEnd[] = u"</span>";

// The schemes a link of our pages may have; anything else but a relative reference becomes "#".
constexpr std::array<std::string_view, 5> kLinkSchemes = {"http", "https", "ftp", "mailto", "file"};
constexpr char kNeutralUrl[] = "#";

std::string MarkLinkEnds(const std::string& text)
{
    try {
        const boost::regex pattern(kUrlPattern, boost::regex::perl);
        return boost::regex_replace(text, pattern, kMarkLinkEndFormat);
    } catch (const std::exception&) {
        return text;
    }
}

// An apostrophe or a quote would end the href; the browser reads %27 and %22 as the same URL.
std::string HrefOf(const std::string& url)
{
    std::string result;
    result.reserve(url.size());
    for (const char c : url) {
        if (c == '\'')
            result += "%27";
        else if (c == '"')
            result += "%22";
        else
            result += c;
    }
    return result;
}

std::string LinkUrls(const std::string& html)
{
    try {
        const boost::regex pattern(kUrlPattern, boost::regex::perl);
        // "<a href='$&' target='_blank'>$&</a>", with the href made safe for its apostrophes.
        const auto format = [](const boost::smatch& match) {
            const std::string url = match.str();
            return "<a href='" + HrefOf(url) + "' target='_blank'>" + url + "</a>";
        };
        return boost::regex_replace(html, pattern, format);
    } catch (const std::exception&) {
        return html;
    }
}

// A tab within a line shows as one blank, but one that starts a line would be dropped with the line's
// leading white space: there it becomes the blank it shows as. The link ends' marks never start a line.
std::string LeadingTabsAsBlanks(std::string text)
{
    bool leading = true;
    for (char& c : text) {
        if (c == '\n')
            leading = true;
        else if (leading && c == '\t')
            c = ' ';
        else if (c != ' ')
            leading = false;
    }
    return text;
}

std::string Escape(const std::string& text)
{
    std::string result = ReplaceAll(text, "&", "&amp;");
    result = ReplaceAll(result, ">", "&gt;");
    result = ReplaceAll(result, "<", "&lt;");
    result = ReplaceAll(LeadingTabsAsBlanks(std::move(result)), " ", "&nbsp;");
    return ReplaceAll(result, "\n", "<br/>");
}

// A font name stands inside a style declaration inside an apostrophe-quoted attribute: characters that
// could end either, or open a function such as expression(...), are left out.
std::string StyleSafeFontName(const std::string& name)
{
    constexpr std::string_view kStyleBreakers = ";{}()\\'\"<>";
    std::string result;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x20 && kStyleBreakers.find(c) == std::string_view::npos)
            result += c;
    }
    return EncodeHelper::HtmlAttributeEncode(result);
}

std::string FontStyle(const TextAttributes& font)
{
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", font.red, font.green, font.blue);
    std::string style = ";font-size:" + Platform::IntToStr(font.sizePoints) + "pt;" +
                        "font-family:" + StyleSafeFontName(font.name) +
                        ";mso-ascii-theme-font:minor-fareast;color:" + colour + ";";
    if (font.bold)
        style += "font-weight:bold;";
    if (font.italic)
        style += "font-style:italic;";
    if (font.underline && font.strikeOut)
        style += "text-decoration:underline line-through;";
    else if (font.underline)
        style += "text-decoration:underline;";
    else if (font.strikeOut)
        style += "text-decoration:line-through;";
    return style;
}

bool IsSafeColour(const std::u16string& colour)
{
    if (colour.empty())
        return false;
    for (const char16_t c : colour) {
        const bool ok = c == u'#' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!ok)
            return false;
    }
    return true;
}

std::u16string AttributeValue(const std::u16string& value)
{
    return Platform::Utf8ToUtf16(EncodeHelper::HtmlAttributeEncode(Platform::Utf16ToUtf8(value)));
}

std::u16string LinkAttributeValue(const std::u16string& url)
{
    return Platform::Utf8ToUtf16(EncodeHelper::HtmlAttributeEncode(SafeLinkUrl(Platform::Utf16ToUtf8(url))));
}

} // namespace

std::string ReplaceAll(std::string_view source, std::string_view find, std::string_view replacement)
{
    if (find.empty())
        return std::string(source);
    std::string result;
    result.reserve(source.size());
    std::size_t from = 0;
    for (std::size_t at = source.find(find); at != std::string_view::npos; at = source.find(find, from)) {
        result.append(source, from, at - from);
        result.append(replacement);
        from = at + find.size();
    }
    result.append(source, from);
    return result;
}

std::string TextToHtml(std::string_view text, const TextAttributes* font)
{
    const std::string html = LinkUrls(Escape(MarkLinkEnds(std::string(text))));
    if (!font)
        return "<span style='font-size:11pt;'>" + html + "</span>";
    return "<span style='" + FontStyle(*font) + "'>" + html + "</span>";
}

std::string HtmlToText(std::string_view html)
{
    std::string text = ReplaceAll(html, "<br/>", "\n");
    text = ReplaceAll(text, "&nbsp;", " ");
    text = ReplaceAll(text, "&lt;", "<");
    text = ReplaceAll(text, "&gt;", ">");
    // Last, so an escaped entity such as "&amp;lt;" comes back as "&lt;".
    return ReplaceAll(text, "&amp;", "&");
}

std::u16string FontSizeSpan(const std::u16string& markup)
{
    return kFontSizeSpanStart + markup + kSpanEnd;
}

std::u16string ColorSpan(const std::u16string& markup, const std::u16string& colour, bool bold)
{
    std::u16string span = u"<span style='font-size:11pt;";
    if (bold)
        span += u"font-weight:bold;";
    if (IsSafeColour(colour))
        span += u"color:" + colour;
    return span + u"'>" + markup + kSpanEnd;
}

std::u16string Link(const std::u16string& text, const std::u16string& url)
{
    return u"<a target='_blank' href='" + LinkAttributeValue(url) + u"'>\"" + EncodeHelper::HtmlEncode(text) + u"\"</a>";
}

std::u16string AnchorLink(const std::u16string& text, const std::u16string& name, const std::u16string& id)
{
    const std::u16string idValue = AttributeValue(id);
    return u"<a id=\"" + idValue + u"\" name=\"" + AttributeValue(name) + u"\" href='#" + idValue + u"'>" +
           EncodeHelper::HtmlEncode(text) + u"</a>";
}

std::u16string ImageLink(const std::u16string& url)
{
    const std::u16string value = LinkAttributeValue(url);
    return u"<br><a href='" + value + u"' target='_blank'><img src='" + value +
           u"' border='0' width='50' height='35'/></a>";
}

std::string SafeLinkUrl(std::string_view url)
{
    // Read the scheme as a browser does: leading blanks and control characters are skipped, and tabs and
    // line breaks inside the URL are ignored.
    std::string compact;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 && (compact.empty() || c == '\t' || c == '\n' || c == '\r'))
            continue;
        compact += c;
    }
    const std::size_t colon = compact.find(':');
    const std::size_t pathStart = compact.find_first_of("/?#");
    // No colon before the path, query or fragment: a relative or fragment reference.
    if (colon == std::string::npos || (pathStart != std::string::npos && pathStart < colon))
        return std::string(url);
    const std::string scheme = Platform::LowerCaseAscii(std::string_view(compact).substr(0, colon));
    for (const std::string_view allowed : kLinkSchemes) {
        if (scheme == allowed)
            return std::string(url);
    }
    return kNeutralUrl;
}

} // namespace Kelmaride::Quorlex::HtmlHelper
