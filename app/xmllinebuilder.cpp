#include "app/xmllinebuilder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>

#include "app/htmlblocks.h"
#include "app/htmlroundtrip.h"
#include "app/htmlsanitizer.h"
#include "app/xmlnodes.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::XmlSanitizer::Detail {

namespace {

// The transcript's own link: a void element to HTML, so its text goes after it.
constexpr std::string_view kTranscriptLink = "link";

// HTML drops a line end right after the start of some preformatted elements, and reads the content of
// others as text, tags and all.
constexpr std::array<std::string_view, 3> kLeadingLineEndDropped = {"pre", "listing", "textarea"};
constexpr std::array<std::string_view, 3> kRawTextElements = {"xmp", "plaintext", "textarea"};
constexpr std::string_view kTextBox = "textarea";
constexpr int kTabWidth = 8;
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

bool IsBlankCharacter(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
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

// Gone with their content from a line: code and style; every other element of a line keeps its text.
constexpr std::array<std::string_view, 2> kCodeElements = {"script", "style"};
// An element of the sheet's own takes the declarations the elements inside it use while it holds fewer
// names than its attributes and theirs could come to; those past it are copied onto the elements that use
// them. The read-back checks each name of a tag against all before it.
constexpr std::size_t kMaxNamesForInside = 2 * kMaxAttributes;
// What HTML would hide of an element of the sheet's own, its text with it.
constexpr std::array<std::string_view, 2> kHidingAttributes = {"hidden", "popover"};

// Adds the text after the last child as a node of its own: the library would add it to a text before
// it, measuring and copying that text again each time.
void AddText(xmlNode* parent, xmlNode* text)
{
    if (text == nullptr)
        return;
    text->parent = parent;
    text->prev = parent->last;
    (parent->last ? parent->last->next : parent->children) = text;
    parent->last = text;
}

xmlNode* NewLineBreak(xmlNode* parent)
{
    return xmlAddChild(
        parent, xmlNewDocNode(parent->doc, nullptr, reinterpret_cast<const xmlChar*>(kLineBreak.data()), nullptr));
}

} // namespace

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

void LineBuilder::Build(xmlNode* line, const xmlNode* first)
{
    lineOpen_ = false;
    breakDue_ = false;
    boxEnded_ = false;
    pre_ = {};
    declarations_.clear();
    AddNodes(line, first);
}

LineRole LineBuilder::RoleOf(const xmlNode* element, const std::string& name) const
{
    const std::string_view ns = NamespaceOf(element->ns);
    if (OneOf(kCodeElements, name))
        return LineRole::Dropped;
    if (pre_.rawText)
        return LineRole::Text;
    if (OneOf(kPreformattedElements, name))
        return LineRole::Preformatted;
    if (OneOf(HtmlBlocks::kBlockElements, name))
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

void LineBuilder::Enter(const Declaration& declaration, std::vector<std::string>& entered)
{
    std::string prefix(NameOf(declaration.ns->prefix));
    declarations_[prefix].push_back(declaration);
    entered.push_back(std::move(prefix));
}

void LineBuilder::Leave(const std::vector<std::string>& entered)
{
    for (const std::string& prefix : entered)
        declarations_[prefix].pop_back();
}

bool LineBuilder::Declared(const xmlNs* used, AddedAttributes& added, std::vector<std::string>& entered)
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

xmlNode* LineBuilder::Shown(xmlNode* parent)
{
    xmlNode* lineBreak = breakDue_ ? NewLineBreak(parent) : nullptr;
    breakDue_ = false;
    boxEnded_ = false;
    lineOpen_ = true;
    return lineBreak;
}

void LineBuilder::Boundary()
{
    breakDue_ = breakDue_ || lineOpen_;
    boxEnded_ = false;
    if (breakDue_)
        StartLine();
}

LineBuilder::Opened LineBuilder::Open(xmlNode* parent, const std::string& name)
{
    Opened opened;
    if (breakDue_) {
        const bool boxEnded = boxEnded_;
        opened.breakBefore = Shown(parent);
        lineOpen_ = false;
        // Nothing is shown yet: the break stands where the box's line ends.
        boxEnded_ = boxEnded;
    }
    opened.element = xmlAddChild(
        parent, xmlNewDocNode(parent->doc, nullptr, reinterpret_cast<const xmlChar*>(name.c_str()), nullptr));
    return opened;
}

void LineBuilder::TakeOut(const Opened& opened)
{
    for (xmlNode* node : {opened.element, opened.breakBefore}) {
        if (node) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
    }
    breakDue_ = breakDue_ || opened.breakBefore;
}

void LineBuilder::AddMarkup(xmlNode* parent, const xmlNode* node, const std::string& name)
{
    // A picture or a line break is shown; the transcript's link is not.
    const bool isVoid = IsVoid(name);
    // Right after a text box, a line break ends the box's line instead of adding one: the break due goes,
    // or, already put before markup that shows nothing yet, is this one.
    if (name == kLineBreak && boxEnded_) {
        boxEnded_ = false;
        if (!breakDue_) {
            AddNodes(parent, node->children);
            return;
        }
        breakDue_ = false;
    }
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

bool LineBuilder::AddOwn(xmlNode* parent, const xmlNode* node, const std::string& name)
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

void LineBuilder::EndShownLine()
{
    lineOpen_ = false;
    StartLine();
}

void LineBuilder::StartLine()
{
    pre_.column = 0;
    pre_.blankBefore = true;
}

void LineBuilder::AddPreformatted(xmlNode* parent, const xmlNode* node, const std::string& name)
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

void LineBuilder::AddPreformattedText(xmlNode* parent, std::string_view text, bool leadingLineEndDropped)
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

void LineBuilder::AddElement(xmlNode* parent, const xmlNode* node)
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

void LineBuilder::AddNodes(xmlNode* parent, const xmlNode* first)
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

} // namespace Kelmaride::Quorlex::XmlSanitizer::Detail
