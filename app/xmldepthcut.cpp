#include "app/xmldepthcut.h"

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

} // namespace

void AppendWithinDepth(std::string& out, std::string_view xml, int maxDepth)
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
