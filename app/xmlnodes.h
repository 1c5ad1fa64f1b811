#pragma once

#include <algorithm>
#include <cstddef>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <libxml/tree.h>

// What the transcript pass and its line builder both read of libxml2's nodes: names, namespaces, the
// attributes the record keeps, and the owners of what the library allocates.
namespace Kelmaride::Quorlex::XmlSanitizer::Detail {

// The entity our page frame declares.
inline constexpr std::string_view kDeclaredEntity = "nbsp";
// No element of a record or of a message has more; both parsers check each attribute of a tag against
// those before it, so a tag keeps its first ones, as HTML keeps the first of a name.
inline constexpr int kMaxAttributes = 64;

inline constexpr std::string_view kXhtmlNamespace = "http://www.w3.org/1999/xhtml";
// The namespaces besides XHTML a browser gives meaning to; nothing in them is the transcript's.
inline constexpr std::array<std::string_view, 7> kBrowserNamespaces = {
    "http://www.w3.org/2000/svg",          "http://www.w3.org/1998/Math/MathML",
    "http://www.w3.org/1999/XSL/Transform", "http://www.w3.org/1999/xlink",
    "http://www.w3.org/2001/XInclude",     "http://www.w3.org/2003/XInclude",
    "http://www.w3.org/2001/xml-events"};
inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Text laid out as it came, its line ends and blanks shown, each in a box of its own (a textarea's is an
// inline one, apart from the words beside it all the same).
inline constexpr std::array<std::string_view, 5> kPreformattedElements = {"pre", "listing", "xmp", "plaintext",
                                                                          "textarea"};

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

inline std::string_view NameOf(const xmlChar* name)
{
    return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
}

inline std::string_view NamespaceOf(const xmlNs* ns)
{
    return ns ? NameOf(ns->href) : std::string_view();
}

bool IsBlank(std::string_view text);

// What the attribute keeps of its value, or nothing when it goes; element is the lower-case local name.
std::optional<std::string> KeptAttribute(std::string_view element, const xmlAttr* attribute);

void AppendQualifiedName(std::string& out, const xmlNs* ns, const xmlChar* name);

// The parser keeps every "&" of a namespace declaration's value as "&#38;", which it resolves for the
// values of other attributes only.
std::string DeclaredNamespace(std::string_view href);

} // namespace Kelmaride::Quorlex::XmlSanitizer::Detail
