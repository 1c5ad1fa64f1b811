/*
 * Turns URL-encoded text into name and value fields and looks fields up in a recorded request.
 * ParseForm splits the text first and decodes each part afterwards, so an encoded "&" or "=" stays
 * inside its value. Both lookups return the first match, and an empty string stands for a missing
 * field as well as an empty one.
 */
#include "tools/chatsim/chatsim.h"

#include <algorithm>
#include <cctype>

namespace Kelmaride::ChatSim {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// One pass, never rescanning its output: "%2B" gives 2 * 16 + 11 = 43, a "+" that stays a plus,
// and "%252B" gives "%2B".
std::string Decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c; // a stray "%" stays as sent
        }
    }
    return out;
}

// The characters are taken as unsigned char because std::tolower is undefined for negative values
// other than EOF.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b,
                              [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

std::vector<Field> ParseForm(std::string_view text)
{
    std::vector<Field> fields;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('&'), text.size());
        const std::string_view piece = text.substr(0, end);
        // The last piece has no "&" after it, so the step is capped at what is left.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (piece.empty()) {
            continue;
        }
        // Only the first "=" separates: "a=b=c" gives "a" and "b=c", while a bare "a" gets an
        // empty value.
        const std::size_t equals = std::min(piece.find('='), piece.size());
        const std::string_view value = equals < piece.size() ? piece.substr(equals + 1) : std::string_view{};
        fields.push_back({Decode(piece.substr(0, equals)), Decode(value)});
    }
    return fields;
}

std::string RecordedRequest::QueryValue(std::string_view name) const
{
    const auto found = std::ranges::find(queryFields, name, &Field::name);
    return found == queryFields.end() ? std::string{} : found->value;
}

std::string RecordedRequest::Header(std::string_view name) const
{
    const auto found =
        std::ranges::find_if(headers, [name](const Field& header) { return EqualsIgnoringCase(header.name, name); });
    return found == headers.end() ? std::string{} : found->value;
}

} // namespace Kelmaride::ChatSim
