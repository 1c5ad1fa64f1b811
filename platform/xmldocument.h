#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/exception.h"

// The XML DOM the client needs, over libxml2. Parsing never touches the network or loads an
// external DTD or entity; the document's own internal entities (such as "nbsp") are expanded;
// whitespace-only text nodes are dropped, so child loops see only the nodes that carry content.
namespace Kelmaride::Platform {

// A document that is not well-formed, an empty text or an unreadable file; carries the parser's message.
class EXmlParseError : public Exception
{
public:
    using Exception::Exception;
};

class XmlDocument;

// A node inside a document (or inside an XmlFragment); it does not own the node and is valid while
// its document lives. A null node is returned where there is none.
class XmlNode
{
public:
    XmlNode() = default;

    bool IsNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }
    bool IsElement() const;
    bool IsText() const; // text or CDATA
    bool IsCData() const;

    // The element's name; empty for other nodes.
    std::string Name() const;
    bool HasAttribute(const char* name) const;
    // The attribute's value with references resolved; absent reads as the empty text.
    std::string Attribute(const char* name) const;

    XmlNode FirstChild() const;
    XmlNode NextSibling() const;
    std::size_t ChildCount() const;

    // A text node's text; for an element, its text content (all descendant texts).
    std::string Text() const;
    // The node serialised as XML, characters as themselves (UTF-8, no character references).
    std::string Xml() const;
    // The serialisations of the children, concatenated; empty without children.
    std::string InnerXml() const;

    // libxml2's node, for the wrapper's own units.
    void* Handle() const { return node_; }
    explicit XmlNode(void* node) : node_(node) {}

private:
    void* node_ = nullptr;
};

class XmlDocument
{
public:
    // A new empty document of version "1.0"; throws Exception when the parser cannot make one.
    XmlDocument();
    ~XmlDocument();
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Throw EXmlParseError with the parser's message.
    static XmlDocument Parse(std::string_view utf8Text);
    static XmlDocument Parse(const std::u16string& text);
    static XmlDocument LoadFromFile(const std::string& path);

    // Replaces the file; UTF-8 with its declaration. Throws Exception with the system's message.
    void SaveToFile(const std::string& path) const;

    // The root element, or a null node for an empty document.
    XmlNode DocumentElement() const;

private:
    friend class XmlFragment;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A deep copy of a node in a document of its own, so it outlives the document it came from.
class XmlFragment
{
public:
    XmlFragment();
    explicit XmlFragment(XmlNode node);
    ~XmlFragment();
    XmlFragment(XmlFragment&&) noexcept;
    XmlFragment& operator=(XmlFragment&&) noexcept;
    XmlFragment(const XmlFragment&) = delete;
    XmlFragment& operator=(const XmlFragment&) = delete;

    // The copied node; null for an empty fragment.
    XmlNode Root() const;

private:
    XmlDocument document_;
    void* root_ = nullptr;
};

} // namespace Kelmaride::Platform
