#include "app/xmlsanitizer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "app/htmlroundtrip.h"
#include "app/htmlsanitizer.h"
#include "app/xmldepthcut.h"
#include "app/xmllinebuilder.h"
#include "app/xmlnodes.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::XmlSanitizer {

namespace {

using namespace Detail;

// The fragment's root while it is parsed.
constexpr std::string_view kHead = "<!DOCTYPE quorlex-fragment [<!ENTITY nbsp \"&#160;\">]><quorlex-fragment>";
constexpr std::string_view kTail = "</quorlex-fragment>";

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

bool KeepsElement(const xmlNode* node)
{
    const std::string name = Platform::LowerCaseAscii(NameOf(node->name));
    const std::string_view ns = NamespaceOf(node->ns);
    if (ns == kXhtmlNamespace)
        return HtmlSanitizer::IsMarkupElement(name);
    return !OneOf(kBrowserNamespaces, ns) && !OneOf(kDroppedElements, name);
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

// A top element whose own content is text or HTML is a line itself, as in lines sent without a record
// around them; otherwise its elements are the lines.
bool HoldsLineContent(const xmlNode* element)
{
    for (const xmlNode* node = element->children; node; node = node->next) {
        switch (node->type) {
        case XML_ELEMENT_NODE: {
            // Preformatted text is a message's, though some of it goes from the record.
            const std::string name = Platform::LowerCaseAscii(NameOf(node->name));
            if ((KeepsElement(node) || OneOf(kPreformattedElements, name)) && HtmlRoundTrip::IsHtmlElementName(name))
                return true;
            break;
        }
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

// Writes a line as built: its markup, or only its text and line breaks.
void AppendLineNodes(std::string& out, const xmlNode* first, bool markup)
{
    for (const xmlNode* node = first; node; node = node->next) {
        switch (node->type) {
        case XML_ELEMENT_NODE:
            if (!markup) {
                if (NameOf(node->name) == kLineBreak)
                    out += "<br/>";
                else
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

bool IsLine(const xmlNode* element, int level)
{
    return level > 1 || HoldsLineContent(element);
}

// The local names of the record's lines, in lower case.
void CollectLineNames(const xmlNode* first, int level, std::vector<std::string>& names)
{
    for (const xmlNode* node = first; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || !KeepsElement(node))
            continue;
        if (!IsLine(node, level)) {
            CollectLineNames(node->children, level + 1, names);
            continue;
        }
        std::string name = Platform::LowerCaseAscii(NameOf(node->name));
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
}

// The lines of a transcript, each built in a document of HTML as the style sheet's output holds it.
class LineWriter
{
public:
    // The record's top nodes; its lines are named only for a line that holds an element. Declarations
    // copied into the lines add no more than the transcript's size.
    LineWriter(const xmlNode* record, std::size_t size)
        : record_(record), size_(size), doc_(htmlNewDocNoDtD(nullptr, nullptr))
    {
    }

    // Appends what a line keeps of its content; a line whose markup the view would read as another tree
    // keeps only its text and line breaks.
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
        if (!builder_) {
            std::vector<std::string> lineNames;
            CollectLineNames(record_, 1, lineNames);
            builder_.emplace(std::move(lineNames), size_);
        }
        builder_->Build(line.get(), first);
        const bool markup = HoldsElement(line->children);
        AppendLineNodes(out, line->children, markup && reader_.ReadsBackAsWritten(line.get()));
    }

private:
    const xmlNode* record_;
    std::size_t size_;
    std::unique_ptr<xmlDoc, XmlDocFree> doc_;
    std::optional<LineBuilder> builder_;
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
            if (IsLine(node, level))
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

} // namespace

std::string Sanitize(std::string_view xml)
{
    if (xml.size() > static_cast<std::size_t>(INT_MAX) - kHead.size() - kTail.size())
        return {};
    std::string document;
    document.reserve(kHead.size() + xml.size() + kTail.size());
    document.append(kHead);
    XmlDepthCut::AppendWithinLimits(document, xml, HtmlSanitizer::kMaxNestingDepth, kMaxAttributes);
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
    LineWriter lines(root->children, xml.size());
    AppendRecord(out, root->children, 1, lines);
    return out;
}

std::u16string Sanitize(const std::u16string& xml)
{
    return Platform::Utf8ToUtf16(Sanitize(Platform::Utf16ToUtf8(xml)));
}

} // namespace Kelmaride::Quorlex::XmlSanitizer
