#include "app/xmlnodes.h"

#include <memory>
#include <utility>

#include "app/htmlsanitizer.h"
#include "platform/browserport.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex::XmlSanitizer::Detail {

namespace {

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

} // namespace

bool IsBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\n\r") == std::string_view::npos;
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

} // namespace Kelmaride::Quorlex::XmlSanitizer::Detail
