#include "app/xmldepthcut.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

std::string_view NameOfTag(std::string_view tag)
{
    return tag.substr(1, tag.find_first_of(" \t\r\n/>", 1) - 1);
}

// The prefixes that the start tag's name and the attributes it keeps use.
void CollectPrefixes(std::string_view tag, int maxAttributes, std::unordered_set<std::string_view>& used)
{
    used.insert(PrefixOf(NameOfTag(tag)));
    ForEachAttribute(tag, maxAttributes, [&](std::string_view name, std::size_t, std::size_t, bool withinLimit) {
        if (withinLimit && !IsDeclaration(name))
            used.insert(PrefixOf(name));
        // Declarations are no use; an attribute past the limit goes.
        return withinLimit;
    });
}

// The prefix of a name that needs a declaration in scope: "xml" is declared by XML itself.
std::string_view DeclaredPrefixOf(std::string_view name)
{
    const std::string_view prefix = PrefixOf(name);
    return prefix == "xml" ? std::string_view() : prefix;
}

enum class Tag
{
    Start,
    Empty,
    End,
    TooDeep, // a stretch of elements nested too deep, with their content
};

// Calls found(from, to, tag) for each tag of an element within maxDepth and for each stretch of elements
// nested deeper, in order, as far as the markup reads.
template <typename Found> void ForEachTag(std::string_view xml, int maxDepth, Found&& found)
{
    int depth = 0;
    std::size_t cutStart = kNone;
    int cutDepth = 0;
    const auto endCut = [&](std::size_t end) {
        found(cutStart, end, Tag::TooDeep);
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
            if (cutStart == kNone)
                found(at, end, Tag::End);
            else if (depth == cutDepth)
                endCut(end);
            --depth;
        } else if (!markup.starts_with("<!") && !markup.starts_with("<?")) {
            if (++depth > maxDepth && cutStart == kNone) {
                cutStart = at;
                cutDepth = depth;
            }
            const bool empty = xml[end - 2] == '/';
            if (cutStart == kNone)
                found(at, end, empty ? Tag::Empty : Tag::Start);
            if (empty) {
                if (cutStart != kNone && depth == cutDepth)
                    endCut(end);
                --depth;
            }
        }
    }
}

// The namespace declarations in scope while the tags are rewritten. Both parsers look each name's prefix up
// through the declarations in scope, so no more than maxStanding stand at once: past them a declaration
// stands only for an element whose own name uses it. An element whose prefix's declaration does not stand
// declares it itself while such copies stay within their allowance, and past that loses its tag; an
// attribute whose prefix's declaration does not stand goes.
class DeclarationScope
{
public:
    DeclarationScope(int maxStanding, std::size_t copyAllowance)
        : maxStanding_(maxStanding), copyAllowance_(copyAllowance)
    {
    }

    // The start tag as it stands within the limits: without its attributes past the first maxAttributes,
    // without the declarations of the prefixes no name uses (used) or that do not stand, and without the
    // attributes whose prefix's declaration does not stand; empty when its tag goes; nothing when it stays
    // as it is or does not read as expected, for the parser to judge.
    std::optional<std::string> Start(std::string_view tag, bool empty, int maxAttributes,
                                     const std::unordered_set<std::string_view>& used)
    {
        struct Attribute
        {
            std::string_view name;
            std::size_t from, to;
            bool kept;
        };
        std::vector<Attribute> attributes;
        const bool read = ForEachAttribute(
            tag, maxAttributes, [&](std::string_view name, std::size_t from, std::size_t to, bool withinLimit) {
                attributes.push_back({name, from, to, withinLimit});
                return true;
            });
        open_.push_back({});
        Element& element = open_.back();
        if (!read) {
            EndIf(empty);
            return std::nullopt;
        }
        const std::string_view name = NameOfTag(tag);
        const std::string_view prefix = DeclaredPrefixOf(name);
        for (Attribute& attribute : attributes) {
            if (!IsDeclaration(attribute.name) || attribute.name == "xmlns")
                continue;
            const std::string_view declared = attribute.name.substr(6);
            attribute.kept = used.contains(declared);
            if (!attribute.kept)
                continue;
            attribute.kept = standing_ < maxStanding_ || declared == prefix;
            Enter(element, declared, {tag.substr(attribute.from, attribute.to - attribute.from), attribute.kept});
        }
        std::string_view copy;
        if (const Declaration* declaration = InScope(prefix); declaration && !declaration->standing) {
            if (declaration->text.size() > copyAllowance_) {
                // Its declarations go with its tag, for what lies inside too.
                Withdraw(element);
                element.tagGoes = true;
                EndIf(empty);
                return std::string();
            }
            copyAllowance_ -= declaration->text.size();
            copy = declaration->text;
            Enter(element, prefix, {copy, true});
        }
        bool changed = !copy.empty();
        for (Attribute& attribute : attributes) {
            if (attribute.kept && !IsDeclaration(attribute.name)) {
                const Declaration* declaration = InScope(DeclaredPrefixOf(attribute.name));
                attribute.kept = declaration == nullptr || declaration->standing;
            }
            changed = changed || !attribute.kept;
        }
        EndIf(empty);
        if (!changed)
            return std::nullopt;
        std::string out(tag.substr(0, 1 + name.size()));
        out.append(copy);
        std::size_t copied = out.size() - copy.size();
        for (const Attribute& attribute : attributes) {
            if (!attribute.kept) {
                out.append(tag.substr(copied, attribute.from - copied));
                copied = attribute.to;
            }
        }
        return out.append(tag.substr(copied));
    }

    // Whether the end tag stays with its start tag.
    bool End()
    {
        if (open_.empty())
            return true;
        Leave(open_.back());
        const bool kept = !open_.back().tagGoes;
        open_.pop_back();
        return kept;
    }

private:
    struct Declaration
    {
        // As written, with the blanks before it.
        std::string_view text;
        bool standing = false;
    };
    struct Element
    {
        std::vector<std::string_view> declared;
        int standing = 0;
        bool tagGoes = false;
    };

    void Enter(Element& element, std::string_view prefix, const Declaration& declaration)
    {
        declarations_[prefix].push_back(declaration);
        element.declared.push_back(prefix);
        if (declaration.standing) {
            ++element.standing;
            ++standing_;
        }
    }

    void Leave(Element& element)
    {
        for (const std::string_view prefix : element.declared)
            declarations_[prefix].pop_back();
        element.declared.clear();
        standing_ -= std::exchange(element.standing, 0);
    }

    void Withdraw(Element& element)
    {
        for (const std::string_view prefix : element.declared)
            declarations_[prefix].back().standing = false;
        standing_ -= std::exchange(element.standing, 0);
    }

    void EndIf(bool empty)
    {
        if (empty)
            End();
    }

    // The declaration in scope of a prefix; none for no prefix or one never declared, for the parser to judge.
    const Declaration* InScope(std::string_view prefix) const
    {
        if (prefix.empty())
            return nullptr;
        const auto found = declarations_.find(prefix);
        return found == declarations_.end() || found->second.empty() ? nullptr : &found->second.back();
    }

    const int maxStanding_;
    std::size_t copyAllowance_;
    int standing_ = 0;
    std::unordered_map<std::string_view, std::vector<Declaration>> declarations_;
    std::vector<Element> open_;
};

} // namespace

void AppendWithinLimits(std::string& out, std::string_view xml, int maxDepth, int maxAttributes)
{
    struct Stretch
    {
        std::size_t from, to;
        Tag tag;
    };
    std::vector<Stretch> stretches;
    // A declaration no name uses means nothing, and both parsers check each one of a tag against those
    // before it.
    std::unordered_set<std::string_view> used;
    ForEachTag(xml, maxDepth, [&](std::size_t from, std::size_t to, Tag tag) {
        stretches.push_back({from, to, tag});
        if (tag == Tag::Start || tag == Tag::Empty)
            CollectPrefixes(xml.substr(from, to - from), maxAttributes, used);
    });
    // Copies of declarations add no more than the fragment brought.
    DeclarationScope scope(4 * maxAttributes, xml.size());
    std::size_t copied = 0;
    for (const Stretch& stretch : stretches) {
        std::optional<std::string> kept;
        switch (stretch.tag) {
        case Tag::Start:
        case Tag::Empty:
            kept = scope.Start(xml.substr(stretch.from, stretch.to - stretch.from), stretch.tag == Tag::Empty,
                               maxAttributes, used);
            break;
        case Tag::End:
            if (!scope.End())
                kept.emplace();
            break;
        case Tag::TooDeep:
            kept.emplace();
            break;
        }
        if (!kept)
            continue;
        out.append(xml.substr(copied, stretch.from - copied)).append(*kept);
        copied = stretch.to;
    }
    out.append(xml.substr(copied));
}

} // namespace Kelmaride::Quorlex::XmlDepthCut
