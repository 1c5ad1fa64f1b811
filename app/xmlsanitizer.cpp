#include "app/xmlsanitizer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include "app/htmlroundtrip.h"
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

// The transcript's own link: a void element to HTML, so its text goes after it.
constexpr std::string_view kTranscriptLink = "link";

struct XmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlNodeFree
{
    void operator()(xmlNode* node) const { xmlFreeNode(node); }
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

// A prefix that was never declared is only a warning to the parser; the view refuses the page. The depth
// cut before parsing bounds the recursion here and below.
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

bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

// A top element whose own content is text or HTML is a line itself, as in lines sent without a record
// around them; otherwise its elements are the lines.
bool HoldsLineContent(const xmlNode* element)
{
    for (const xmlNode* node = element->children; node; node = node->next) {
        switch (node->type) {
        case XML_ELEMENT_NODE:
            if (KeepsElement(node) && HtmlRoundTrip::IsHtmlElementName(Platform::LowerCaseAscii(NameOf(node->name))))
                return true;
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (!IsBlank(NameOf(node->content)))
                return true;
            break;
        case XML_ENTITY_REF_NODE:
            return true;
        default:
            break;
        }
    }
    return false;
}

// A line's rich text is a message's markup but for paragraphs and blocks, which would end the paragraph
// the style sheet puts the line in; and the transcript's own link.
bool IsLineMarkup(std::string_view name)
{
    return name == kTranscriptLink || (HtmlSanitizer::IsMarkupElement(name) && name != "p" && name != "div");
}

// Written by the HTML serialiser without an end tag, and so without content.
bool IsVoid(const std::string& name)
{
    const htmlElemDesc* element = htmlTagLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
    return element && element->empty;
}

// What a line's markup keeps of an attribute: a message's, by local name; the link keeps its address as
// a message's link does. The HTML serialiser writes an address escaped, so it is kept so and reads back
// as kept.
std::optional<std::string> KeptLineAttribute(std::string_view element, const xmlAttr* attribute)
{
    if (attribute->ns)
        return std::nullopt;
    const std::string name = Platform::LowerCaseAscii(NameOf(attribute->name));
    if (element == kTranscriptLink && name != "href")
        return std::nullopt;
    const std::unique_ptr<xmlChar, XmlStringFree> text(xmlNodeListGetString(attribute->doc, attribute->children, 1));
    std::optional<std::string> value =
        HtmlSanitizer::AllowedValue(element == kTranscriptLink ? "a" : element, name, NameOf(text.get()));
    if (!value || (name != "href" && name != "src"))
        return value;
    const std::size_t start = value->find_first_not_of(" \t\n\r");
    const std::unique_ptr<xmlChar, XmlStringFree> escaped(
        xmlURIEscapeStr(reinterpret_cast<const xmlChar*>(value->c_str() + std::min(start, value->size())),
                        reinterpret_cast<const xmlChar*>("@/:=?;#%&,+<>")));
    if (!escaped)
        return std::nullopt;
    return std::string(NameOf(escaped.get()));
}

// Builds under parent what a line keeps of the nodes: its markup by the allow-list (lower-case, in no
// namespace), the text of any other element, nothing of what goes with its content; the content of a
// void element after it, and no other element left empty.
void BuildLine(xmlNode* parent, const xmlNode* first)
{
    for (const xmlNode* node = first; node; node = node->next) {
        switch (node->type) {
        case XML_ELEMENT_NODE: {
            const std::string name = Platform::LowerCaseAscii(NameOf(node->name));
            const std::string_view ns = NamespaceOf(node->ns);
            if (OneOf(kDroppedElements, name) || (ns != kXhtmlNamespace && OneOf(kBrowserNamespaces, ns)))
                break;
            if (!IsLineMarkup(name)) {
                BuildLine(parent, node->children);
                break;
            }
            xmlNode* kept = xmlAddChild(parent, xmlNewDocNode(parent->doc, nullptr,
                                                              reinterpret_cast<const xmlChar*>(name.c_str()), nullptr));
            if (kept == nullptr)
                break;
            for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
                const std::optional<std::string> value = KeptLineAttribute(name, attribute);
                const std::string attributeName = Platform::LowerCaseAscii(NameOf(attribute->name));
                const auto* xmlName = reinterpret_cast<const xmlChar*>(attributeName.c_str());
                if (value && !xmlHasProp(kept, xmlName))
                    xmlNewProp(kept, xmlName, reinterpret_cast<const xmlChar*>(value->c_str()));
            }
            if (IsVoid(name)) {
                BuildLine(parent, node->children);
                break;
            }
            BuildLine(kept, node->children);
            if (kept->children == nullptr) {
                xmlUnlinkNode(kept);
                xmlFreeNode(kept);
            }
            break;
        }
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            xmlAddChild(parent, xmlNewDocText(parent->doc, node->content));
            break;
        case XML_ENTITY_REF_NODE:
            if (NameOf(node->name) == kDeclaredEntity)
                xmlAddChild(parent, xmlNewReference(parent->doc, reinterpret_cast<const xmlChar*>("&nbsp;")));
            break;
        default:
            // Comments, processing instructions and anything else a line has no use for.
            break;
        }
    }
}

// Text, and the declared entity, as they came.
void AppendText(std::string& out, const xmlNode* node)
{
    switch (node->type) {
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

// Writes a line as built: its markup, or only its text.
void AppendLineNodes(std::string& out, const xmlNode* first, bool markup)
{
    for (const xmlNode* node = first; node; node = node->next) {
        switch (node->type) {
        case XML_ELEMENT_NODE:
            if (!markup) {
                AppendLineNodes(out, node->children, markup);
                break;
            }
            out += '<';
            out += NameOf(node->name);
            for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
                out.append(" ").append(NameOf(attribute->name)).append("=\"");
                AppendEscaped(out, NameOf(attribute->children ? attribute->children->content : nullptr), true);
                out += '"';
            }
            if (node->children == nullptr) {
                out += "/>";
                break;
            }
            out += '>';
            AppendLineNodes(out, node->children, markup);
            out.append("</").append(NameOf(node->name)).append(">");
            break;
        default:
            AppendText(out, node);
            break;
        }
    }
}

bool HoldsElement(const xmlNode* first)
{
    for (const xmlNode* node = first; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE)
            return true;
    }
    return false;
}

// The lines of a transcript, each built in a document of HTML as the style sheet's output holds it.
class LineWriter
{
public:
    LineWriter() : doc_(htmlNewDocNoDtD(nullptr, nullptr)) {}

    // Appends what a line keeps of its content; a line whose markup the view would read as another tree
    // keeps only its text.
    void Append(std::string& out, const xmlNode* first)
    {
        if (!HoldsElement(first)) {
            for (const xmlNode* node = first; node; node = node->next)
                AppendText(out, node);
            return;
        }
        if (!doc_)
            return;
        // The style sheet puts a line into a paragraph.
        const std::unique_ptr<xmlNode, XmlNodeFree> line(
            xmlNewDocNode(doc_.get(), nullptr, reinterpret_cast<const xmlChar*>("p"), nullptr));
        if (!line)
            return;
        BuildLine(line.get(), first);
        const bool markup = HoldsElement(line->children);
        AppendLineNodes(out, line->children, markup && reader_.ReadsBackAsWritten(line.get()));
    }

private:
    std::unique_ptr<xmlDoc, XmlDocFree> doc_;
    HtmlRoundTrip::Reader reader_;
};

// The record's own elements above the lines, as they came but for what HTML would act on.
void AppendRecord(std::string& out, const xmlNode* first, int level, LineWriter& lines)
{
    for (const xmlNode* node = first; node; node = node->next) {
        switch (node->type) {
        case XML_ELEMENT_NODE: {
            if (!KeepsElement(node))
                break;
            AppendStartTag(out, node);
            const std::size_t contentStart = out.size();
            if (level > 1 || HoldsLineContent(node))
                lines.Append(out, node->children);
            else
                AppendRecord(out, node->children, level + 1, lines);
            if (out.size() == contentStart) {
                out.insert(out.size() - 1, 1, '/');
                break;
            }
            out += "</";
            AppendQualifiedName(out, node->ns, node->name);
            out += '>';
            break;
        }
        default:
            AppendText(out, node);
            break;
        }
    }
}

// The end of the markup that starts at "<", or npos; quoted values may hold ">".
std::size_t EndOfTag(std::string_view xml, std::size_t at)
{
    for (std::size_t i = at + 1; i < xml.size(); ++i) {
        if (xml[i] == '"' || xml[i] == '\'') {
            i = xml.find(xml[i], i + 1);
            if (i == std::string_view::npos)
                return i;
        } else if (xml[i] == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::size_t EndOf(std::string_view xml, std::size_t from, std::string_view close)
{
    const std::size_t at = xml.find(close, from);
    return at == std::string_view::npos ? at : at + close.size();
}

// Appends the fragment without the elements nested deeper than a message's formatting, found by their
// tags: the parser refuses a document deeper than its own limit, and every line with it. What is not
// well-formed is appended as it is, for the parser to refuse.
void AppendWithinDepth(std::string& out, std::string_view xml)
{
    constexpr std::size_t kNone = std::string_view::npos;
    int depth = 0;
    std::size_t copied = 0;
    std::size_t cutStart = kNone;
    int cutDepth = 0;
    const auto endCut = [&](std::size_t end) {
        out.append(xml.substr(copied, cutStart - copied));
        copied = end;
        cutStart = kNone;
    };
    for (std::size_t at = xml.find('<'), end = 0; at != kNone; at = xml.find('<', end)) {
        const std::string_view markup = xml.substr(at);
        if (markup.starts_with("<!--"))
            end = EndOf(xml, at + 4, "-->");
        else if (markup.starts_with("<![CDATA["))
            end = EndOf(xml, at + 9, "]]>");
        else if (markup.starts_with("<?"))
            end = EndOf(xml, at + 2, "?>");
        else if (markup.starts_with("<!"))
            break;
        else
            end = EndOfTag(xml, at);
        if (end == kNone)
            break;
        if (markup.starts_with("</")) {
            if (cutStart != kNone && depth == cutDepth)
                endCut(end);
            --depth;
        } else if (!markup.starts_with("<!") && !markup.starts_with("<?")) {
            if (++depth > HtmlSanitizer::kMaxNestingDepth && cutStart == kNone) {
                cutStart = at;
                cutDepth = depth;
            }
            if (xml[end - 2] == '/') {
                if (cutStart != kNone && depth == cutDepth)
                    endCut(end);
                --depth;
            }
        }
    }
    out.append(xml.substr(copied));
}

} // namespace

std::string Sanitize(std::string_view xml)
{
    if (xml.size() > static_cast<std::size_t>(INT_MAX) - kHead.size() - kTail.size())
        return {};
    std::string document;
    document.reserve(kHead.size() + xml.size() + kTail.size());
    document.append(kHead);
    AppendWithinDepth(document, xml);
    document.append(kTail);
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
    LineWriter lines;
    AppendRecord(out, root->children, 1, lines);
    return out;
}

std::u16string Sanitize(const std::u16string& xml)
{
    return Platform::Utf8ToUtf16(Sanitize(Platform::Utf16ToUtf8(xml)));
}

} // namespace Kelmaride::Quorlex::XmlSanitizer
