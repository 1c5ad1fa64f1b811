/*
 * Wraps libxml2 trees in an owning document, non-owning node views and self-contained copies. Text
 * and files go through one parse routine, which captures the library's errors for the exception,
 * removes blank text nodes and marks the tree as UTF-8. Node methods read the tree in place and
 * return copies of its strings, so the strings outlive the document while the nodes do not. Saving
 * builds the whole output in memory before the file is replaced. A moved-from document holds no
 * tree, which saving and root lookup check for.
 */
#include "platform/xmldocument.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "platform/atomicfile.h"
#include "platform/text.h"

namespace Kelmaride::Platform {

namespace {

// No DTD loading and no network; internal entities expanded (external ones meet the refusing loader).
// Compact text nodes save an allocation for each short text.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_COMPACT;
// Text handed over in memory is UTF-8 already, whatever its declaration claims.
constexpr int kTextParseOptions = kParseOptions | XML_PARSE_IGNORE_ENC;

// Refuses every DTD and entity outside the document, whatever options a parse was given.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    // A null input makes the parser treat the external entity as one it could not load, so nothing
    // outside the document is opened.
    return nullptr;
}

// libxml2 is thread-safe once initialised; the loader is process-wide and set before any parse.
void InitLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(RefuseExternalEntity);
    });
}

// Keeps the error that stopped a parse (the first fatal one, else the first error) on this thread
// (libxml2's handler is per thread), so nothing reaches stderr and the exception carries the message.
class ErrorCapture
{
public:
    ErrorCapture() : previous_(xmlStructuredError), previousContext_(xmlStructuredErrorContext)
    {
        // The library keeps this object's address for its callbacks, so the object must stay where
        // it is; the destructor puts back the handler found on entry, which lets captures nest.
        xmlSetStructuredErrorFunc(this, &ErrorCapture::OnError);
    }
    ~ErrorCapture() { xmlSetStructuredErrorFunc(previousContext_, previous_); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    std::string Message(const std::string& fallback) const { return message_.empty() ? fallback : message_; }

private:
    static void OnError(void* self, xmlErrorPtr error)
    {
        auto* capture = static_cast<ErrorCapture*>(self);
        if (!error || error->level < XML_ERR_ERROR || capture->fatal_)
            return;
        const bool fatal = error->level == XML_ERR_FATAL;
        // A later non-fatal error does not replace an earlier one, but the first fatal error does.
        // For example, a namespace error followed by a tag mismatch reports the mismatch.
        if (!fatal && !capture->message_.empty())
            return;
        std::string text = error->message ? error->message : "unknown XML error";
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        std::replace(text.begin(), text.end(), '\n', ' ');
        capture->message_ = error->line > 0 ? "line " + std::to_string(error->line) + ", column " +
                                                  std::to_string(error->int2) + ": " + text
                                            : text;
        capture->fatal_ = fatal;
    }

    xmlStructuredErrorFunc previous_;
    void* previousContext_;
    std::string message_;
    bool fatal_ = false;
};

bool IsBlank(const xmlChar* text)
{
    // A null or empty text counts as blank. The set is XML's own white space, so U+00A0 is
    // content.
    for (; text && *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r')
            return false;
    }
    return true;
}

// Unlinks every whitespace-only text node, as MSXML did without preserveWhiteSpace. Iterative, so
// the depth of a hostile document costs no stack.
void DropBlankTexts(xmlDocPtr doc)
{
    const auto top = reinterpret_cast<xmlNodePtr>(doc);
    xmlNodePtr node = doc->children;
    while (node) {
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        xmlNodePtr next = node;
        // The successor is found before node may be freed. With no sibling left, the search climbs
        // through the parents until one has a sibling or the document itself is reached, which
        // ends the walk. For an element a holding blank, b, blank: the first blank leads to b, b
        // to the second blank, and from there the climb passes a and reaches top.
        while (next != top && !next->next)
            next = next->parent;
        next = next == top ? nullptr : next->next;
        // CDATA sections have another type and stay even when blank.
        if (node->type == XML_TEXT_NODE && IsBlank(node->content)) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
        node = next;
    }
}

// Without a document encoding libxml2 writes non-ASCII attribute characters as character references.
void MarkUtf8(xmlDocPtr doc)
{
    // A string owned by the document's dictionary is freed with it, so only a separately allocated
    // one is released here.
    if (doc->encoding && !(doc->dict && xmlDictOwns(doc->dict, doc->encoding)))
        xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
}

xmlDocPtr ParseBytes(std::string_view bytes, const char* url, const char* encoding, int options)
{
    InitLibxml();
    if (bytes.empty())
        throw EXmlParseError("The XML document is empty");
    // xmlReadMemory takes the size as an int, so a larger value would not survive the cast.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        throw EXmlParseError("The XML document is too large");
    ErrorCapture capture;
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), url, encoding, options);
    // Errors that still leave a document, such as an undeclared namespace prefix, are captured but
    // not reported.
    if (!doc)
        throw EXmlParseError(capture.Message("The XML document is not well-formed"));
    DropBlankTexts(doc);
    MarkUtf8(doc);
    // The caller becomes the owner and must release the tree with xmlFreeDoc.
    return doc;
}

xmlNodePtr NodeOf(const XmlNode& node)
{
    return static_cast<xmlNodePtr>(node.Handle());
}

std::string TakeXmlString(xmlChar* text)
{
    std::string result = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return result;
}

bool AttributeNameIs(const xmlAttr* attr, const char* name)
{
    if (!attr->ns || !attr->ns->prefix)
        return std::strcmp(reinterpret_cast<const char*>(attr->name), name) == 0;
    const auto prefix = reinterpret_cast<const char*>(attr->ns->prefix);
    const std::size_t length = std::strlen(prefix);
    // For xml:lang the prefix xml has length 3, so name[3] must be a colon and name + 4 is
    // compared with lang. The strncmp match comes first and proves that name has at least length
    // characters, so name[length] is within the string.
    return std::strncmp(prefix, name, length) == 0 && name[length] == ':' &&
           std::strcmp(reinterpret_cast<const char*>(attr->name), name + length + 1) == 0;
}

const xmlAttr* FindAttribute(xmlNodePtr node, const char* name)
{
    // properties is read only for elements, as libxml2 lays out some other node kinds differently.
    if (!node || node->type != XML_ELEMENT_NODE || !name)
        return nullptr;
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (AttributeNameIs(attr, name))
            return attr;
    }
    return nullptr;
}

// Serialises nodes into one buffer; xmlNodeDump escapes only what XML requires when the document's
// encoding is UTF-8.
class Serialiser
{
public:
    Serialiser() : buffer_(xmlBufferCreate())
    {
        if (!buffer_)
            throw Exception("The XML parser cannot create a buffer");
    }
    ~Serialiser() { xmlBufferFree(buffer_); }
    Serialiser(const Serialiser&) = delete;
    Serialiser& operator=(const Serialiser&) = delete;

    void Add(xmlNodePtr node)
    {
        if (xmlNodeDump(buffer_, node->doc, node, 0, 0) < 0)
            throw Exception("The XML parser cannot serialise a node");
    }
    std::string Text() const
    {
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer_)),
                           static_cast<std::size_t>(xmlBufferLength(buffer_)));
    }

private:
    xmlBufferPtr buffer_;
};

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EXmlParseError("Cannot read " + path + ": " + std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        throw EXmlParseError("Cannot read " + path);
    return std::move(content).str();
}

[[noreturn]] void ThrowWriteError(const std::string& path, int error)
{
    throw Exception("Unable to write to " + path + ": " + std::strerror(error));
}

void ReplaceFile(const std::string& path, std::string_view content)
{
    if (const int failure = ReplaceFileContents(path, content))
        ThrowWriteError(path, failure);
}

} // namespace

bool XmlNode::IsElement() const
{
    return node_ && NodeOf(*this)->type == XML_ELEMENT_NODE;
}

bool XmlNode::IsText() const
{
    return node_ && (NodeOf(*this)->type == XML_TEXT_NODE || NodeOf(*this)->type == XML_CDATA_SECTION_NODE);
}

bool XmlNode::IsCData() const
{
    return node_ && NodeOf(*this)->type == XML_CDATA_SECTION_NODE;
}

std::string XmlNode::Name() const
{
    if (!IsElement())
        return {};
    const xmlNodePtr node = NodeOf(*this);
    std::string name = reinterpret_cast<const char*>(node->name);
    if (node->ns && node->ns->prefix)
        name = reinterpret_cast<const char*>(node->ns->prefix) + (":" + name);
    return name;
}

bool XmlNode::HasAttribute(const char* name) const
{
    return FindAttribute(NodeOf(*this), name) != nullptr;
}

std::string XmlNode::Attribute(const char* name) const
{
    const xmlAttr* attr = FindAttribute(NodeOf(*this), name);
    // An attribute without value nodes reads the same as an absent one; HasAttribute tells them
    // apart.
    if (!attr || !attr->children)
        return {};
    const xmlNode* value = attr->children;
    // A value held in a single text node is copied directly. One in several pieces is joined by
    // xmlNodeListGetString, whose last argument of 1 asks for entity references to be replaced by
    // their content.
    if (!value->next && value->type == XML_TEXT_NODE && value->content)
        return reinterpret_cast<const char*>(value->content);
    return TakeXmlString(xmlNodeListGetString(attr->doc, attr->children, 1));
}

XmlNode XmlNode::FirstChild() const
{
    return XmlNode(node_ ? NodeOf(*this)->children : nullptr);
}

XmlNode XmlNode::NextSibling() const
{
    return XmlNode(node_ ? NodeOf(*this)->next : nullptr);
}

std::size_t XmlNode::ChildCount() const
{
    std::size_t count = 0;
    for (xmlNodePtr child = node_ ? NodeOf(*this)->children : nullptr; child; child = child->next)
        ++count;
    return count;
}

std::string XmlNode::Text() const
{
    if (!node_)
        return {};
    if (IsText())
        return NodeOf(*this)->content ? reinterpret_cast<const char*>(NodeOf(*this)->content) : "";
    return TakeXmlString(xmlNodeGetContent(NodeOf(*this)));
}

std::string XmlNode::Xml() const
{
    if (!node_)
        return {};
    Serialiser serialiser;
    serialiser.Add(NodeOf(*this));
    return serialiser.Text();
}

std::string XmlNode::InnerXml() const
{
    if (!node_ || !NodeOf(*this)->children)
        return {};
    Serialiser serialiser;
    for (xmlNodePtr child = NodeOf(*this)->children; child; child = child->next)
        serialiser.Add(child);
    return serialiser.Text();
}

// Owns the tree. Parse and LoadFromFile replace doc in place, so the destructor releases whichever
// tree it points to at the end.
struct XmlDocument::Impl
{
    explicit Impl(xmlDocPtr document) : doc(document) {}
    ~Impl() { xmlFreeDoc(doc); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    xmlDocPtr doc;
};

XmlDocument::XmlDocument()
{
    InitLibxml();
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (!doc)
        throw Exception("The XML parser cannot create a document");
    impl_ = std::make_unique<Impl>(doc);
    MarkUtf8(doc);
}

XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

XmlDocument XmlDocument::Parse(std::string_view utf8Text)
{
    XmlDocument document;
    // ParseBytes runs before the exchange: if it throws, document still owns its empty tree and
    // releases it. Otherwise the empty tree comes back from the exchange and is freed.
    xmlFreeDoc(std::exchange(document.impl_->doc, ParseBytes(utf8Text, nullptr, "UTF-8", kTextParseOptions)));
    return document;
}

XmlDocument XmlDocument::Parse(const std::u16string& text)
{
    // A declaration naming UTF-16 no longer fits after the conversion; the overload called here
    // ignores it.
    return Parse(Utf16ToUtf8(text));
}

XmlDocument XmlDocument::LoadFromFile(const std::string& path)
{
    const std::string content = ReadWholeFile(path);
    XmlDocument document;
    // A file is read in the encoding its byte-order mark or declaration names.
    xmlFreeDoc(std::exchange(document.impl_->doc, ParseBytes(content, path.c_str(), nullptr, kParseOptions)));
    return document;
}

void XmlDocument::SaveToFile(const std::string& path) const
{
    if (!impl_)
        throw Exception("Unable to write to " + path + ": no document");
    xmlChar* text = nullptr;
    int size = 0;
    // The dump is complete in memory before the file is touched, so a document that cannot be
    // serialised leaves the file as it was.
    xmlDocDumpMemoryEnc(impl_->doc, &text, &size, "UTF-8");
    if (!text)
        throw Exception("Unable to write to " + path + ": the document cannot be serialised");
    const std::string content(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    ReplaceFile(path, content);
}

XmlNode XmlDocument::DocumentElement() const
{
    // Comments and processing instructions ahead of the root element are passed over.
    return XmlNode(impl_ ? xmlDocGetRootElement(impl_->doc) : nullptr);
}

XmlFragment::XmlFragment() = default;

XmlFragment::XmlFragment(XmlNode node)
{
    if (!node)
        return;
    xmlDocPtr doc = document_.impl_->doc;
    xmlNodePtr copy = xmlDocCopyNode(NodeOf(node), doc, 1);
    if (!copy)
        throw Exception("The XML parser cannot copy a node");
    // A text or other non-element node cannot serve as the root element, so it is hung directly
    // under the document. root_ remembers it, as DocumentElement would return a null node for it.
    if (copy->type == XML_ELEMENT_NODE)
        xmlDocSetRootElement(doc, copy);
    else
        xmlAddChild(reinterpret_cast<xmlNodePtr>(doc), copy);
    root_ = copy;
}

XmlFragment::~XmlFragment() = default;

// Moving the document hands over the pointer to the tree without moving its nodes, so root_ stays
// valid; the source's root_ is cleared because it no longer owns them.
XmlFragment::XmlFragment(XmlFragment&& other) noexcept
    : document_(std::move(other.document_)), root_(std::exchange(other.root_, nullptr))
{
}

XmlFragment& XmlFragment::operator=(XmlFragment&& other) noexcept
{
    // The tree held before is freed here, so nodes obtained from the earlier Root() become
    // invalid.
    document_ = std::move(other.document_);
    root_ = std::exchange(other.root_, nullptr);
    return *this;
}

XmlNode XmlFragment::Root() const
{
    return XmlNode(root_);
}

} // namespace Kelmaride::Platform
