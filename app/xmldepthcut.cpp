#include "app/xmldepthcut.h"

#include <optional>
#include <string>

namespace Kelmaride::Quorlex::XmlDepthCut {

namespace {

// The end of the markup that starts at "<", or npos; quoted values may hold ">".
std::size_t EndOfTag(std::string_view xml, std::size_t at)
{
    for (std::size_t i = at + 1; i < xml.size(); ++i) {
        if (xml[i] == '"' || xml[i] == '\'') {
            i = xml.find(xml[i], i + 1);
            if (i == std::string_view::npos)
                return i;
        } else if (xml[i] == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

std::size_t EndOf(std::string_view xml, std::size_t from, std::string_view close)
{
    const std::size_t at = xml.find(close, from);
    return at == std::string_view::npos ? at : at + close.size();
}

// The start tag without its attributes past the first maxAttributes, namespace declarations aside, which
// the names in it may need; nothing when none goes or the tag does not read as expected, for the parser
// to judge.
std::optional<std::string> TagWithinAttributes(std::string_view tag, int maxAttributes)
{
    constexpr std::string_view kBlanks = " \t\r\n";
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t at = tag.find_first_of(kBlanks);
    if (at == kNone)
        return std::nullopt;
    std::string out(tag.substr(0, at));
    int kept = 0;
    bool cut = false;
    for (;;) {
        const std::size_t nameStart = tag.find_first_not_of(kBlanks, at);
        if (nameStart == kNone)
            return std::nullopt;
        if (tag[nameStart] == '>' || tag[nameStart] == '/') {
            out.append(tag.substr(at));
            break;
        }
        const std::size_t equals = tag.find('=', nameStart);
        const std::size_t quote = equals == kNone ? kNone : tag.find_first_not_of(kBlanks, equals + 1);
        if (quote == kNone || (tag[quote] != '"' && tag[quote] != '\''))
            return std::nullopt;
        const std::size_t close = tag.find(tag[quote], quote + 1);
        std::string_view name = tag.substr(nameStart, equals - nameStart);
        name = name.substr(0, name.find_last_not_of(kBlanks) + 1);
        if (close == kNone || name.find_first_of(kBlanks) != kNone)
            return std::nullopt;
        const bool declaration = name == "xmlns" || name.starts_with("xmlns:");
        if (declaration || kept < maxAttributes) {
            out.append(tag.substr(at, close + 1 - at));
            kept += declaration ? 0 : 1;
        } else {
            cut = true;
        }
        at = close + 1;
    }
    return cut ? std::optional<std::string>(std::move(out)) : std::nullopt;
}

} // namespace

void AppendWithinLimits(std::string& out, std::string_view xml, int maxDepth, int maxAttributes)
{
    constexpr std::size_t kNone = std::string_view::npos;
    int depth = 0;
    std::size_t copied = 0;
    std::size_t cutStart = kNone;
    int cutDepth = 0;
    const auto endCut = [&](std::size_t end) {
        out.append(xml.substr(copied, cutStart - copied));
        copied = end;
        cutStart = kNone;
    };
    for (std::size_t at = xml.find('<'), end = 0; at != kNone; at = xml.find('<', end)) {
        const std::string_view markup = xml.substr(at);
        if (markup.starts_with("<!--"))
            end = EndOf(xml, at + 4, "-->");
        else if (markup.starts_with("<![CDATA["))
            end = EndOf(xml, at + 9, "]]>");
        else if (markup.starts_with("<?"))
            end = EndOf(xml, at + 2, "?>");
        else if (markup.starts_with("<!"))
            break;
        else
            end = EndOfTag(xml, at);
        if (end == kNone)
            break;
        if (markup.starts_with("</")) {
            if (cutStart != kNone && depth == cutDepth)
                endCut(end);
            --depth;
        } else if (!markup.starts_with("<!") && !markup.starts_with("<?")) {
            if (++depth > maxDepth && cutStart == kNone) {
                cutStart = at;
                cutDepth = depth;
            }
            if (cutStart == kNone) {
                if (const std::optional<std::string> tag =
                        TagWithinAttributes(xml.substr(at, end - at), maxAttributes)) {
                    out.append(xml.substr(copied, at - copied)).append(*tag);
                    copied = end;
                }
            }
            if (xml[end - 2] == '/') {
                if (cutStart != kNone && depth == cutDepth)
                    endCut(end);
                --depth;
            }
        }
    }
    out.append(xml.substr(copied));
}

} // namespace Kelmaride::Quorlex::XmlDepthCut
