#include "app/xmlsanitizer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/text.h"

namespace Kelmaride::Quorlex::XmlSanitizer {

namespace {

// The fragment's root while it is parsed, and the entity our page frame declares.
constexpr std::string_view kHead = "<!DOCTYPE quorlex-fragment [<!ENTITY nbsp \"&#160;\">]><quorlex-fragment>";
constexpr std::string_view kTail = "</quorlex-fragment>";

constexpr std::array<std::string_view, 6> kDroppedElements = {"script", "style", "iframe", "object", "embed", "form"};
constexpr std::array<std::string_view, 3> kScriptSchemes = {"javascript:", "vbscript:", "livescript:"};

struct XmlDocFree
{
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct XmlStringFree
{
    void operator()(xmlChar* text) const { xmlFree(text); }
};
struct XmlBufferFree
{
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view NameOf(const xmlChar* name)
{
    return name ? std::string_view(reinterpret_cast<const char*>(name)) : std::string_view();
}

// Browsers skip blanks and control characters inside a scheme ("java\tscript:").
bool IsScriptUrl(std::string_view value)
{
    std::string compact;
    for (const char c : value) {
        if (static_cast<unsigned char>(c) > ' ')
            compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return std::any_of(kScriptSchemes.begin(), kScriptSchemes.end(),
                       [&](std::string_view scheme) { return compact.starts_with(scheme); });
}

bool DropsAttribute(const xmlAttr* attribute)
{
    if (Lower(NameOf(attribute->name)).starts_with("on"))
        return true;
    const std::unique_ptr<xmlChar, XmlStringFree> value(xmlNodeListGetString(attribute->doc, attribute->children, 1));
    return IsScriptUrl(NameOf(value.get()));
}

void Clean(xmlNode* first)
{
    for (xmlNode* node = first; node != nullptr;) {
        xmlNode* next = node->next;
        const bool dropped =
            node->type == XML_PI_NODE ||
            (node->type == XML_ELEMENT_NODE && std::find(kDroppedElements.begin(), kDroppedElements.end(),
                                                         Lower(NameOf(node->name))) != kDroppedElements.end());
        if (dropped) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        } else if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttr* attribute = node->properties; attribute != nullptr;) {
                xmlAttr* nextAttribute = attribute->next;
                if (DropsAttribute(attribute))
                    xmlRemoveProp(attribute);
                attribute = nextAttribute;
            }
            Clean(node->children);
        }
        node = next;
    }
}

} // namespace

std::string Sanitize(std::string_view xml)
{
    std::string document;
    document.reserve(kHead.size() + xml.size() + kTail.size());
    document.append(kHead).append(xml).append(kTail);
    // No network, no external entities; entity references stay references.
    const std::unique_ptr<xmlDoc, XmlDocFree> doc(
        xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (root == nullptr)
        return {};
    Clean(root->children);
    const std::unique_ptr<xmlBuffer, XmlBufferFree> buffer(xmlBufferCreate());
    std::string out;
    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
        xmlBufferEmpty(buffer.get());
        xmlNodeDump(buffer.get(), doc.get(), node, 0, 0);
        out.append(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                   static_cast<std::size_t>(xmlBufferLength(buffer.get())));
    }
    return out;
}

std::u16string Sanitize(const std::u16string& xml)
{
    return Platform::Utf8ToUtf16(Sanitize(Platform::Utf16ToUtf8(xml)));
}

} // namespace Kelmaride::Quorlex::XmlSanitizer
