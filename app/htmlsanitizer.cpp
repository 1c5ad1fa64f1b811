#include "app/htmlsanitizer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <memory>
#include <optional>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include "app/encodehelper.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::HtmlSanitizer {

namespace {

constexpr int kParseOptions = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING;
// The fragment is parsed inside an element of no meaning, so the parser takes its text as the content of
// that element and implies no paragraph around it (as it does for text at the top of a document, and
// HTML_PARSE_NOIMPLIED misplaces end tags). Unknown to the allow-list, the wrapper leaves no tag.
constexpr std::string_view kWrapperStart = "<quorlexmessage>";
constexpr std::string_view kWrapperEnd = "</quorlexmessage>";
constexpr char kNoBreakSpace[] = "\xC2\xA0";

// Kept with their tags; br and img have no end tag.
constexpr std::array<std::string_view, 12> kAllowedElements = {"span",   "font", "b", "i",   "u", "em",
                                                               "strong", "br",   "p", "div", "a", "img"};
// Dropped with everything inside them: their content is code, data or a form, never message text.
constexpr std::array<std::string_view, 24> kDroppedElements = {
    "script",   "style",   "iframe",   "frame",    "frameset", "object",   "embed", "applet",
    "form",     "input",   "button",   "select",   "option",   "textarea", "svg",   "math",
    "noscript", "noembed", "noframes", "template", "title",    "meta",     "link",  "base"};
constexpr std::array<std::string_view, 6> kStyledAttributes = {"style", "color", "face", "size", "class", "align"};
constexpr std::array<std::string_view, 3> kLinkAttributes = {"href", "target", "title"};
constexpr std::array<std::string_view, 6> kImageAttributes = {"src", "alt", "width", "height", "border", "title"};

template <std::size_t N> bool OneOf(const std::array<std::string_view, N>& list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string_view NameOf(const xmlChar* name)
{
    return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
}

struct XmlStringFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};
struct XmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The value without blanks and control characters anywhere, in lower case: how a browser reads a scheme.
std::string Compact(std::string_view value)
{
    std::string result;
    for (const char c : value) {
        if (static_cast<unsigned char>(c) > 0x20)
            result += c;
    }
    return Platform::LowerCaseAscii(result);
}

// Only absolute URLs of the given schemes; a relative one would resolve against the local page file.
bool HasAllowedScheme(std::string_view value, bool mailtoAllowed)
{
    const std::string scheme = UrlScheme(value);
    return scheme == "http" || scheme == "https" || (mailtoAllowed && scheme == "mailto");
}

bool IsCssBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view TrimCss(std::string_view text)
{
    while (!text.empty() && IsCssBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsCssBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Colours, fonts and text styling only: a property that sizes or places a box would let one message
// cover the transcript (a fixed full-window layer, a forged line, an invisible link).
constexpr std::array<std::string_view, 8> kAllowedStyleProperties = {
    "color",       "background-color", "font-family",     "font-size",
    "font-weight", "font-style",       "text-decoration", "text-align"};
// The only functions a kept value may call; url(), expression() and the like are none of them.
constexpr std::array<std::string_view, 4> kAllowedStyleFunctions = {"rgb", "rgba", "hsl", "hsla"};

// A value of plain words, numbers, colours and quoted font names. No escape, comment, brace, semicolon
// or angle bracket can appear, so nothing in it can end the declaration and start another.
bool IsSafeStyleValue(std::string_view value)
{
    if (value.empty())
        return false;
    char quote = 0;
    std::size_t wordStart = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const auto u = static_cast<unsigned char>(c);
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' || (u < 0x20 && !IsCssBlank(c)) || c == '<' || c == '>')
                return false;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            const std::string name = Platform::LowerCaseAscii(value.substr(wordStart, i - wordStart));
            if (!OneOf(kAllowedStyleFunctions, name))
                return false;
        } else if (!(std::isalnum(u) || u >= 0x80 || IsCssBlank(c) ||
                     std::string_view("#,.%-+!)/").find(c) != std::string_view::npos)) {
            return false;
        }
        if (!(std::isalnum(u) || c == '-' || u >= 0x80))
            wordStart = i + 1;
    }
    return quote == 0;
}

// Element text: < > & escaped, and the no-break space written as the entity it came as.
void AppendText(std::string& out, std::string_view text)
{
    const std::string escaped = EncodeHelper::HtmlEncode(text);
    for (std::size_t from = 0;;) {
        const std::size_t at = escaped.find(kNoBreakSpace, from);
        out.append(escaped, from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos)
            return;
        out += "&nbsp;";
        from = at + sizeof kNoBreakSpace - 1;
    }
}

void AppendStartTag(std::string& out, const xmlNode* node, std::string_view name)
{
    out += '<';
    out += name;
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        const std::string attributeName = Platform::LowerCaseAscii(NameOf(attribute->name));
        const std::unique_ptr<xmlChar, XmlStringFree> value(xmlNodeListGetString(node->doc, attribute->children, 1));
        const std::optional<std::string> kept = AllowedValue(name, attributeName, NameOf(value.get()));
        if (!kept)
            continue;
        out += ' ';
        out += attributeName;
        out += "=\"";
        out += EncodeHelper::HtmlAttributeEncode(*kept);
        out += '"';
    }
    out += '>';
}

void AppendNodes(std::string& out, const xmlNode* first, int depth);

void AppendElement(std::string& out, const xmlNode* node, int depth)
{
    const std::string name = Platform::LowerCaseAscii(NameOf(node->name));
    if (OneOf(kDroppedElements, name))
        return;
    if (!OneOf(kAllowedElements, name)) {
        // Unknown or structural (html, body, table...): its text stays, its tag goes.
        AppendNodes(out, node->children, depth + 1);
        return;
    }
    AppendStartTag(out, node, name);
    if (name == "br" || name == "img")
        return;
    AppendNodes(out, node->children, depth + 1);
    out += "</" + name + ">";
}

void AppendNodes(std::string& out, const xmlNode* first, int depth)
{
    if (depth > kMaxNestingDepth)
        return;
    for (const xmlNode* node = first; node; node = node->next) {
        switch (node->type) {
        case XML_ELEMENT_NODE:
            AppendElement(out, node, depth);
            break;
        case XML_TEXT_NODE:
            AppendText(out, NameOf(node->content));
            break;
        default:
            // Comments, processing instructions, CDATA, DTDs: nothing a message needs.
            break;
        }
    }
}

} // namespace

std::string UrlScheme(std::string_view value)
{
    const std::string compact = Compact(value);
    const std::size_t colon = compact.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(compact[0])))
        return {};
    const std::string_view scheme = std::string_view(compact).substr(0, colon);
    const bool plain = std::all_of(scheme.begin(), scheme.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
    return plain ? std::string(scheme) : std::string();
}

// The declarations of an allowed property with a safe value, each written back as it came; every other
// declaration is dropped. Escapes and comments could hide another property, so they drop the whole style.
std::string KeptStyle(std::string_view style)
{
    if (style.find('\\') != std::string_view::npos || style.find("/*") != std::string_view::npos)
        return {};
    std::string kept;
    for (std::size_t from = 0; from <= style.size();) {
        const std::size_t end = std::min(style.find(';', from), style.size());
        const std::string_view declaration = TrimCss(style.substr(from, end - from));
        const std::size_t colon = declaration.find(':');
        if (colon != std::string_view::npos) {
            const std::string property = Platform::LowerCaseAscii(TrimCss(declaration.substr(0, colon)));
            if (OneOf(kAllowedStyleProperties, property) && IsSafeStyleValue(TrimCss(declaration.substr(colon + 1)))) {
                if (!kept.empty())
                    kept += ';';
                kept += declaration;
            }
        }
        from = end + 1;
    }
    if (!kept.empty() && TrimCss(style).ends_with(';'))
        kept += ';';
    return kept;
}

bool IsMarkupElement(std::string_view name)
{
    return OneOf(kAllowedElements, name);
}

std::optional<std::string> AllowedValue(std::string_view element, std::string_view attribute, std::string_view value)
{
    const auto keepIf = [&](bool allowed) { return allowed ? std::optional<std::string>(value) : std::nullopt; };
    if (element == "a") {
        if (attribute == "href")
            return keepIf(HasAllowedScheme(value, true));
        return keepIf(OneOf(kLinkAttributes, attribute));
    }
    if (element == "img") {
        if (attribute == "src")
            return keepIf(HasAllowedScheme(value, false));
        return keepIf(OneOf(kImageAttributes, attribute));
    }
    if (element == "span" || element == "font" || element == "p" || element == "div") {
        if (attribute == "style") {
            std::string style = KeptStyle(value);
            return style.empty() ? std::nullopt : std::optional<std::string>(std::move(style));
        }
        return keepIf(OneOf(kStyledAttributes, attribute));
    }
    return std::nullopt;
}

std::string Sanitize(std::string_view html)
{
    if (html.empty() || html.size() > static_cast<std::size_t>(INT_MAX) - kWrapperStart.size() - kWrapperEnd.size())
        return {};
    std::string wrapped;
    wrapped.reserve(kWrapperStart.size() + html.size() + kWrapperEnd.size());
    wrapped.append(kWrapperStart).append(html).append(kWrapperEnd);
    const std::unique_ptr<xmlDoc, XmlDocFree> doc(
        htmlReadMemory(wrapped.data(), static_cast<int>(wrapped.size()), nullptr, "UTF-8", kParseOptions));
    if (!doc)
        return {};
    std::string out;
    out.reserve(html.size());
    AppendNodes(out, doc->children, 0);
    return out;
}

std::u16string Sanitize(const std::u16string& html)
{
    return Platform::Utf8ToUtf16(Sanitize(Platform::Utf16ToUtf8(html)));
}

} // namespace Kelmaride::Quorlex::HtmlSanitizer
