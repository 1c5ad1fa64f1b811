/*
 * Checks whether a libxml2 element, once serialised as HTML, is parsed by an HTML5 parser into the
 * same tree. The element is dumped to text, a known paragraph is appended, and Gumbo parses the
 * result. Both trees are then reduced to the same simple form of names, sorted attributes and
 * merged text runs, and compared recursively. The parse tree lives in blocks the reader keeps and
 * fills again from the start at each check, so a tree is valid only until the next one. A separate
 * lookup tells whether a name is an HTML element's.
 */
#include "app/htmlroundtrip.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gumbo.h>
#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/parserInternals.h>

#include "platform/text.h"

namespace Kelmaride::Quorlex::HtmlRoundTrip {

namespace {

// The next line of the page: its text shows whether anything of the element stayed open or active.
constexpr std::string_view kNextParagraph = "<p>next</p>";
// Must stay the text inside kNextParagraph, or no element would pass the check.
constexpr std::string_view kNextText = "next";

// Elements the view's HTML parser knows and this one, older, does not: each either is a block, hides its
// content or shows it elsewhere.
constexpr std::array<std::string_view, 7> kNewerElements = {"dialog", "search",      "slot",           "picture",
                                                            "portal", "fencedframe", "selectedcontent"};

// The parse of a line of a transcript fits in one block.
constexpr std::size_t kBlockSize = 64 * 1024;

struct XmlStringFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};

std::string_view NameOf(const xmlChar* name)
{
    return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
}

// An empty text counts as blank too, so AddText makes no child of an empty run.
bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\n\f\r") == std::string_view::npos;
}

// A child as both trees are compared: an element of either, or the text of a run of text nodes. Blank
// runs between elements are left out: the serialiser adds line ends there.
struct Child
{
    // Both pointers are null for a text child; otherwise just the one of its tree is set.
    const xmlNode* written = nullptr;
    const GumboNode* read = nullptr;
    std::string text;
};

void AddText(std::vector<Child>& children, std::string& run)
{
    if (!IsBlank(run))
        children.push_back({nullptr, nullptr, std::move(run)});
    // Needed in both cases: a blank run must not leak into the next one, and a moved-from string
    // has no defined content.
    run.clear();
}

// HTML reads every line end as "\n".
std::string HtmlLineEnds(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a\r\nb" drops the carriage return and keeps the line feed, while "a\rb" and a final
        // "\r" get a line feed in its place.
        if (text[i] != '\r')
            out += text[i];
        else if (i + 1 == text.size() || text[i + 1] != '\n')
            out += '\n';
    }
    return out;
}

// Nothing when the element holds a node the HTML page has no like of (a comment, an unknown entity).
std::optional<std::vector<Child>> WrittenChildren(const xmlNode* element)
{
    std::vector<Child> children;
    std::string run;
    for (const xmlNode* node = element->children; node; node = node->next) {
        switch (node->type) {
        case XML_TEXT_NODE:
            run += HtmlLineEnds(NameOf(node->content));
            break;
        // The parsed page holds the character itself within its text, so the reference joins the
        // run: "&nbsp;" (160) adds the two UTF-8 bytes C2 A0.
        case XML_ENTITY_REF_NODE: {
            const htmlEntityDesc* entity = htmlEntityLookup(node->name);
            if (entity == nullptr)
                return std::nullopt;
            xmlChar character[8] = {};
            run.append(reinterpret_cast<const char*>(character),
                       static_cast<std::size_t>(xmlCopyCharMultiByte(character, static_cast<int>(entity->value))));
            break;
        }
        case XML_ELEMENT_NODE:
            AddText(children, run);
            children.push_back({node, nullptr, {}});
            break;
        default:
            return std::nullopt;
        }
    }
    // The text after the last element has no element behind it to close its run.
    AddText(children, run);
    return children;
}

// The counterpart of WrittenChildren for the parsed page, with the same rule: text nodes in a row
// form one run, and a comment or another kind of node gives nothing.
std::optional<std::vector<Child>> ReadChildren(const GumboNode* element)
{
    std::vector<Child> children;
    std::string run;
    const GumboVector& nodes = element->v.element.children;
    for (unsigned int i = 0; i < nodes.length; ++i) {
        const auto* node = static_cast<const GumboNode*>(nodes.data[i]);
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
            run += node->v.text.text;
            break;
        case GUMBO_NODE_ELEMENT:
            AddText(children, run);
            children.push_back({nullptr, node, {}});
            break;
        default:
            return std::nullopt;
        }
    }
    AddText(children, run);
    return children;
}

std::string ReadName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return gumbo_normalized_tagname(element.tag);
    // An unknown tag has no name in Gumbo's table, so it is cut out of the source text. That piece
    // points into the parsed string, which must still be alive here.
    GumboStringPiece name = element.original_tag;
    gumbo_tag_from_original_text(&name);
    return Platform::LowerCaseAscii(std::string_view(name.data, name.length));
}

std::string WrittenName(const xmlNode* node, const xmlNs* ns)
{
    std::string name;
    if (ns && ns->prefix)
        name.append(NameOf(ns->prefix)).append(":");
    return Platform::LowerCaseAscii(name.append(NameOf(node->name)));
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// What the serialiser writes as attributes: the namespace declarations too.
Attributes WrittenAttributes(const xmlNode* element)
{
    Attributes attributes;
    for (const xmlNs* ns = element->nsDef; ns; ns = ns->next) {
        const std::string name = ns->prefix ? "xmlns:" + std::string(NameOf(ns->prefix)) : "xmlns";
        attributes.emplace_back(Platform::LowerCaseAscii(name), std::string(NameOf(ns->href)));
    }
    for (const xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
        // libxml2 allocates this string, hence the deleter. It is null for an attribute without a
        // value, which NameOf turns into an empty one, as Gumbo gives.
        const std::unique_ptr<xmlChar, XmlStringFree> value(
            xmlNodeListGetString(element->doc, attribute->children, 1));
        attributes.emplace_back(WrittenName(reinterpret_cast<const xmlNode*>(attribute), attribute->ns),
                                std::string(NameOf(value.get())));
    }
    // Order carries no meaning, and the declarations were gathered first, so both sides are sorted
    // before they are compared.
    std::sort(attributes.begin(), attributes.end());
    return attributes;
}

Attributes ReadAttributes(const GumboElement& element)
{
    Attributes attributes;
    for (unsigned int i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        attributes.emplace_back(attribute->name, attribute->value);
    }
    std::sort(attributes.begin(), attributes.end());
    return attributes;
}

// Compares the element itself first, then its children pairwise, recursing into elements. An
// element the parser put in the SVG or MathML namespace fails at once, whatever its name.
bool SameTree(const xmlNode* written, const GumboNode* read)
{
    if (read->type != GUMBO_NODE_ELEMENT || read->v.element.tag_namespace != GUMBO_NAMESPACE_HTML ||
        ReadName(read->v.element) != WrittenName(written, written->ns) ||
        ReadAttributes(read->v.element) != WrittenAttributes(written))
        return false;
    const std::optional<std::vector<Child>> writtenChildren = WrittenChildren(written);
    const std::optional<std::vector<Child>> readChildren = ReadChildren(read);
    if (!writtenChildren || !readChildren || writtenChildren->size() != readChildren->size())
        return false;
    for (std::size_t i = 0; i < writtenChildren->size(); ++i) {
        const Child& w = (*writtenChildren)[i];
        const Child& r = (*readChildren)[i];
        // One side has a text where the other has an element; past this test, w.written alone
        // tells which kind both are.
        if ((w.written == nullptr) != (r.read == nullptr))
            return false;
        if (w.written ? !SameTree(w.written, r.read) : w.text != r.text)
            return false;
    }
    return true;
}

const GumboNode* Body(const GumboOutput& output)
{
    const GumboVector& nodes = output.root->v.element.children;
    for (unsigned int i = 0; i < nodes.length; ++i) {
        const auto* node = static_cast<const GumboNode*>(nodes.data[i]);
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY)
            return node;
    }
    return nullptr;
}

// If the element left a "b" active, the parser would open it again inside the paragraph, whose
// only child would then be an element instead of the text.
bool IsNextParagraph(const GumboNode* node)
{
    if (node->type != GUMBO_NODE_ELEMENT || node->v.element.tag != GUMBO_TAG_P ||
        node->v.element.attributes.length != 0 || node->v.element.children.length != 1)
        return false;
    const auto* text = static_cast<const GumboNode*>(node->v.element.children.data[0]);
    return text->type == GUMBO_NODE_TEXT && text->v.text.text == kNextText;
}

} // namespace

// The buffer may be null when memory is short; ReadsBackAsWritten tests it before use.
Reader::Reader() : buffer_(xmlBufferCreate()) {}

Reader::~Reader() = default;

// Gumbo's allocator callback, with the reader as user data. Sizes are rounded up to whole
// max_align_t units, so each address suits any type: with 16-byte units, 20 bytes take 2.
void* Reader::Allocate(void* reader, std::size_t size)
{
    auto& self = *static_cast<Reader*>(reader);
    const std::size_t units = (size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    // A block too full for the request is left behind, its rest unused until the next parse starts
    // again at block 0.
    for (; self.block_ < self.blocks_.size(); ++self.block_, self.used_ = 0) {
        Block& block = self.blocks_[self.block_];
        if (self.used_ + units <= block.size) {
            self.used_ += units;
            return block.data.get() + self.used_ - units;
        }
    }
    // A request larger than the usual 64 KiB gets a block of just its size.
    const std::size_t blockUnits = std::max(units, kBlockSize / sizeof(std::max_align_t));
    self.blocks_.push_back({std::make_unique<std::max_align_t[]>(blockUnits), blockUnits});
    self.block_ = self.blocks_.size() - 1;
    self.used_ = units;
    return self.blocks_.back().data.get();
}

bool Reader::ReadsBackAsWritten(const xmlNode* element)
{
    if (!buffer_)
        return false;
    // The buffer is shared by all calls; without this the previous element's HTML would stand
    // before this one's.
    xmlBufferEmpty(buffer_.get());
    // Formatted, as a style sheet's HTML output is by default.
    if (htmlNodeDump(buffer_.get(), element->doc, const_cast<xmlNode*>(element)) < 0)
        return false;
    std::string html(reinterpret_cast<const char*>(xmlBufferContent(buffer_.get())),
                     static_cast<std::size_t>(xmlBufferLength(buffer_.get())));
    html += kNextParagraph;
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    options.allocator = &Reader::Allocate;
    options.deallocator = &Reader::Release;
    options.userdata = this;
    // Rewinding gives up the previous parse's tree, so it has to come before the parse and no node
    // may be kept from one call to the next.
    block_ = 0;
    used_ = 0;
    // Its memory is the reader's, taken again by the next parse.
    const GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    const GumboNode* body = output ? Body(*output) : nullptr;
    if (body == nullptr)
        return false;
    const std::optional<std::vector<Child>> read = ReadChildren(body);
    // Exactly two children: the element and the next paragraph. "<p><div>x</div></p>" fails, as
    // the div closes the p and the stray end tag makes another, which gives four. An element left
    // open would swallow the paragraph and give one.
    return read && read->size() == 2 && (*read)[0].read && (*read)[1].read && SameTree(element, (*read)[0].read) &&
           IsNextParagraph((*read)[1].read);
}

bool IsHtmlElementName(std::string_view name)
{
    if (name.empty())
        return false;
    if (gumbo_tagn_enum(name.data(), static_cast<unsigned int>(name.size())) != GUMBO_TAG_UNKNOWN)
        return true;
    // The list is in lower case, so the name must be too before the search.
    const std::string lower = Platform::LowerCaseAscii(name);
    return std::find(kNewerElements.begin(), kNewerElements.end(), lower) != kNewerElements.end();
}

} // namespace Kelmaride::Quorlex::HtmlRoundTrip
