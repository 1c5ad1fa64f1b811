/*
 * Turns down-messages into one compact XML document and handles the escaping around it.
 * DocumentXml writes the elements and passes their attributes to AppendAttribute, which escapes
 * the values through EscapeXml. Element content is not escaped here, so whoever fills it must do
 * so. UnescapeXml is the inverse of EscapeXml.
 */
#include "tools/chatsim/downxml.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Kelmaride::ChatSim {

std::string EscapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Works byte by byte, which is fine for UTF-8: the five characters are ASCII and never occur
    // inside a multi-byte sequence.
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
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string UnescapeXml(std::string_view text)
{
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    // One forward pass that never rereads its output, so text escaped twice loses just one layer.
    // An ampersand that starts none of the five entities is copied as it is.
    for (std::size_t at = 0; at < text.size();) {
        const auto entity =
            std::ranges::find_if(kEntities, [&](const auto& e) { return text.substr(at).starts_with(e.first); });
        if (entity != std::end(kEntities)) {
            out += entity->second;
            at += entity->first.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

namespace {

void AppendAttribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    // A parser turns a raw line break or tab in an attribute into a blank; references survive.
    for (const char c : EscapeXml(value)) {
        switch (c) {
        case '\n':
            out += "&#10;";
            break;
        case '\r':
            out += "&#13;";
            break;
        case '\t':
            out += "&#9;";
            break;
        default:
            out += c;
        }
    }
    out += '"';
}

} // namespace

std::string DocumentXml(const std::vector<DownMessage>& messages)
{
    std::string out = R"(<?xml version="1.0" encoding="UTF-8"?><content>)";
    for (const DownMessage& message : messages) {
        out += "<msg";
        AppendAttribute(out, "tp", std::to_string(message.tp));
        AppendAttribute(out, "tm", std::to_string(message.tm));
        for (const Field& attribute : message.attributes) {
            AppendAttribute(out, attribute.name, attribute.value);
        }
        out += '>';
        // Written unescaped so that it can hold child elements; a stray ampersand or angle bracket
        // would break the whole document.
        out += message.inner;
        out += "</msg>";
    }
    out += "</content>";
    return out;
}

} // namespace Kelmaride::ChatSim
