#include "app/xmldepthcut.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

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

constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::size_t kNone = std::string_view::npos;

bool IsDeclaration(std::string_view name)
{
    return name == "xmlns" || name.starts_with("xmlns:");
}

std::string_view PrefixOf(std::string_view name)
{
    const std::size_t colon = name.find(':');
    return colon == kNone ? std::string_view() : name.substr(0, colon);
}

// Calls found(name, from, to, withinLimit) for each attribute of the start tag in order, from..to its
// stretch with the blanks before it, until found returns false; a namespace declaration is always within
// the limit, the other attributes only the first maxAttributes. False when the tag does not read as
// expected, for the parser to judge.
template <typename Found> bool ForEachAttribute(std::string_view tag, int maxAttributes, Found&& found)
{
    std::size_t at = tag.find_first_of(kBlanks);
    if (at == kNone)
        return true;
    int attributes = 0;
    for (;;) {
        const std::size_t nameStart = tag.find_first_not_of(kBlanks, at);
        if (nameStart == kNone)
            return false;
        if (tag[nameStart] == '>' || tag[nameStart] == '/')
            return true;
        const std::size_t equals = tag.find('=', nameStart);
        const std::size_t quote = equals == kNone ? kNone : tag.find_first_not_of(kBlanks, equals + 1);
        if (quote == kNone || (tag[quote] != '"' && tag[quote] != '\''))
            return false;
        const std::size_t close = tag.find(tag[quote], quote + 1);
        std::string_view name = tag.substr(nameStart, equals - nameStart);
        name = name.substr(0, name.find_last_not_of(kBlanks) + 1);
        if (close == kNone || name.find_first_of(kBlanks) != kNone)
            return false;
        const bool declaration = IsDeclaration(name);
        if (!found(name, at, close + 1, declaration || attributes < maxAttributes))
            return true;
        attributes += declaration ? 0 : 1;
        at = close + 1;
    }
}

// The prefixes that the start tag's name and the attributes it keeps use.
void CollectPrefixes(std::string_view tag, int maxAttributes, std::unordered_set<std::string_view>& used)
{
    used.insert(PrefixOf(tag.substr(1, tag.find_first_of(" \t\r\n/>", 1) - 1)));
    ForEachAttribute(tag, maxAttributes, [&](std::string_view name, std::size_t, std::size_t, bool withinLimit) {
        if (withinLimit && !IsDeclaration(name))
            used.insert(PrefixOf(name));
        // Declarations are no use; an attribute past the limit goes.
        return withinLimit;
    });
}

// The start tag without its attributes past the first maxAttributes and without the declarations of the
// prefixes no name uses; nothing when none goes or the tag does not read as expected, for the parser to
// judge.
std::optional<std::string> TagWithinLimits(std::string_view tag, int maxAttributes,
                                           const std::unordered_set<std::string_view>& used)
{
    std::string out;
    std::size_t copied = 0;
    const bool read = ForEachAttribute(
        tag, maxAttributes, [&](std::string_view name, std::size_t from, std::size_t to, bool withinLimit) {
            const bool kept = IsDeclaration(name) ? name == "xmlns" || used.contains(name.substr(6)) : withinLimit;
            if (!kept) {
                out.append(tag.substr(copied, from - copied));
                copied = to;
            }
            return true;
        });
    if (!read || copied == 0)
        return std::nullopt;
    out.append(tag.substr(copied));
    return out;
}

// Calls found(from, to, tooDeep) for each start tag of an element within maxDepth and for each stretch of
// elements nested deeper, in order, as far as the markup reads.
template <typename Found> void ForEachStartTag(std::string_view xml, int maxDepth, Found&& found)
{
    int depth = 0;
    std::size_t cutStart = kNone;
    int cutDepth = 0;
    const auto endCut = [&](std::size_t end) {
        found(cutStart, end, true);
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
            if (cutStart == kNone)
                found(at, end, false);
            if (xml[end - 2] == '/') {
                if (cutStart != kNone && depth == cutDepth)
                    endCut(end);
                --depth;
            }
        }
    }
}

} // namespace

void AppendWithinLimits(std::string& out, std::string_view xml, int maxDepth, int maxAttributes)
{
    struct Stretch
    {
        std::size_t from, to;
        bool tooDeep;
    };
    std::vector<Stretch> stretches;
    // A declaration no name uses means nothing, and both parsers check each one of a tag against those
    // before it.
    std::unordered_set<std::string_view> used;
    ForEachStartTag(xml, maxDepth, [&](std::size_t from, std::size_t to, bool tooDeep) {
        stretches.push_back({from, to, tooDeep});
        if (!tooDeep)
            CollectPrefixes(xml.substr(from, to - from), maxAttributes, used);
    });
    std::size_t copied = 0;
    for (const Stretch& stretch : stretches) {
        std::optional<std::string> tag;
        if (!stretch.tooDeep &&
            !(tag = TagWithinLimits(xml.substr(stretch.from, stretch.to - stretch.from), maxAttributes, used)))
            continue;
        out.append(xml.substr(copied, stretch.from - copied)).append(tag.value_or(std::string()));
        copied = stretch.to;
    }
    out.append(xml.substr(copied));
}

} // namespace Kelmaride::Quorlex::XmlDepthCut
