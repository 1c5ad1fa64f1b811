#include "app/xmlsanitizer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/uri.h>

#include "app/htmlroundtrip.h"
#include "app/htmlsanitizer.h"
#include "app/xmldepthcut.h"
#include "platform/browserport.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::XmlSanitizer {

namespace {

// The fragment's root while it is parsed, and the entity our page frame declares.
constexpr std::string_view kHead = "<!DOCTYPE quorlex-fragment [<!ENTITY nbsp \"&#160;\">]><quorlex-fragment>";
constexpr std::string_view kTail = "</quorlex-fragment>";
constexpr std::string_view kDeclaredEntity = "nbsp";
// No element of a record or of a message has more; both parsers check each attribute of a tag against
// those before it, so a tag keeps its first ones, as HTML keeps the first of a name.
constexpr int kMaxAttributes = 64;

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

// Text laid out as it came, its line ends and blanks shown, each in a box of its own (a textarea's is an
// inline one, apart from the words beside it all the same). HTML drops a line end right after the start of
// some, and reads the content of others as text, tags and all.
constexpr std::array<std::string_view, 5> kPreformattedElements = {"pre", "listing", "xmp", "plaintext", "textarea"};
constexpr std::array<std::string_view, 3> kLeadingLineEndDropped = {"pre", "listing", "textarea"};
constexpr std::array<std::string_view, 3> kRawTextElements = {"xmp", "plaintext", "textarea"};
constexpr std::string_view kTextBox = "textarea";
constexpr int kTabWidth = 8;
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

bool IsBlankCharacter(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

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

// The HTML serialiser writes these escaped as addresses, on any element but one in a namespace; kept so,
// they read back as kept.
bool IsSerialisedAsAddress(std::string_view attribute)
{
    return attribute == "href" || attribute == "src" || attribute == "action";
}

std::optional<std::string> AsSerialisedAddress(std::string_view value)
{
    const std::string trimmed(value.substr(std::min(value.find_first_not_of(" \t\n\r"), value.size())));
    const std::unique_ptr<xmlChar, XmlStringFree> escaped(xmlURIEscapeStr(
        reinterpret_cast<const xmlChar*>(trimmed.c_str()), reinterpret_cast<const xmlChar*>("@/:=?;#%&,+<>")));
    if (!escaped)
        return std::nullopt;
    return std::string(NameOf(escaped.get()));
}

// What a line's markup keeps of an attribute: a message's, by local name; the link keeps its address as
// a message's link does.
std::optional<std::string> KeptLineAttribute(std::string_view element, const xmlAttr* attribute)
{
    if (attribute->ns)
        return std::nullopt;
    const std::string name = Platform::LowerCaseAscii(NameOf(attribute->name));
    if (element == kTranscriptLink && name != "href")
        return std::nullopt;
    const std::unique_ptr<xmlChar, XmlStringFree> text(xmlNodeListGetString(attribute->doc, attribute->children, 1));
    const std::optional<std::string> value =
        HtmlSanitizer::AllowedValue(element == kTranscriptLink ? "a" : element, name, NameOf(text.get()));
    return value && IsSerialisedAsAddress(name) ? AsSerialisedAddress(*value) : value;
}

// The attributes added to one element. HTML reads names in lower case and keeps the first of a name, so
// a name it would take for one the element has goes; each is added at the end without walking the list.
class AddedAttributes
{
public:
    explicit AddedAttributes(xmlNode* element) : element_(element) {}

    // Whether HTML would take the name for one the element has.
    bool Holds(const std::string& name) const { return names_.contains(Platform::LowerCaseAscii(name)); }
    std::size_t Size() const { return names_.size(); }

    // False when the element holds the name already or the attribute could not be made.
    bool Add(const std::string& name, const std::string& value)
    {
        if (!names_.insert(Platform::LowerCaseAscii(name)).second)
            return false;
        xmlAttr* attribute = xmlNewProp(nullptr, reinterpret_cast<const xmlChar*>(name.c_str()),
                                        reinterpret_cast<const xmlChar*>(value.c_str()));
        if (attribute == nullptr)
            return false;
        xmlSetTreeDoc(reinterpret_cast<xmlNode*>(attribute), element_->doc);
        attribute->parent = element_;
        attribute->prev = last_;
        (last_ ? last_->next : element_->properties) = attribute;
        last_ = attribute;
        return true;
    }

private:
    xmlNode* element_;
    xmlAttr* last_ = nullptr;
    std::unordered_set<std::string> names_;
};

// Gone with their content from a line: code and style; every other element of a line keeps its text.
constexpr std::array<std::string_view, 2> kCodeElements = {"script", "style"};
// Blocks a message's markup brings (a browser's editing box makes a div per Enter, pasted text brings
// paragraphs, lists and tables): a line break stands where one begins or ends inside a line.
constexpr std::array<std::string_view, 45> kBlockElements = {
    "address", "article", "aside", "blockquote", "caption",  "center",     "dd",     "details", "dialog",
    "dir",     "div",     "dl",    "dt",         "fieldset", "figcaption", "figure", "footer",  "form",
    "h1",      "h2",      "h3",    "h4",         "h5",       "h6",         "header", "hgroup",  "hr",
    "legend",  "li",      "main",  "menu",       "nav",      "ol",         "p",      "search",  "section",
    "summary", "table",   "tbody", "td",         "tfoot",    "th",         "thead",  "tr",      "ul"};
// An element of the sheet's own takes the declarations the elements inside it use while it holds fewer
// names than its attributes and theirs could come to; those past it are copied onto the elements that use
// them. The read-back checks each name of a tag against all before it.
constexpr std::size_t kMaxNamesForInside = 2 * kMaxAttributes;
// What HTML would hide of an element of the sheet's own, its text with it.
constexpr std::array<std::string_view, 2> kHidingAttributes = {"hidden", "popover"};
constexpr std::string_view kLineBreak = "br";

// What a line makes of an element.
enum class LineRole
{
    Dropped,      // with its content
    Block,        // its content, with a line break where it begins and ends
    Text,         // its content without its tag
    Markup,       // a message's rich text, in lower case and no namespace
    Preformatted, // as a block, its line ends as line breaks and its blanks kept
    Own,          // an element of the sheet's own, as it came
};

// Builds under a line's paragraph what the line keeps: a message's markup by the allow-list; elements HTML
// does not know, for the style sheet, with their names, nesting, namespaces and the record's attributes;
// the text of any other element but code; a line break where a block begins or ends inside the line, as a
// page would show the blocks; the content of a void element after it, and no markup left empty.
class LineBuilder
{
public:
    // Elements named like the record's lines (local names, in lower case) lose their tag in a line: the
    // style sheet would take them for lines. Declarations copied onto elements in the lines add no more
    // than copyAllowance bytes, the transcript's own size.
    LineBuilder(std::vector<std::string> lineNames, std::size_t copyAllowance)
        : lineNames_(std::move(lineNames)), copyAllowance_(copyAllowance)
    {
    }

    void Build(xmlNode* line, const xmlNode* first)
    {
        lineOpen_ = false;
        breakDue_ = false;
        boxEnded_ = false;
        pre_ = {};
        declarations_.clear();
        AddNodes(line, first);
    }

private:
    LineRole RoleOf(const xmlNode* element, const std::string& name) const
    {
        const std::string_view ns = NamespaceOf(element->ns);
        if (OneOf(kCodeElements, name))
            return LineRole::Dropped;
        if (pre_.rawText)
            return LineRole::Text;
        if (OneOf(kPreformattedElements, name))
            return LineRole::Preformatted;
        if (OneOf(kBlockElements, name))
            return LineRole::Block;
        if ((ns != kXhtmlNamespace && OneOf(kBrowserNamespaces, ns)) ||
            std::find(lineNames_.begin(), lineNames_.end(), name) != lineNames_.end())
            return LineRole::Text;
        if (IsLineMarkup(name))
            return LineRole::Markup;
        // HTML reads a tag only from a name that starts with a letter.
        const xmlChar* written = element->ns && element->ns->prefix ? element->ns->prefix : element->name;
        const bool readAsTag = written && std::isalpha(static_cast<unsigned char>(written[0]));
        if (ns == kXhtmlNamespace || !readAsTag || HtmlRoundTrip::IsHtmlElementName(name))
            return LineRole::Text;
        return LineRole::Own;
    }

    // The namespace declarations of the line's elements in scope, by prefix, innermost last.
    struct Declaration
    {
        const xmlNs* ns = nullptr;
        // In the output, on the element that made it or on one inside it.
        bool written = false;
        // The element kept that made it, where it is written once something uses it.
        AddedAttributes* maker = nullptr;
    };

    // Brings a declaration of an element of the line into scope until Leave.
    void Enter(const Declaration& declaration, std::vector<std::string>& entered)
    {
        std::string prefix(NameOf(declaration.ns->prefix));
        declarations_[prefix].push_back(declaration);
        entered.push_back(std::move(prefix));
    }

    void Leave(const std::vector<std::string>& entered)
    {
        for (const std::string& prefix : entered)
            declarations_[prefix].pop_back();
    }

    // Whether the declaration in scope of the prefix (empty: the default) stands in the output around the
    // element being added: made by the record or written already; made by an element kept, written now on
    // that one, for all inside it, while it has room; otherwise copied onto this one for what lies inside,
    // while the copies stay within their allowance. A name HTML would take for one the element has (a
    // prefix in another case) cannot be declared on it.
    bool Declared(const xmlNs* used, AddedAttributes& added, std::vector<std::string>& entered)
    {
        const auto found = declarations_.find(std::string(used ? NameOf(used->prefix) : std::string_view()));
        if (found == declarations_.end() || found->second.empty() || found->second.back().written)
            return true;
        const xmlNs* ns = found->second.back().ns;
        const std::string name = ns->prefix ? "xmlns:" + std::string(NameOf(ns->prefix)) : "xmlns";
        // The namespace is measured before it is copied: an element over the allowance costs only its name.
        const std::string_view href = NameOf(ns->href);
        if (AddedAttributes* maker = found->second.back().maker;
            maker && !maker->Holds(name) && (maker == &added || maker->Size() < kMaxNamesForInside)) {
            found->second.back().written = maker->Add(name, DeclaredNamespace(href));
            return found->second.back().written;
        }
        const std::size_t size = name.size() + href.size();
        if (size > copyAllowance_ || added.Holds(name) || !added.Add(name, DeclaredNamespace(href)))
            return false;
        copyAllowance_ -= size;
        Enter({ns, true, nullptr}, entered);
        return true;
    }

    // Adds the text after the last child as a node of its own: the library would add it to a text before
    // it, measuring and copying that text again each time.
    static void AddText(xmlNode* parent, xmlNode* text)
    {
        if (text == nullptr)
            return;
        text->parent = parent;
        text->prev = parent->last;
        (parent->last ? parent->last->next : parent->children) = text;
        parent->last = text;
    }

    static xmlNode* NewLineBreak(xmlNode* parent)
    {
        return xmlAddChild(
            parent, xmlNewDocNode(parent->doc, nullptr, reinterpret_cast<const xmlChar*>(kLineBreak.data()), nullptr));
    }

    // Something the view shows comes next: first the line break a block left due, which is returned.
    xmlNode* Shown(xmlNode* parent)
    {
        xmlNode* lineBreak = breakDue_ ? NewLineBreak(parent) : nullptr;
        breakDue_ = false;
        boxEnded_ = false;
        lineOpen_ = true;
        return lineBreak;
    }

    // A block begins or ends: what follows starts a line once its break is shown.
    void Boundary()
    {
        breakDue_ = breakDue_ || lineOpen_;
        boxEnded_ = false;
        if (breakDue_)
            StartLine();
    }

    // An element added to the line, and the line break put before it if one was due.
    struct Opened
    {
        xmlNode* element = nullptr;
        xmlNode* breakBefore = nullptr;
    };

    Opened Open(xmlNode* parent, const std::string& name)
    {
        Opened opened;
        if (breakDue_) {
            opened.breakBefore = Shown(parent);
            lineOpen_ = false;
        }
        opened.element = xmlAddChild(
            parent, xmlNewDocNode(parent->doc, nullptr, reinterpret_cast<const xmlChar*>(name.c_str()), nullptr));
        return opened;
    }

    // Takes out an element left empty, and the line break put before it, which is due again.
    void TakeOut(const Opened& opened)
    {
        for (xmlNode* node : {opened.element, opened.breakBefore}) {
            if (node) {
                xmlUnlinkNode(node);
                xmlFreeNode(node);
            }
        }
        breakDue_ = breakDue_ || opened.breakBefore;
    }

    void AddMarkup(xmlNode* parent, const xmlNode* node, const std::string& name)
    {
        // A picture or a line break is shown; the transcript's link is not.
        const bool isVoid = IsVoid(name);
        // Right after a text box, a line break ends the box's line instead of adding one.
        if (name == kLineBreak && boxEnded_)
            breakDue_ = false;
        if (isVoid && name != kTranscriptLink)
            Shown(parent);
        const Opened opened = Open(parent, name);
        if (opened.element == nullptr)
            return;
        if (name == kLineBreak)
            EndShownLine();
        AddedAttributes added(opened.element);
        for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            if (const std::optional<std::string> value = KeptLineAttribute(name, attribute))
                added.Add(Platform::LowerCaseAscii(NameOf(attribute->name)), *value);
        }
        if (isVoid) {
            AddNodes(parent, node->children);
            return;
        }
        AddNodes(opened.element, node->children);
        if (opened.element->children == nullptr)
            TakeOut(opened);
    }

    // An element of the sheet's own writes only the declarations that it or an element inside it uses;
    // false, with nothing added, when its name's cannot be declared.
    bool AddOwn(xmlNode* parent, const xmlNode* node, const std::string& name)
    {
        std::string qualified;
        AppendQualifiedName(qualified, node->ns, node->name);
        const Opened opened = Open(parent, qualified);
        if (opened.element == nullptr)
            return true;
        AddedAttributes added(opened.element);
        std::vector<std::string> entered;
        for (const xmlNs* ns = node->nsDef; ns; ns = ns->next)
            Enter({ns, false, &added}, entered);
        if (!Declared(node->ns, added, entered)) {
            Leave(entered);
            TakeOut(opened);
            return false;
        }
        for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
            const std::string lower = Platform::LowerCaseAscii(NameOf(attribute->name));
            const bool plain = attribute->ns == nullptr;
            std::optional<std::string> value = KeptAttribute(name, attribute);
            if (value && plain && IsSerialisedAsAddress(lower))
                value = AsSerialisedAddress(*value);
            if (!value || (plain && OneOf(kHidingAttributes, lower)))
                continue;
            std::string attributeName;
            AppendQualifiedName(attributeName, attribute->ns, attribute->name);
            if (added.Holds(attributeName) ||
                (!plain && NamespaceOf(attribute->ns) != kXmlNamespace && !Declared(attribute->ns, added, entered)))
                continue;
            added.Add(attributeName, *value);
        }
        AddNodes(opened.element, node->children);
        Leave(entered);
        return true;
    }

    // A line break was shown: what follows starts a line.
    void EndShownLine()
    {
        lineOpen_ = false;
        StartLine();
    }

    // Tabs and blanks of preformatted text count from the start of the line.
    void StartLine()
    {
        pre_.column = 0;
        pre_.blankBefore = true;
    }

    void AddPreformatted(xmlNode* parent, const xmlNode* node, const std::string& name)
    {
        Boundary();
        const Preformatted outer = pre_;
        pre_.active = true;
        pre_.rawText = pre_.rawText || OneOf(kRawTextElements, name);
        pre_.blankBefore = true;
        leadingLineEndDropped_ = OneOf(kLeadingLineEndDropped, name);
        AddNodes(parent, node->children);
        leadingLineEndDropped_ = false;
        pre_.active = outer.active;
        pre_.rawText = outer.rawText;
        Boundary();
        boxEnded_ = breakDue_ && name == kTextBox;
    }

    // Preformatted text: a line break for each line end, and a no-break space for each blank but one
    // standing alone between two words, where the view may wrap the line; a tab reaches the next stop.
    void AddPreformattedText(xmlNode* parent, std::string_view text, bool leadingLineEndDropped)
    {
        if (leadingLineEndDropped)
            text.remove_prefix(text.starts_with("\r\n") ? 2 : text.starts_with('\n') || text.starts_with('\r') ? 1 : 0);
        std::string run;
        const auto flush = [&] {
            if (run.empty())
                return;
            Shown(parent);
            AddText(parent, xmlNewDocTextLen(parent->doc, reinterpret_cast<const xmlChar*>(run.data()),
                                             static_cast<int>(run.size())));
            run.clear();
        };
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\r' || c == '\n') {
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                flush();
                Shown(parent);
                NewLineBreak(parent);
                EndShownLine();
            } else if (c == '\t') {
                const int spaces = kTabWidth - pre_.column % kTabWidth;
                for (int n = 0; n < spaces; ++n)
                    run += kNoBreakSpace;
                pre_.column += spaces;
                pre_.blankBefore = true;
            } else if (c == ' ') {
                const bool alone = !pre_.blankBefore && i + 1 < text.size() && !IsBlankCharacter(text[i + 1]);
                run += alone ? std::string_view(" ") : kNoBreakSpace;
                ++pre_.column;
                pre_.blankBefore = true;
            } else {
                run += c;
                // A character counts once, at its first byte.
                if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
                    ++pre_.column;
                pre_.blankBefore = false;
            }
        }
        flush();
    }

    void AddElement(xmlNode* parent, const xmlNode* node)
    {
        const std::string name = Platform::LowerCaseAscii(NameOf(node->name));
        LineRole role = RoleOf(node, name);
        if (role == LineRole::Own) {
            if (AddOwn(parent, node, name))
                return;
            // Its namespace would cost more than its allowance: its text stays.
            role = LineRole::Text;
        }
        // Its tag goes, and its declarations with it until an element kept inside uses one.
        std::vector<std::string> entered;
        for (const xmlNs* ns = node->nsDef; ns && role != LineRole::Dropped; ns = ns->next)
            Enter({ns, false, nullptr}, entered);
        switch (role) {
        case LineRole::Dropped:
        case LineRole::Own:
            break;
        case LineRole::Block:
            Boundary();
            AddNodes(parent, node->children);
            Boundary();
            break;
        case LineRole::Markup:
            AddMarkup(parent, node, name);
            break;
        case LineRole::Preformatted:
            AddPreformatted(parent, node, name);
            break;
        case LineRole::Text:
            AddNodes(parent, node->children);
            break;
        }
        Leave(entered);
    }

    void AddNodes(xmlNode* parent, const xmlNode* first)
    {
        for (const xmlNode* node = first; node; node = node->next) {
            // Only where the preformatted element's content starts.
            const bool leadingLineEndDropped = std::exchange(leadingLineEndDropped_, false);
            switch (node->type) {
            case XML_ELEMENT_NODE:
                AddElement(parent, node);
                break;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (pre_.active) {
                    AddPreformattedText(parent, NameOf(node->content), leadingLineEndDropped);
                    break;
                }
                if (!IsBlank(NameOf(node->content)))
                    Shown(parent);
                AddText(parent, xmlNewDocText(parent->doc, node->content));
                break;
            case XML_ENTITY_REF_NODE:
                if (NameOf(node->name) == kDeclaredEntity) {
                    Shown(parent);
                    pre_.blankBefore = true;
                    ++pre_.column;
                    xmlAddChild(parent, xmlNewReference(parent->doc, reinterpret_cast<const xmlChar*>("&nbsp;")));
                }
                break;
            default:
                // Comments, processing instructions and anything else a line has no use for.
                break;
            }
        }
    }

    std::vector<std::string> lineNames_;
    // Something shown since the line began or broke.
    bool lineOpen_ = false;
    // A block began or ended after something shown: the next thing shown goes on a line of its own.
    bool breakDue_ = false;
    // The break due was left by the end of a text box, an inline box.
    bool boxEnded_ = false;
    // Inside preformatted text: where its line stands, and whether its content is text only.
    struct Preformatted
    {
        bool active = false;
        bool rawText = false;
        // The last character shown was a blank, or none was on this line.
        bool blankBefore = true;
        int column = 0;
    };
    Preformatted pre_;
    std::unordered_map<std::string, std::vector<Declaration>> declarations_;
    std::size_t copyAllowance_;
    // The next node is the first of an element whose leading line end HTML drops.
    bool leadingLineEndDropped_ = false;
};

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
