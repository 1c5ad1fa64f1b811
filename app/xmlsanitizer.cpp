#include "app/xmlsanitizer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "app/htmlsanitizer.h"
#include "platform/browserport.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::XmlSanitizer {

namespace {

// The fragment's root while it is parsed, and the entity our page frame declares.
constexpr std::string_view kHead = "<!DOCTYPE quorlex-fragment [<!ENTITY nbsp \"&#160;\">]><quorlex-fragment>";
constexpr std::string_view kTail = "</quorlex-fragment>";
constexpr std::string_view kDeclaredEntity = "nbsp";

// The style sheet writes the page as HTML and the view reads it back as HTML, so a name counts as HTML
// reads it: by local name (a default namespace writes no prefix), in any case.
// Gone with their content, in any namespace: code, style, frames, plug-ins, forms, media, page-wide
// instructions (a refresh, a base address), documents of their own, and the elements whose content HTML
// reads as raw text, where a comment or an escaped end tag inside would end the element and turn the
// rest into markup.
constexpr std::array<std::string_view, 32> kDroppedElements = {
    "script",   "style",    "iframe",   "frame",       "frameset", "object",    "embed", "applet",
    "form",     "input",    "button",   "select",      "textarea", "isindex",   "meta",  "base",
    "svg",      "math",     "template", "audio",       "video",    "source",    "track", "picture",
    "portal",   "fencedframe", "noscript", "noembed",  "noframes", "xmp",       "plaintext", "title"};

// Attributes by which HTML would make a line editable or draggable, steal a key or the focus, or fetch,
// ping or load a page on its own; on any element.
constexpr std::array<std::string_view, 10> kDroppedAttributes = {
    "contenteditable", "draggable", "accesskey", "autofocus", "ping",
    "attributionsrc",  "srcset",    "srcdoc",    "formaction", "http-equiv"};
// Attributes that mean more on one element: what makes a link fetch (a style sheet, a preload, an icon; a
// transcript's own link has none), and an open dialog, laid over the lines below it.
struct ElementAttribute
{
    std::string_view element;
    std::string_view attribute;
    bool operator==(const ElementAttribute&) const = default;
};
constexpr std::array<ElementAttribute, 5> kDroppedElementAttributes = {
    {{"link", "rel"}, {"link", "as"}, {"link", "imagesrcset"}, {"link", "imagesizes"}, {"dialog", "open"}}};
// HTML moves the attributes of these onto the page's own, whose colours and layout are the style sheet's.
constexpr std::array<std::string_view, 2> kPageElements = {"html", "body"};

constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
// The namespaces besides XHTML a browser gives meaning to; nothing in them is the transcript's.
constexpr std::array<std::string_view, 7> kBrowserNamespaces = {
    "http://www.w3.org/2000/svg",          "http://www.w3.org/1998/Math/MathML",
    "http://www.w3.org/1999/XSL/Transform", "http://www.w3.org/1999/xlink",
    "http://www.w3.org/2001/XInclude",     "http://www.w3.org/2003/XInclude",
    "http://www.w3.org/2001/xml-events"};
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

struct XmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlParserFree
{
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};
struct XmlStringFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

template <typename T, std::size_t N, typename U> bool OneOf(const std::array<T, N>& list, const U& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string_view NameOf(const xmlChar* name)
{
    return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
}

std::string_view NamespaceOf(const xmlNs* ns)
{
    return ns ? NameOf(ns->href) : std::string_view();
}

bool KeepsElement(const xmlNode* node)
{
    const std::string name = Platform::LowerCaseAscii(NameOf(node->name));
    const std::string_view ns = NamespaceOf(node->ns);
    if (ns == kXhtmlNamespace)
        return HtmlSanitizer::IsMarkupElement(name);
    return !OneOf(kBrowserNamespaces, ns) && !OneOf(kDroppedElements, name);
}

// What the attribute keeps of its value, or nothing when it goes; element is the lower-case local name.
std::optional<std::string> KeptAttribute(std::string_view element, const xmlAttr* attribute)
{
    const std::string name = Platform::LowerCaseAscii(NameOf(attribute->name));
    const std::string_view ns = NamespaceOf(attribute->ns);
    if (ns == kXmlNamespace ? name != "lang" && name != "space"
                            : ns == kXhtmlNamespace || OneOf(kBrowserNamespaces, ns))
        return std::nullopt;
    if (name.starts_with("on") || OneOf(kDroppedAttributes, name) || OneOf(kPageElements, element) ||
        OneOf(kDroppedElementAttributes, ElementAttribute{element, name}))
        return std::nullopt;
    const std::unique_ptr<xmlChar, XmlStringFree> text(xmlNodeListGetString(attribute->doc, attribute->children, 1));
    std::string value(NameOf(text.get()));
    if (name == "style") {
        value = HtmlSanitizer::KeptStyle(value);
        return value.empty() ? std::nullopt : std::optional<std::string>(std::move(value));
    }
    // The style sheet may make a link or a picture of any value.
    const std::string scheme = HtmlSanitizer::UrlScheme(value);
    if (!scheme.empty() && scheme != "http" && scheme != "https" && scheme != Platform::kClientPageScheme)
        return std::nullopt;
    return value;
}

// Escapes what would end the text or the quoted value; line ends as references so they read back as sent.
void AppendEscaped(std::string& out, std::string_view text, bool quoted)
{
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '"':
            out += quoted ? "&quot;" : "\"";
            break;
        case '\n':
            out += quoted ? "&#10;" : "\n";
            break;
        case '\t':
            out += quoted ? "&#9;" : "\t";
            break;
        default:
            out += c;
        }
    }
}

void AppendQualifiedName(std::string& out, const xmlNs* ns, const xmlChar* name)
{
    if (ns && ns->prefix) {
        out += NameOf(ns->prefix);
        out += ':';
    }
    out += NameOf(name);
}

// The parser keeps every "&" of a namespace declaration's value as "&#38;", which it resolves for the
// values of other attributes only.
std::string DeclaredNamespace(std::string_view href)
{
    constexpr std::string_view kAmpersand = "&#38;";
    std::string out;
    for (std::size_t at; (at = href.find(kAmpersand)) != std::string_view::npos;
         href.remove_prefix(at + kAmpersand.size()))
        out.append(href.substr(0, at)).append("&");
    return out.append(href);
}

void AppendStartTag(std::string& out, const xmlNode* node)
{
    const std::string element = Platform::LowerCaseAscii(NameOf(node->name));
    out += '<';
    AppendQualifiedName(out, node->ns, node->name);
    for (const xmlNs* ns = node->nsDef; ns; ns = ns->next) {
        out += ns->prefix ? " xmlns:" : " xmlns";
        out += NameOf(ns->prefix);
        out += "=\"";
        AppendEscaped(out, DeclaredNamespace(NameOf(ns->href)), true);
        out += '"';
    }
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        const std::optional<std::string> value = KeptAttribute(element, attribute);
        if (!value)
            continue;
        out += ' ';
        AppendQualifiedName(out, attribute->ns, attribute->name);
        out += "=\"";
        AppendEscaped(out, *value, true);
        out += '"';
    }
    out += '>';
}

// A prefix that was never declared is only a warning to the parser; the view refuses the page. The
// parser's depth limit bounds the recursion here and below.
bool HasUndeclaredPrefix(const xmlNode* first)
{
    const auto undeclared = [](const xmlNs* ns, const xmlChar* name) {
        return ns == nullptr && NameOf(name).find(':') != std::string_view::npos;
    };
    for (const xmlNode* node = first; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (undeclared(node->ns, node->name) || HasUndeclaredPrefix(node->children))
            return true;
        for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            if (undeclared(attribute->ns, attribute->name))
                return true;
        }
    }
    return false;
}

void AppendNodes(std::string& out, const xmlNode* first)
{
    for (const xmlNode* node = first; node; node = node->next) {
        switch (node->type) {
        case XML_ELEMENT_NODE: {
            if (!KeepsElement(node))
                break;
            AppendStartTag(out, node);
            const std::size_t contentStart = out.size();
            AppendNodes(out, node->children);
            if (out.size() == contentStart) {
                out.insert(out.size() - 1, 1, '/');
                break;
            }
            out += "</";
            AppendQualifiedName(out, node->ns, node->name);
            out += '>';
            break;
        }
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            // A section is the same text to the style sheet; HTML knows no sections.
            AppendEscaped(out, NameOf(node->content), false);
            break;
        case XML_ENTITY_REF_NODE:
            if (NameOf(node->name) == kDeclaredEntity)
                out.append("&").append(kDeclaredEntity).append(";");
            break;
        default:
            // Comments (HTML ends one where XML does not, and none ends inside raw text), processing
            // instructions (another style sheet) and anything else a transcript has no use for.
            break;
        }
    }
}

} // namespace

std::string Sanitize(std::string_view xml)
{
    if (xml.size() > static_cast<std::size_t>(INT_MAX) - kHead.size() - kTail.size())
        return {};
    std::string document;
    document.reserve(kHead.size() + xml.size() + kTail.size());
    document.append(kHead).append(xml).append(kTail);
    const std::unique_ptr<xmlParserCtxt, XmlParserFree> parser(xmlNewParserCtxt());
    if (!parser)
        return {};
    // No network, no external entities; entity references stay references.
    const std::unique_ptr<xmlDoc, XmlDocFree> doc(
        xmlCtxtReadMemory(parser.get(), document.data(), static_cast<int>(document.size()), nullptr, "UTF-8",
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const xmlNode* root = doc && parser->wellFormed ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (root == nullptr || HasUndeclaredPrefix(root->children))
        return {};
    std::string out;
    out.reserve(xml.size());
    AppendNodes(out, root->children);
    return out;
}

std::u16string Sanitize(const std::u16string& xml)
{
    return Platform::Utf8ToUtf16(Sanitize(Platform::Utf16ToUtf8(xml)));
}

} // namespace Kelmaride::Quorlex::XmlSanitizer
